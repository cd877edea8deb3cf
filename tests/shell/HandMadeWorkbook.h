#pragma once

#include <QByteArray>
#include <QString>

// Workbooks put together record by record, for the orders of records no
// writer at hand produces.
namespace HandMadeWorkbook {

// One BIFF8 record: its identifier, its length and its bytes.
QByteArray record(quint16 id, const QByteArray& data);
// A BIFF8 workbook stream of one worksheet named "Аркуш", whose records
// between its BOF and EOF are `cells`; `globals` go before the sheet's
// entry in the workbook's own records (formats, cell styles).
QByteArray stream(const QByteArray& cells, const QByteArray& globals = {});
// Writes the stream as the "Workbook" stream of a compound file (libgsf).
bool write(const QString& path, const QByteArray& stream);
// The workbook stream ("Workbook", or BIFF5's "Book") of a compound file;
// empty when there is none.
QByteArray read(const QString& path);

} // namespace HandMadeWorkbook
