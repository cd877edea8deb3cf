#include "platform/db/KeyAllocator.h"

#include "platform/db/Connection.h"

void KeyAllocator::lock(const QString& table, const QString& column)
{
    (void)table;
    (void)column;
    // The outermost transaction took the database's write lock when it began
    // (Connection::beginLevel): one lock for every number, so two numbers are
    // never decided under two locks nor taken in two orders.
    if (m_connection.transactionDepth() == 0)
        throw DbError(QStringLiteral("Номер видається лише всередині транзакції запису."));
}

qint64 KeyAllocator::next(const QString& table, const QString& column, const QString& where,
                          const QVariantList& binds)
{
    lock(table, column);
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
    lock(table, column);
    const SqlDialect& dialect = m_connection.dialect();
    const QString asNumber = dialect.castToBigint(dialect.quoteName(column));
    const QVariant largest =
        m_connection.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 > %3 AND %1 < %4")
                                .arg(asNumber, dialect.quoteName(SqlDialect::plainTableName(table)),
                                     dialect.castToBigint(QStringLiteral("?")),
                                     dialect.castToBigint(QStringLiteral("?"))),
                            {low, high});
    return largest.isNull() ? low + 1 : largest.toLongLong() + 1;
}
