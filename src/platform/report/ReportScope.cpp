/*
 * Resolves the names and calls of a report's expressions against the report. identifier() tries
 * each source in turn and stops at the first that knows the name, so an earlier source hides a
 * later one of the same name. Template variables are parsed and evaluated with this scope on every
 * lookup, so they can name each other.
 */
#include "platform/report/ReportScope.h"

#include "platform/report/MemoText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QDate>

namespace report {

namespace {

// Nesting limit for template variables: a variable that names itself, directly or through others,
// raises ReportError at this depth instead of recursing without end.
constexpr int maxVariableDepth = 32;

} // namespace

const QString& ReportScope::totalPagesMark()
{
    // Built once, on first use; every call returns the same string object.
    static const QString mark = QStringLiteral("\x01TotalPages\x01");
    return mark;
}

bool ReportScope::identifier(const QString& name, QVariant& value) const
{
    if (system(name, value) || datasetField(name, value) || templateVariable(name, value))
        return true;
    if (m_report.scriptContext().variables().identifier(name, value))
        return true;
    return m_report.functions().constant(name, value);
}

bool ReportScope::call(const QString& name, const QVariantList& args, QVariant& result) const
{
    return m_report.functions().call(name, args, result);
}

bool ReportScope::system(const QString& name, QVariant& value) const
{
    // Comparisons ignore case; Date reads the clock again on every evaluation.
    if (name.compare(systemNames::page, Qt::CaseInsensitive) == 0)
        value = page;
    else if (name.compare(systemNames::totalPages, Qt::CaseInsensitive) == 0)
        value = totalPagesMark();
    else if (name.compare(systemNames::line, Qt::CaseInsensitive) == 0)
        value = line;
    else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        value = QDate::currentDate();
    else
        return false;
    return true;
}

bool ReportScope::datasetField(const QString& name, QVariant& value) const
{
    // Splits at the first dot: "Orders.Total" gives dataset Orders and field Total. A name without
    // a dot is never a field.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString datasetName = name.left(dot);
    const QString field = name.mid(dot + 1);
    if (!heldRows.isEmpty()) {
        // Held rows are keyed by upper-cased names. A field missing from a held row falls through
        // to the live dataset.
        const auto held = heldRows.constFind(datasetName.toUpper());
        if (held != heldRows.cend()) {
            const auto found = held->constFind(field.toUpper());
            if (found != held->cend()) {
                value = *found;
                return true;
            }
        }
    }
    const ReportDataset* dataset = m_report.dataset(datasetName);
    if (!dataset || !dataset->hasField(field))
        return false;
    value = dataset->value(field);
    return true;
}

bool ReportScope::templateVariable(const QString& name, QVariant& value) const
{
    const ReportTemplate& report = m_report.reportTemplate();
    const int index = report.variableIndex(name);
    if (index < 0)
        return false;
    if (m_depth >= maxVariableDepth)
        throw ReportError(QStringLiteral("Змінна %1 посилається сама на себе").arg(name));
    ++m_depth;
    // The catch restores the depth before rethrowing, so a failed variable does not leave a level
    // counted.
    try {
        value = script::Expression::parse(report.variables[std::size_t(index)].expression)
                    .evaluate(*this);
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
    return true;
}

} // namespace report
