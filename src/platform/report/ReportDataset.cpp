/*
 * Answers hasField by searching the dataset's field names, ignoring case.
 */
#include "platform/report/ReportDataset.h"

namespace report {

bool ReportDataset::hasField(const QString& field) const
{
    return fieldNames().contains(field, Qt::CaseInsensitive);
}

} // namespace report
