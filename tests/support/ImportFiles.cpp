/*
 * Writes import fixtures in three formats. A workbook's cells become JSON objects tagged with
 * their kind; the document and the target path are piped to a python3 script built on xlwt, and
 * the script's stderr comes back as the complaint. A Paradox table is built from Field definitions
 * through pxlib, with a .MB blob file when there is a memo field, and each row is converted into
 * pxlib values and inserted as a record. A text file is joined with CR LF and encoded to
 * Windows-1251.
 */
#include "ImportFiles.h"

#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace ImportFiles {

namespace {

// Reads {"path", "rows"} from stdin. A null cell is skipped, so it stays empty. A 'd' or 'dt'
// value is parsed back into a datetime and written with a date or date-time format, and any other
// value is written as it is.
const char* const kWorkbookScript = R"(
import json, sys, datetime, xlwt
workbook = json.load(sys.stdin)
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Rows')
dates = xlwt.easyxf(num_format_str='DD.MM.YYYY')
moments = xlwt.easyxf(num_format_str='DD.MM.YYYY HH:MM:SS')
for r, row in enumerate(workbook['rows']):
    for c, cell in enumerate(row):
        if cell is None:
            continue
        kind, value = cell['t'], cell['v']
        if kind == 'd':
            sheet.write(r, c, datetime.datetime.strptime(value, '%Y-%m-%d'), dates)
        elif kind == 'dt':
            sheet.write(r, c, datetime.datetime.strptime(value, '%Y-%m-%dT%H:%M:%S'), moments)
        else:
            sheet.write(r, c, value)
book.save(workbook['path'])
)";

// The interpreter that has Debian's python3-xlwt.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

// Dates travel as text because JSON has no date type. Int, LongLong and Double all become JSON
// numbers tagged 'n', and every other type, bool included, is written as its toString text.
QJsonValue cellOf(const QVariant& value)
{
    if (value.isNull())
        return QJsonValue();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QJsonObject{{"t", "d"}, {"v", value.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        return QJsonObject{
            {"t", "dt"}, {"v", value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QJsonObject{{"t", "n"}, {"v", value.toDouble()}};
    default:
        return QJsonObject{{"t", "s"}, {"v", value.toString()}};
    }
}

// Any letter not listed here, 'A' included, becomes an alpha field.
char pxType(char letter)
{
    switch (letter) {
    case 'I':
        return pxfLong;
    case 'S':
        return pxfShort;
    case '+':
        return pxfAutoInc;
    case 'N':
        return pxfNumber;
    case 'D':
        return pxfDate;
    case '@':
        return pxfTimestamp;
    case 'L':
        return pxfLogical;
    case 'M':
        return pxfMemoBLOb;
    default:
        return pxfAlpha;
    }
}

// Paradox dates count days from the day with this Julian day number, so a QDate whose Julian day
// is 1721426 is stored as 1.
constexpr qint64 kJulianDayOfDayZero = 1721425;

} // namespace

// Fixed-width types ignore Field::size: {"Id", 'I', 30} still takes 4 bytes. Only 'A', 'M' and
// unknown letters take the size given.
int fieldSize(const Field& field)
{
    switch (field.type) {
    case 'I':
    case '+':
    case 'D':
        return 4;
    case 'S':
        return 2;
    case 'N':
    case '@':
        return 8;
    case 'L':
        return 1;
    default:
        return field.size;
    }
}

QString writeWorkbook(const QString& path, const QList<QVariantList>& rows)
{
    QJsonArray table;
    for (const QVariantList& row : rows) {
        QJsonArray cells;
        for (const QVariant& value : row)
            cells.append(cellOf(value));
        table.append(cells);
    }
    QProcess process;
    // The script is passed inline with -c, so no script file has to exist on disk.
    process.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kWorkbookScript)});
    if (!process.waitForStarted())
        return QStringLiteral("python3 did not start");
    // json.load reads to the end of its input, so closing the write channel is what lets the
    // script go on.
    process.write(QJsonDocument(QJsonObject{{"path", path}, {"rows", table}}).toJson());
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crash or a nonzero exit returns whatever the script printed to stderr as the complaint.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return QString();
}

