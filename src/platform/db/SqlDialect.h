#pragma once

#include "platform/db/TableMeta.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

class QSqlDatabase;

enum class Engine
{
    SQLite,
    PostgreSQL
};

// Every piece of SQL text the program builds that differs between the
// embedded SQLite catalogue and the shared PostgreSQL server. Values never
// pass through here as text (except the literals a caller asks for): they
// are bound as parameters.
class SqlDialect
{
public:
    static const SqlDialect& forEngine(Engine engine);
    // PostgreSQL comparing, ordering and folding text by another collation
    // than the Ukrainian ICU one (a server without it): its name as SQL
    // writes it, quoted ("\"default\"" for the database's own).
    static std::unique_ptr<SqlDialect> postgresWithCollation(const QString& collation);
    Engine engine() const { return m_engine; }

    // DDL
    QString columnType(ColumnType type, int size) const;      // "integer", "varchar(50)", ...
    QString columnDefinition(const ColumnMeta& column) const; // name, type, collation, NOT NULL
    QString identityColumn(const QString& column) const;      // whole identity primary-key column
    QString quoteName(const QString& name) const;             // quotes reserved words only
    QString createTableSql(const TableMeta& table) const;
    QStringList createIndexSql(const TableMeta& table) const;
    // One index of the table; with ifMissing, a database that has it already is left as it is.
    QString createIndexSql(const TableMeta& table, const IndexMeta& index,
                           bool ifMissing = false) const;
    // Moves an identity's next value past the largest key (empty when the
    // engine needs nothing).
    QString syncIdentitySql(const QString& table, const QString& column) const;
    QString addColumnSql(const QString& table, const ColumnMeta& column) const;
    // Gives an existing text column the size the column declares, keeping
    // the collation it has (as columnCollation names it; none given: the
    // type's default); empty on SQLite, which keeps text of any length in
    // any text column.
    QString resizeColumnSql(const QString& table, const ColumnMeta& column,
                            const QString& collation = {}) const;

    // Catalogue questions
    bool tableExists(QSqlDatabase& db, const QString& table) const;
    bool columnExists(QSqlDatabase& db, const QString& table, const QString& column) const;
    // Every column of every table, as "table.column" in lower case: one
    // question where many columnExists would each ask the server.
    QSet<QString> existingColumns(QSqlDatabase& db) const;
    // The question for every table of the database's schema, its name in
    // lower case, also those the login holds no right on (information_schema
    // lists only the others).
    QString existingTablesSql() const;
    // The same for every index, its name in lower case.
    QString existingIndexesSql() const;
    // The question for a column's declared type as the database names it
    // ("integer", "varchar(60)", "character varying(60)", "text"), its
    // values the plain table name and the column; no row when the table
    // lacks the column.
    QString columnTypeSql() const;
    // The question for the server login that owns a table, its value the
    // plain table name; empty on SQLite, whose catalogues have no owners.
    QString tableOwnerSql() const;
    // An index's name in the database: index names are shared by all tables
    // of a database, so the table's name goes first.
    static QString indexName(const TableMeta& table, const IndexMeta& index);
    // An index by its name in the database (as indexName gives it).
    bool indexExists(QSqlDatabase& db, const QString& index) const;
    // Declared length of a varchar column; 0 when the column is missing or not a varchar.
    int varcharSize(QSqlDatabase& db, const QString& table, const QString& column) const;
    // The collation of a text column as SQL names it, schema and all
    // (PostgreSQL); empty on SQLite or when the column has none.
    QString columnCollation(QSqlDatabase& db, const QString& table, const QString& column) const;

    // What the catalogue questions above answer on PostgreSQL, read at once
    // from the very views and tables they ask, in the server's spelling of
    // each name: each answer is the one its own question gives, for names
    // whose folding to lower case is known without asking the server.
    class CatalogueAnswers
    {
    public:
        // Nothing where the question must go to the server (a name the
        // server might fold otherwise than foldable() does).
        std::optional<bool> tableExists(const QString& table) const;
        std::optional<bool> columnExists(const QString& table, const QString& column) const;
        std::optional<bool> indexExists(const QString& index) const;
        std::optional<int> varcharSize(const QString& table, const QString& column) const;
        std::optional<QString> columnCollation(const QString& table, const QString& column) const;
        const QSet<QString>& existingColumns() const { return m_lowerColumns; }

    private:
        friend class SqlDialect;
        // The name as the server's lower() gives it: plain ASCII, where the
        // server was seen to fold A-Z as this does.
        std::optional<QString> folded(const QString& name) const;
        using Key = std::pair<QString, QString>; // table, column
        std::optional<Key> columnKey(const QString& table, const QString& column) const;
        QSet<QString> m_tables, m_indexes, m_lowerColumns;
        QHash<Key, int> m_varcharSizes; // every column, 0 where varcharSize is
        QHash<Key, QString> m_collations;
        bool m_foldsAscii = false;
    };
    // Nothing on SQLite, or when the read fails.
    std::optional<CatalogueAnswers> readCatalogue(QSqlDatabase& db) const;

    // New identity key of an INSERT: PostgreSQL appends RETURNING, SQLite
    // reads the last insert id.
    QString insertReturning(const QString& insertSql, const QString& keyColumn) const;

