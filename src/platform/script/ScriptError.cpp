/*
 * Builds script errors whose message adds a line and column, worked out from the source offset, to
 * the problem text.
 */
#include "platform/script/ScriptError.h"

namespace script {

namespace {

// "(позиція 7)" in a one-line text, "(рядок 3, позиція 7)" in a longer one.
QString placeText(const QString& source, int offset)
{
    if (offset < 0)
        return {};
    // An offset past the end is clamped to the end. For example, with source a := 1; then a
    // newline then b := x, offset 13 falls on x: lineStart is 8, so the column is 6 and the line
    // is 2.
    const int clamped = qMin(offset, int(source.size()));
    const int lineStart = int(source.lastIndexOf(QLatin1Char('\n'), clamped - 1)) + 1;
    const int column = clamped - lineStart + 1;
    if (!source.contains(QLatin1Char('\n')))
        return QStringLiteral(" (позиція %1)").arg(column);
    const int line = int(QStringView(source).left(clamped).count(QLatin1Char('\n'))) + 1;
    return QStringLiteral(" (рядок %1, позиція %2)").arg(line).arg(column);
}

} // namespace

ScriptError::ScriptError(const QString& problem, const QString& source, int offset)
    : AppError(problem + placeText(source, offset)), m_problem(problem), m_offset(offset)
{}

} // namespace script
