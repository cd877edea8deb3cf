#pragma once

#include "directories/DirectoryDescription.h"

// What the list and edit forms share of their descriptions: the dataset a
// getter gives, and the panel of parents' codes and names.
namespace FormParts {

// The dataset of a getter; throws when it has none (the data module is not there).
Dataset* requireDataset(const DatasetGetter& getter, const QString& form);

// One row per box: its label, then a read-only box per field.
QWidget* parentPanel(const QList<ParentBox>& boxes, const QString& form);

} // namespace FormParts
