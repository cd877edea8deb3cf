#pragma once

#include "platform/ui/DbColumn.h"

#include <optional>

// The column layout file of a data grid: a small UTF-8 INI text with one
// section per column, in screen order:
//   [Columns]        Count=2
//   [Column1]        FieldName=ID_Agreement, Title=Код, Width=60, Alignment=Left, Visible=1
namespace DbGridLayout {

// Writes the columns; false when the file cannot be written.
bool save(const QString& path, const DbColumns& columns);
// The columns of a file; nothing when it is missing or names no column.
std::optional<DbColumns> load(const QString& path);

} // namespace DbGridLayout
