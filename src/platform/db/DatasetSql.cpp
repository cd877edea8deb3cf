// The statement a dataset reads with: a table's order, a master's link, and
// a query's text with its row restriction around it.

#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"
#include "platform/db/TableMeta.h"

#include <QRegularExpression>

using namespace DatasetDetail;

namespace {

using SqlScan::codeOnly;
using SqlScan::depths;

// Reads the date-order statements a text may begin with into its dates
// (SqlDialect::withoutDateOrder) and drops the semicolons that may end it.
QString singleStatement(const QString& statement, const MetaCatalog* catalog)
{
    QString text = SqlDialect::withoutDateOrder(statement, catalog).trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return text;
}

// Whether every quote, comment and parenthesis the text opens also closes in
// it, no parenthesis closes one it did not open and no ";" starts another
// statement: only such a text stays inside the sub-select it is put in.
bool isSelfContained(const QString& text)
{
    bool closed = false;
    const QString code = codeOnly(text, &closed);
    if (!closed)
        return false;
    int depth = 0;
    for (const QChar c : code) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        } else if (c == u';') {
            return false;
        }
    }
    return depth == 0;
}

// A statement split at its own ORDER BY (the last one outside parentheses):
// the terms, and the statement without the clause when nothing follows the
// terms (a LIMIT after them needs the clause where it stands).
struct OrderSplit
{
    QString body;
    QString terms;
};

OrderSplit ownOrderClause(const QString& statement)
{
    const QList<SqlScan::OrderTerm> terms = SqlScan::orderTerms(statement);
    if (terms.isEmpty())
        return {statement, {}};
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    qsizetype clause = -1;
    for (const SqlScan::OrderTerm& term : terms)
        if (depth[term.clauseAt] == 0)
            clause = term.clauseAt;
    if (clause < 0)
        return {statement, {}};
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < terms.size(); ++i)
        if (terms[i].clauseAt == clause) {
            first = first < 0 ? i : first;
            last = i;
        }
    const qsizetype termsAt = terms[first].begin, termsEnd = terms[last].end;
    const QString own = statement.mid(termsAt, termsEnd - termsAt);
    if (!QStringView(code).mid(termsEnd).trimmed().isEmpty())
        return {statement, own};
    return {statement.left(clause), own};
}

// Order terms as the query around a sub-select reads them: the sub-select's
// columns keep their names, not the table names or aliases that qualified them.
QString unqualified(const QString& terms)
{
    static const QRegularExpression qualifier(
        QStringLiteral("(?<![\\w.])(?:[A-Za-z_]\\w*\\s*\\.\\s*)+(?=[A-Za-z_\"])"));
    const QString code = codeOnly(terms);
    QString out = terms;
    QList<QRegularExpressionMatch> found;
    for (auto it = qualifier.globalMatch(code); it.hasNext();)
        found.prepend(it.next());
    for (const QRegularExpressionMatch& m : std::as_const(found))
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

} // namespace

QString Dataset::orderByClause() const
{
    QStringList terms;
    if (!m_indexName.isEmpty()) {
        const TableMeta* meta = tableMeta(m_tableName);
        const IndexMeta* index = meta ? meta->index(m_indexName) : nullptr;
        if (!index)
            throw DbError(QStringLiteral("Індекс '%1' таблиці %2 не знайдено.")
                              .arg(m_indexName, m_tableName));
        terms = index->fields;
    } else {
        terms = splitNames(m_indexFieldNames);
    }
    if (terms.isEmpty())
        return QString();
    const SqlDialect& dialect = m_connection->dialect();
    const TableMeta* meta = tableMeta(m_tableName);
    QStringList order;
    for (const QString& term : terms) {
        QStringList words = term.split(u' ', Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        const ColumnMeta* column = meta ? meta->column(name) : nullptr;
        QString expr = dialect.quoteName(name);
        if (column && (column->type == ColumnType::Varchar || column->type == ColumnType::Memo))
            expr = dialect.collated(expr);
        if (!words.isEmpty())
            expr += u' ' + words.join(u' ');
        order.append(expr);
    }
    return QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString Dataset::selectSql(QVariantList& binds) const
{
    const SqlDialect& dialect = m_connection->dialect();
    if (m_kind == DatasetKind::Table) {
        if (m_tableName.isEmpty())
            throw DbError(QStringLiteral("Не задано таблицю набору даних %1.").arg(objectName()));
        QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteName(m_tableName);
        if (m_masterSource) {
            QStringList conditions;
            for (const QString& field : m_detailFieldList)
                conditions.append(dialect.quoteName(field) + QStringLiteral(" = ?"));
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
            binds = m_impl->lastLinkValues;
        }
        return sql + orderByClause();
    }
    if (m_masterSource)
        throw DbError(QStringLiteral("Запит %1 бере значення головного набору даних через "
                                     "параметри, а не через поля зв'язку.")
                          .arg(objectName()));
    if (m_commandText.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задано текст запиту набору даних %1.").arg(objectName()));
    QStringList names;
    if (m_rowRestriction.isEmpty()) {
        const QString sql = SqlDialect::positionalParams(
            SqlDialect::withoutDateOrder(m_commandText,
                                         m_connection ? m_connection->catalog() : nullptr),
            names);
        for (const QString& name : names)
            binds.append(ParamValue(name));
        return sql;
    }
    // The rows of a sub-select come in no order: the list's own order is
    // applied around it. Line breaks end a comment a part may finish with.
    const OrderSplit order = ownOrderClause(restrictableText());
    QString sql = QStringLiteral("SELECT * FROM (\n%1\n) r WHERE %2")
                      .arg(SqlDialect::positionalParams(order.body, names), m_rowRestriction);
    if (!order.terms.trimmed().isEmpty())
        sql += QStringLiteral("\nORDER BY ") +
               SqlDialect::positionalParams(unqualified(order.terms), names) + u'\n';
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return sql;
}

// The command text as one statement that cannot reach out of the sub-select
// of the row restriction; anything else is refused rather than read unrestricted.
QString Dataset::restrictableText() const
{
    const QString statement =
        singleStatement(m_commandText, m_connection ? m_connection->catalog() : nullptr);
    if (statement.isEmpty() || !isSelfContained(statement))
        throw DbError(QStringLiteral("Текст запиту набору даних %1 не є одним завершеним запитом.")
                          .arg(objectName()));
    return statement;
}
