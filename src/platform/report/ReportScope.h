#pragma once

#include "platform/script/Expression.h"

#include <QHash>
#include <QVariantMap>

namespace report {

class Report;

// The names an expression of a report can read, in the order they are
// looked up: the system variables (Page#, TotalPages#, Line#, Date),
// Dataset.Field of the report's datasets, the template's own variables,
// the report's script variables and the extension modules' constants;
// calls go to the extension modules' functions.
class ReportScope : public script::Resolver
{
public:
    explicit ReportScope(const Report& report) : m_report(report) {}

    bool identifier(const QString& name, QVariant& value) const override;
    bool call(const QString& name, const QVariantList& args, QVariant& result) const override;

    // What preparation knows of the place being printed.
    int page = 0;
    int line = 0;
    // Stands in for TotalPages# until the page count is known.
    static const QString& totalPagesMark();
    // Rows already left behind, read by group footers and footers: dataset
    // name (upper-cased) -> field name (upper-cased) -> value.
    QHash<QString, QVariantMap> heldRows;

private:
    bool system(const QString& name, QVariant& value) const;
    bool datasetField(const QString& name, QVariant& value) const;
    bool templateVariable(const QString& name, QVariant& value) const;

    const Report& m_report;
    mutable int m_depth = 0; // guards variables whose expressions name each other
};

} // namespace report
