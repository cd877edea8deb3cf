#pragma once

#include "data/Schema.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// Brings a database up to the schema: creates missing tables from the table
// scripts of the work folder (or, without one, from the schema itself), adds
// the columns older databases lack, and installs a generated script for
// every table so that a fresh work folder has them all.
class SchemaInstaller
{
public:
    SchemaInstaller(Connection& connection, QString workFolder);

    // "<work folder>/Sql/<table>.Sql"
    QString scriptFile(const QString& table) const;
    // The script that creates the table and its named orders on the engine in use.
    QString generatedScript(const QString& table) const;
    // Writes the generated script of every table whose script file is missing;
    // returns the files written. Existing scripts are left as they are.
    QStringList installScripts() const;

    // Creates the table when the database lacks it: runs its script file when
    // there is one, else the generated script, in one transaction. Returns
    // whether it created the table; a script that fails or does not create
    // the table throws a DbError naming the table.
    bool ensureTable(const QString& table);
    // ensureTable for each name, in order; returns the tables created.
    QStringList ensureTables(const QStringList& tables);
    // Every table of the schema.
    QStringList ensureAllTables();

    // What brings a column of an existing table to a declaration: the table
    // lacks it (added), or the database holds the text column narrower
    // (widened, keeping the collation it has). A wider column is never
    // narrowed. `statement` is empty when nothing is due.
    enum class ColumnChange
    {
        None,
        Added,
        Widened
    };
    struct ColumnUpkeep
    {
        ColumnChange change = ColumnChange::None;
        QString statement;
    };
    ColumnUpkeep columnUpkeep(const QString& table, const ColumnMeta& column) const;

    // A column of an upgrade list: its name and its SQL type text ("Int",
    // "varchar(50)", ...). A type text that reads as a number is the size a
    // text column is widened to.
    struct ListedColumn
    {
        QString name;
        QString typeText;
    };
    // The declaration a listed column is brought to: the schema's when it
    // declares the column, else the one its type text says.
    ColumnMeta listedColumn(const QString& table, const ListedColumn& entry) const;
    // Called before a statement adds or widens a column.
    using ColumnNotice = std::function<void(const QString& column, ColumnChange change)>;
    // Brings each listed column of the table to its declaration (see
    // columnUpkeep), announcing each change before its statement runs.
    void updateColumns(const QString& table, const QList<ListedColumn>& columns,
                       const ColumnNotice& announce);

    // Adds the column, declared as in the schema, when the table exists and
    // lacks it; returns whether it added the column (not when another
    // workstation added it meanwhile). Given `leftForOwner`, a column the
    // program can work without is left for the owner as below.
    bool ensureColumn(const QString& table, const QString& column,
                      QStringList* leftForOwner = nullptr);
    // The type the database declares a text column of the schema with when
    // that cannot hold what the program writes there (another type, a
    // narrower or padded text), as the database names it; empty when it can,
    // when the table lacks the column, and for a column of another kind.
    QString foreignColumnType(const QString& table, const QString& column);
    // The columns older databases lack; returns those added.
    QList<Schema::AddedColumn> addMissingColumns();
    // Widens a text column that the database holds narrower than the schema
    // declares it; returns whether it widened the column.
    bool ensureColumnWidth(const QString& table, const QString& column);
    // Creates the declared index when the table exists and the database lacks it.
    void ensureIndex(const QString& table, const QString& index);

    // The upkeep of older databases below only makes the work easier: given
    // `leftForOwner`, a statement that fails (a login that does not own the
    // tables may not alter them) goes there for the owner to run, and the
    // rest goes on; without it the failure is thrown.
    // The indexes older databases lack.
    void addMissingIndexes(QStringList* leftForOwner = nullptr);
    // The text columns older databases hold narrower; returns those widened.
    QList<Schema::AddedColumn> widenColumns(QStringList* leftForOwner = nullptr);
    // Values other programs left take the form this program stores, so that
    // every test in SQL finds what they mean: a bit older desktop databases
    // hold as -1 (their True), or as any other number but 0, becomes 1; on
    // SQLite (which keeps any value in any column) a bit's text that names
    // one ("True", "No") becomes 1 or 0, and a date's text that reads as a
    // date ("15.06.2024", "1.6.2024", "2024-06-01", "2024-06-01T10:00")
    // becomes "YYYY-MM-DD HH:MM:SS". A text that means nothing of the kind
    // stays as it is. Each table keeps an index of the rows whose values
    // may be such (created here once, reading the table once; every writer,
    // another program too, keeps it up to date), so that finding them reads
    // only those rows: one question for all tables, and one statement a
    // table that holds such values (no transaction waits on the
    // workstation). Returns the tables changed.
    QStringList normaliseStoredValues(QStringList* leftForOwner = nullptr);

private:
    QString existingScriptFile(const QString& table) const;
    void runScript(const QString& table, const QString& script);
    // The statement that creates the declared index when the table exists
    // and the database lacks it; empty otherwise.
    QString missingIndexSql(const QString& table, const QString& index) const;
    // Runs an upkeep statement, or leaves it for the owner (as said above).
    // Creates the table's index of rows that may hold values other programs
    // left (normaliseStoredValues) unless `indexes` (every index of the
    // database) holds it; one of an earlier test goes.
    void keepOddRowsIndex(const QString& table, const QString& index, const QString& listed,
                          QSet<QString>& indexes, QStringList* leftForOwner);
    // A statement that fails when the change is no longer due (`stillDue`:
    // another workstation made it first) is taken as done; a connection
    // lost is thrown whatever the upkeep.
    bool runUpkeep(const QString& statement, QStringList* leftForOwner,
                   const std::function<bool()>& stillDue = {});

    Connection& m_connection;
    QString m_workFolder;
};