    // Literals and expressions
    QString dateLiteral(const QDate& date) const;
    QString dateTimeLiteral(const QDateTime& value) const;
    QString datePlusDays(const QString& expr, int days) const;
    // A date plus a number of days that an integer expression gives (a column).
    QString datePlusDayCount(const QString& expr, const QString& daysExpr) const;
    // The whole days from the day of one date-time to the day of another, an
    // integer expression that no far-off term can overflow when compared with.
    QString daysBetween(const QString& fromExpr, const QString& toExpr) const;
    QString limit(const QString& select, int rows) const; // "Top n" of a SELECT
    QString coalesce(const QString& expr, const QString& fallback) const;
    QString length(const QString& expr) const;
    QString concat(const QStringList& parts) const;
    QString castToBigint(const QString& expr) const;
    // Case-insensitive equality that folds Cyrillic, whatever the locale of
    // the PostgreSQL database.
    QString caseInsensitiveEquals(const QString& columnExpr, const QString& paramPlaceholder) const;

    // --- typed text in LIKE ---
    // Where typed text may stand in the compared value.
    enum class LikeMatch
    {
        Exact,      // the whole value
        StartsWith, // its start
        EndsWith,   // its end
        Contains    // anywhere in it
    };
    // The escape character of every LIKE the program builds.
    static constexpr QChar likeEscape = u'\\';
    // The one way typed text meets LIKE: a pattern in which the text matches
    // only itself ("%", "_" and the escape character escaped), opened with
    // "%" on the sides the match asks for. Bind the result as the parameter
    // of caseInsensitiveLike, which names the same ESCAPE on both engines.
    static QString likePattern(const QString& typed, LikeMatch match);
    // "column LIKE :param ESCAPE '\'", case-insensitive and folding Cyrillic
    // whatever the locale of the PostgreSQL database.
    // The bound pattern comes from likePattern (or is a fixed pattern
    // without the escape character).
    QString caseInsensitiveLike(const QString& columnExpr, const QString& paramPlaceholder) const;
    // An ORDER BY term sorted in Ukrainian alphabetical order.
    QString collated(const QString& expr) const;
    // Name of the Ukrainian collation on this engine (already quoted where needed).
    QString collationName() const;
    // The statement as the engine is to run it, every ORDER BY in it (any
    // depth) ordering alike on both engines: an empty value first in an
    // ascending term and last in a descending one (SQLite's own rule;
    // PostgreSQL is told NULLS FIRST or LAST), and on SQLite an expression
    // (not a plain column, which carries its own collation) ordered by the
    // Ukrainian collation as PostgreSQL orders a text built from its columns.
    // What a term writes out itself (NULLS, COLLATE) stays as written, and
    // so does a term that reads a column the catalogue declares never empty
    // (its index serves such an order both ways on PostgreSQL, not one that
    // names where Nulls go). Comments are cut out first. Every statement the
    // program sends passes through here (Connection::orderedAlike).
    QString orderedAlike(const QString& statement, const MetaCatalog* catalog = nullptr) const;

    // The value to bind for a parameter: dates become ISO text on SQLite; a
    // text loses its NUL characters (a paste may carry them; PostgreSQL takes
    // none), so both engines store and compare the same text.
    QVariant bindValue(const QVariant& value) const;
    // The text without the date-order statements it begins with ("SET
    // DATEFORMAT dmy;", the order quoted or not, after blanks and comments,
    // as other programs wrote their statements for a server that reads dates
    // in the order named), their meaning kept: each quoted text that meets a
    // date column of the catalogue's tables (compared with it, stored into
    // it, or given where a date is expected) and is a date, or a date and
    // time, written in that order becomes its ISO text ("05.06.2008" after
    // dmy is "2008-06-05 00:00:00"), as is a date written year first; the
    // engines read ISO dates alike, and SQLite compares them as texts. Every
    // other quoted text stays as written, however it looks (an invoice
    // number "12.10.15" in a text column). Without a catalogue every quoted
    // text of a date's shape is read as a date. A date of that shape that
    // names no day (a 13th month), and an order the statement names that
    // there is none of, are refused (DbError) rather than read otherwise. A
    // text without such statements comes back as it is; empty when nothing
    // follows them.
    static QString withoutDateOrder(const QString& text, const MetaCatalog* catalog);
    // "dbo.Agreement" -> "Agreement".
    static QString plainTableName(const QString& name);

    // Splits a script at "go" lines and then into single statements at
    // semicolons outside quotes and comments; empty statements are dropped.
    static QStringList splitScript(const QString& text);
    // Replaces ":Name" parameters outside quotes and comments by "?" and lists
    // their names in order ("::" casts are left alone).
    static QString positionalParams(const QString& text, QStringList& names);
    // Text stored for a timestamp on SQLite: "YYYY-MM-DD HH:MM:SS".
    static QString isoDateTimeText(const QDateTime& value);
    // The same text written into `text` (kIsoDateTimeSize characters), for a
    // year of four digits and a valid time; false, with nothing written, for
    // any other value.
    static constexpr qsizetype kIsoDateTimeSize = 19;
    template <typename Char> static bool writeIsoDateTime(const QDateTime& value, Char* text);

private:
    explicit SqlDialect(Engine engine, QString collation = {})
        : m_engine(engine), m_collation(std::move(collation))
    {}
    Engine m_engine;
    QString m_collation; // empty: the engine's Ukrainian one
};