bool writeParadox(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows,
                  int codePage)
{
    // Only 866 selects IBM866. Any other value encodes text as Windows-1251, while the header
    // still records the number given.
    QStringEncoder encoder(codePage == 866 ? "IBM866" : "windows-1251");
    // Removing the old file first lets PX_create_file start from nothing.
    QFile::remove(path);
    pxdoc_t* doc = PX_new();
    std::vector<QByteArray> names;
    names.reserve(size_t(fields.size()));
    // pxlib takes the field array over and frees it with the document.
    auto* definitions = static_cast<pxfield_t*>(
        doc->malloc(doc, sizeof(pxfield_t) * size_t(fields.size()), "fixture fields"));
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray& name = fields[i].name;
        definitions[i].px_fname =
            static_cast<char*>(doc->malloc(doc, size_t(name.size()) + 1, "name"));
        // The copy includes the terminating zero, because pxlib reads px_fname as a C string.
        std::memcpy(definitions[i].px_fname, name.constData(), size_t(name.size()) + 1);
        definitions[i].px_ftype = pxType(fields[i].type);
        definitions[i].px_flen = fieldSize(fields[i]);
        definitions[i].px_fdc = 0;
    }
    if (PX_create_file(doc, definitions, int(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        // The table was not created, so deleting the document is all the cleanup needed.
        PX_delete(doc);
        return false;
    }
    PX_set_value(doc, "codepage", codePage);
    // The blob file sits beside the table and takes its complete base name, so /tmp/goods.db gets
    // /tmp/goods.MB.
    if (std::any_of(fields.cbegin(), fields.cend(), [](const Field& f) { return f.type == 'M'; })) {
        const QFileInfo table(path);
        const QString blobs =
            table.dir().filePath(table.completeBaseName() + QStringLiteral(".MB"));
        QFile::remove(blobs);
        if (PX_create_blob_file(PX_new_blob(doc), QFile::encodeName(blobs).constData()) < 0) {
            // The table file is already open here, so it is closed before the document is deleted.
            PX_close(doc);
            PX_delete(doc);
            return false;
        }
    }
    // A failed insert only marks the result false; the remaining rows are still written.
    bool written = true;
    for (const QVariantList& row : rows) {
        // These vectors keep a fixed size for the whole row, so the pointers into them stay valid
        // until PX_insert_record has read them.
        std::vector<pxval_t> values(size_t(fields.size()));
        std::vector<pxval_t*> pointers(size_t(fields.size()));
        std::vector<QByteArray> texts(size_t(fields.size()));
        for (int i = 0; i < fields.size(); ++i) {
            pxval_t& value = values[size_t(i)];
            // Zeroing clears isnull and every part of the value union that this field leaves
            // unset.
            std::memset(&value, 0, sizeof value);
            pointers[size_t(i)] = &value;
            // QList::value gives a null QVariant past the end, so a row shorter than the field
            // list gets NULL in its trailing fields.
            const QVariant cell = row.value(i);
            value.type = pxType(fields[i].type);
            if (cell.isNull()) {
                value.isnull = 1;
                continue;
            }
            switch (fields[i].type) {
            case 'N':
                value.value.dval = cell.toDouble();
                break;
            case 'D':
                value.value.lval = long(cell.toDate().toJulianDay() - kJulianDayOfDayZero);
                break;
            case '@': {
                const QDateTime when = cell.toDateTime();
                // Milliseconds counted from day zero: day 1 at 00:00:01 gives 1 × 86400000 + 1000
                // = 86401000.
                value.value.dval =
                    double(when.date().toJulianDay() - kJulianDayOfDayZero) * 86400000.0 +
                    when.time().msecsSinceStartOfDay();
                break;
            }
            case 'L':
                value.value.lval = cell.toBool() ? 1 : 0;
                break;
            case 'A':
            case 'M':
                // The encoded bytes live in `texts`, so str.val stays valid until the record is
                // inserted.
                texts[size_t(i)] = encoder.encode(cell.toString());
                value.value.str.val = texts[size_t(i)].data();
                value.value.str.len = int(texts[size_t(i)].size());
                break;
            default:
                // Covers 'I', 'S' and '+', which all take an integer.
                value.value.lval = long(cell.toLongLong());
                break;
            }
        }
        if (PX_insert_record(doc, pointers.data()) < 0)
            written = false;
    }
    PX_close(doc);
    PX_delete(doc);
    return written;
}

bool writeText1251(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Every line ends with CR LF, the last one included, so {"a","b"} is written as "a\r\nb\r\n".
    file.write(CodePage::encode1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return true;
}

} // namespace ImportFiles
