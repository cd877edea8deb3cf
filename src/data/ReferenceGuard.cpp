/*
 * Keeps rows from being deleted or re-keyed while rows listed by Schema::referencesTo still point
 * at them. install chains the checks ahead of the datasets' own BeforeDelete and BeforePost
 * handlers. Each check walks the table's references and runs one COUNT query per reference. The
 * first reference with any users throws DbError through refuse, which stops the rest of the walk.
 * References naming a column that the database lacks are skipped. deleteRowsOf applies the same
 * test to a whole set of rows before one DELETE.
 */
#include "data/ReferenceGuard.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

// The table a dataset writes its rows to.
QString writtenTable(const Dataset& dataset)
{
    // UpdateTable wins when set; otherwise the rows are written to TableName.
    return dataset.UpdateTable().isEmpty() ? dataset.TableName() : dataset.UpdateTable();
}

enum class Change
{
    Delete,
    Code
};

[[noreturn]] void refuse(const QString& table, int users, Change change = Change::Delete)
{
    throw DbError((change == Change::Delete
                       ? QStringLiteral("Запис не можна видалити: його використовують записи "
                                        "таблиці %1 (%2).")
                       : QStringLiteral("Код запису не можна змінити: його використовують записи "
                                        "таблиці %1 (%2)."))
                      .arg(table, QString::number(users)));
}

// A reference that older databases cannot hold (a column they lack) points at nothing.
bool present(Connection& db, const Schema::Reference& reference)
{
    for (const QString& column : reference.columns)
        if (!db.columnExists(reference.table, column))
            return false;
    return true;
}

// The row's keys as they are (Value) or as they were before the edit (OldValue).
void refuseRowInUse(Connection& db, const Dataset& row, const Schema::Reference& reference,
                    Change change = Change::Delete)
{
    const SqlDialect& dialect = db.dialect();
    QStringList conditions;
    QVariantList binds;
    // columns[i] pairs with keys[i], so keys needs at least as many entries as columns.
    for (int i = 0; i < reference.columns.size(); ++i) {
        const Field& field = row.FieldByName(reference.keys[i]);
        // A code change is checked against the old code, because that is the value the pointing
        // rows still hold.
        const QVariant key = change == Change::Code ? field.OldValue() : field.Value();
        // A key without a value points at nothing.
        if (key.isNull())
            return;
        conditions.append(dialect.quoteName(reference.columns[i]) + QStringLiteral(" = ?"));
        binds.append(key);
    }
    // Null keys return above before any schema lookups are made.
    if (!present(db, reference))
        return;
    // For a reference from table T with columns (A, B) to keys (X, Y), this counts T WHERE A = ?
    // AND B = ?, bound to the row's X and Y.
    const int users =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dialect.quoteName(reference.table) +
                      QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                  binds)
            .toInt();
    if (users > 0)
        refuse(reference.table, users, change);
}

enum class KeyEdit
{
    Missing, // the row has no such field
    Kept,
    Changed
};

KeyEdit keyEdit(const Dataset& row, const QString& key)
{
    const Field* field = row.FindField(key);
    if (!field)
        return KeyEdit::Missing;
    const QVariant before = field->OldValue();
    const QVariant now = field->Value();
    // A key counts as changed when it gains or loses a value, or when both values are non-null and
    // differ. Null to Null counts as kept.
    return before.isNull() != now.isNull() || (!before.isNull() && before != now) ? KeyEdit::Changed
                                                                                  : KeyEdit::Kept;
}

// Whether the edit gives any of the reference's keys another value. Many
// references name the same key: each key is looked at once (`seen`).
using KeyEdits = QVarLengthArray<std::pair<QString, KeyEdit>, 4>;

// The first key that is not Kept decides the answer. A Missing key gives false for the whole
// reference.
bool keyChanged(const Dataset& row, const Schema::Reference& reference, KeyEdits& seen)
{
    for (const QString& key : reference.keys) {
        auto known = std::find_if(seen.begin(), seen.end(),
                                  [&key](const auto& edit) { return edit.first == key; });
        if (known == seen.end()) {
            // The result is remembered, so later references naming the same key reuse it without
            // reading the field again.
            seen.append({key, keyEdit(row, key)});
            known = seen.end() - 1;
        }
        if (known->second != KeyEdit::Kept)
            return known->second == KeyEdit::Changed;
    }
    return false;
}

} // namespace

namespace ReferenceGuard {

void install(const QList<Dataset*>& datasets)
{
    for (Dataset* dataset : datasets) {
        // Command datasets, and those writing no table or a table that nothing references, get no
        // handlers.
        if (dataset->kind() == DatasetKind::Command || writtenTable(*dataset).isEmpty() ||
            Schema::referencesTo(writtenTable(*dataset)).isEmpty())
            continue;
        // The earlier handler is copied into the lambda. The guard runs first, and when it throws,
        // neither the earlier handler nor the delete runs.
        Dataset::Handler previous = dataset->BeforeDelete;
        dataset->BeforeDelete = [previous](Dataset& d) {
            refuseWhenUsed(*d.connection(), d);
            if (previous)
                previous(d);
        };
        Dataset::Handler previousPost = dataset->BeforePost;
        dataset->BeforePost = [previousPost](Dataset& d) {
            refuseCodeChangeWhenUsed(*d.connection(), d);
            if (previousPost)
                previousPost(d);
        };
    }
}

void refuseCodeChangeWhenUsed(Connection& connection, const Dataset& row)
{
    // Only edits can change a code that others use. A new row has no old code.
    if (row.State() != DatasetState::Edit)
        return;
    // seen is shared across all references of this one post.
    KeyEdits seen;
    for (const Schema::Reference& reference : Schema::referencesTo(writtenTable(row)))
        if (keyChanged(row, reference, seen))
            refuseRowInUse(connection, row, reference, Change::Code);
}

void refuseWhenUsed(Connection& connection, const Dataset& row)
{
    for (const Schema::Reference& reference : Schema::referencesTo(writtenTable(row)))
        refuseRowInUse(connection, row, reference);
}

int deleteRowsOf(Connection& connection, const QString& table, const QString& column,
                 const QVariant& value)
{
    const SqlDialect& dialect = connection.dialect();
    const QString detail = dialect.quoteName(table);
    const QString link = QStringLiteral("d.") + dialect.quoteName(column) + QStringLiteral(" = ?");
    // Every reference is checked before the DELETE runs, so a refusal leaves the table untouched.
    for (const Schema::Reference& reference : Schema::referencesTo(table)) {
        if (!present(connection, reference))
            continue;
        QStringList joins;
        for (int i = 0; i < reference.columns.size(); ++i)
            joins.append(QStringLiteral("r.%1 = d.%2")
                             .arg(dialect.quoteName(reference.columns[i]),
                                  dialect.quoteName(reference.keys[i])));
        // Counts the rows of the referencing table that match any row of table whose column equals
        // value.
        const int users =
            connection
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 r WHERE EXISTS (SELECT 1 FROM "
                                       "%2 d WHERE %3 AND %4)")
                            .arg(dialect.quoteName(reference.table), detail, link,
                                 joins.join(QStringLiteral(" AND "))),
                        {value})
                .toInt();
        if (users > 0)
            refuse(reference.table, users);
    }
    return connection.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(detail, dialect.quoteName(column)),
        {value});
}

} // namespace ReferenceGuard
