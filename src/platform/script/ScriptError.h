#pragma once

#include "platform/text/AppError.h"

#include <QString>

namespace script {

// A script that does not parse or cannot be evaluated. The text names the
// problem and where it is; problem() and offset() give the parts to tools
// that point at the place themselves.
class ScriptError : public AppError
{
public:
    // offset: 0-based index into source, or -1 when unknown.
    ScriptError(const QString& problem, const QString& source, int offset);

    const QString& problem() const { return m_problem; }
    int offset() const { return m_offset; }

private:
    QString m_problem;
    int m_offset;
};

} // namespace script
