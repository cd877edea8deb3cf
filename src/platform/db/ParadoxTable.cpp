#include "platform/db/ParadoxTable.h"

#include "platform/text/AppError.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <memory>

namespace {

// Days of a Paradox date count from 1 January of the year 1.
constexpr qint64 kJulianDayOfDayZero = 1721425;
constexpr double kMsPerDay = 86400000.0;

struct DocDeleter
{
    void operator()(pxdoc_t* doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};

QString codecName(int dosCodePage)
{
    switch (dosCodePage) {
    case 866:
        return QStringLiteral("IBM866");
    case 1252:
        return QStringLiteral("windows-1252");
    default:
        return QStringLiteral("windows-1251");
    }
}

QVariant fromPx(const pxval_t* value, char type, QStringDecoder& decoder)
{
    if (!value || value->isnull)
        return QVariant();
    switch (type) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        QByteArray bytes(value->value.str.val, value->value.str.len);
        if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
            bytes.truncate(end);
        return QString(decoder.decode(bytes));
    }
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return qint64(value->value.lval);
    case pxfNumber:
    case pxfCurrency:
        return value->value.dval;
    case pxfLogical:
        return value->value.lval != 0;
    case pxfDate:
        // Day 0 is how an empty date is stored.
        if (value->value.lval <= 0)
            return QVariant();
        return QDate::fromJulianDay(kJulianDayOfDayZero + value->value.lval);
    case pxfTimestamp: {
        const double ms = value->value.dval;
        if (ms <= 0)
            return QVariant();
        const qint64 days = qint64(ms / kMsPerDay);
        const qint64 rest = qint64(ms - double(days) * kMsPerDay);
        return QDateTime(QDate::fromJulianDay(kJulianDayOfDayZero + days),
                         QTime::fromMSecsSinceStartOfDay(int(rest)));
    }
    case pxfTime:
        return QTime::fromMSecsSinceStartOfDay(int(value->value.lval));
    default:
        return QVariant();
    }
}

// The field types whose values pxlib hands over as allocated text.
bool holdsText(char type)
{
    return type == pxfAlpha || type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBCD ||
           type == pxfBytes;
}

bool sameValue(const QVariant& stored, const QVariant& wanted)
{
    if (stored.isNull() || wanted.isNull())
        return false;
    if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        return stored.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return stored == wanted;
    return stored.toDouble() == wanted.toDouble();
}

} // namespace

ParadoxTable ParadoxTable::read(const QString& path)
{
    std::unique_ptr<pxdoc_t, DocDeleter> doc(PX_new());
    if (!doc || PX_open_file(doc.get(), QFile::encodeName(path).constData()) < 0)
        throw AppError(QStringLiteral("Не вдалося відкрити таблицю \"%1\".").arg(path));
    ParadoxTable table;
    table.m_path = path;
    const int fields = PX_get_num_fields(doc.get());
    QList<char> types;
    for (int i = 0; i < fields; ++i) {
        const pxfield_t* field = PX_get_field(doc.get(), i);
        const QString name = QString::fromLatin1(field->px_fname);
        table.m_fields.append(name);
        table.m_byName.insert(name.toLower(), i);
        types.append(field->px_ftype);
    }
    QStringDecoder decoder(codecName(doc->px_head ? doc->px_head->px_doscodepage : 0).toLatin1());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");
    const int rows = PX_get_num_records(doc.get());
    table.m_rows.reserve(size_t(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        pxval_t** values = PX_retrieve_record(doc.get(), row);
        if (!values)
            throw AppError(QStringLiteral("Не вдалося прочитати запис %1 таблиці \"%2\".")
                               .arg(row + 1)
                               .arg(path));
        QVariantList record;
        record.reserve(fields);
        for (int i = 0; i < fields; ++i) {
            record.append(fromPx(values[i], types[i], decoder));
            if (values[i]) {
                if (holdsText(types[i]) && !values[i]->isnull && values[i]->value.str.val)
                    doc->free(doc.get(), values[i]->value.str.val);
                doc->free(doc.get(), values[i]);
            }
        }
        doc->free(doc.get(), values);
        table.m_rows.push_back(std::move(record));
    }
    return table;
}

int ParadoxTable::fieldIndex(const QString& name) const
{
    return m_byName.value(name.toLower(), -1);
}

QVariant ParadoxTable::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[size_t(row)].at(field);
}

QVariant ParadoxTable::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

int ParadoxTable::find(const QString& field, const QVariant& wanted) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        return -1;
    for (int row = 0; row < rowCount(); ++row)
        if (sameValue(m_rows[size_t(row)].at(column), wanted))
            return row;
    return -1;
}

QList<int> ParadoxTable::rowsWhere(const QString& field, const QVariant& wanted) const
{
    QList<int> found;
    const int column = fieldIndex(field);
    if (column < 0)
        return found;
    for (int row = 0; row < rowCount(); ++row)
        if (sameValue(m_rows[size_t(row)].at(column), wanted))
            found.append(row);
    return found;
}
