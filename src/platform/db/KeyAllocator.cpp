#include "platform/db/KeyAllocator.h"

#include "platform/db/Connection.h"

void KeyAllocator::requireWriteLock() const
{
    // The outermost transaction took the database's write lock when it began
    // (Connection::beginLevel): one lock for every number, so two numbers are
    // never decided under two locks nor taken in two orders.
    if (m_connection.transactionDepth() == 0)
        throw DbError(QStringLiteral("Номер видається лише всередині транзакції запису."));
}

qint64 KeyAllocator::next(const QString& table, const QString& column, const QString& where,
                          const QVariantList& binds)
{
    requireWriteLock();
    const SqlDialect& dialect = m_connection.dialect();
    QString sql =
        QStringLiteral("SELECT MAX(%1) FROM %2")
            .arg(dialect.quoteName(column), dialect.quoteName(SqlDialect::plainTableName(table)));
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return m_connection.scalar(sql, binds).toLongLong() + 1;
}

qint64 KeyAllocator::nextInRange(const QString& table, const QString& column, qint64 low,
                                 qint64 high)
{
    requireWriteLock();
    const SqlDialect& dialect = m_connection.dialect();
    const QString plainTable = SqlDialect::plainTableName(table);
    const QString name = dialect.quoteName(column);
    // A text column and a range whose numbers all have one count of digits:
    // those texts sort as their numbers, so the column's index finds the
    // largest one without reading every row. Only a largest text that is not
    // plain digits sends the search to the whole column.
    const TableMeta* meta =
        m_connection.catalog() ? m_connection.catalog()->table(plainTable) : nullptr;
    const ColumnMeta* columnMeta = meta ? meta->column(column) : nullptr;
    const QString first = QString::number(low + 1);
    const QString last = QString::number(high - 1);
    if (columnMeta && columnMeta->type == ColumnType::Varchar && low >= 0 && low + 1 < high &&
        first.size() == last.size()) {
        const QString largest =
            m_connection
                .scalar(
                    QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 >= ? AND %1 <= ? AND %3 = ?")
                        .arg(name, dialect.quoteName(plainTable), dialect.length(name)),
                    {first, last, int(first.size())})
                .toString();
        bool digits = !largest.isEmpty();
        for (const QChar c : largest)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            return largest.toLongLong() + 1;
    }
    const QString asNumber = dialect.castToBigint(name);
    const QVariant largest = m_connection.scalar(
        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 > %3 AND %1 < %4")
            .arg(asNumber, dialect.quoteName(plainTable), dialect.castToBigint(QStringLiteral("?")),
                 dialect.castToBigint(QStringLiteral("?"))),
        {low, high});
    return largest.isNull() ? low + 1 : largest.toLongLong() + 1;
}
