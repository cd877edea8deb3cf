#pragma once

#include <QList>
#include <QString>

#include <optional>

class MetaCatalog;

// Reading the structure of SQL text without parsing it whole: where its code
// is (outside quotes and comments), how deep in parentheses, and its ORDER BY
// clauses with their terms.
namespace SqlScan {

// The text with its quoted texts and names and its comments blanked out, at
// the same positions, so that keywords and parentheses can be looked for in
// it; `closed` tells whether every quote and block comment also ends.
QString codeOnly(const QString& text, bool* closed = nullptr);

// The text with each comment cut out and a blank in its place (a line
// comment's line break stays); quoted texts and names stay as they are.
QString withoutComments(const QString& text);

// Where each quoted text ('…', not a quoted name or a comment) stands: the
// position of its opening quote and the position after its closing one.
struct Span
{
    qsizetype from = 0, to = 0;
};
QList<Span> quotedTexts(const QString& text);

// The parenthesis depth at every position of a text freed of quotes and comments.
QList<int> depths(const QString& code);

// One term of an ORDER BY: "expr [COLLATE c] [ASC|DESC] [NULLS FIRST|LAST]".
// Positions are those of the text the term was read from.
struct OrderTerm
{
    qsizetype clauseAt = -1; // where its ORDER BY starts; -1 in a bare list
    qsizetype begin = 0;
    qsizetype expressionEnd = 0; // where the expression (and its COLLATE) ends
    qsizetype collateAt = -1;    // where its COLLATE starts, -1 when it has none
    qsizetype end = 0;           // after the last word of the term
    bool descending = false;
    bool nullsGiven = false; // NULLS FIRST or NULLS LAST written out
    bool nullsFirst = false; // which, when given
    // The expression as written, without its COLLATE and direction.
    QString expression(const QString& text) const;
    QString collation(const QString& text) const; // as written, empty when none
};

// The terms of every ORDER BY of a statement, at any depth (sub-selects,
// window and aggregate orders), in the order they stand.
QList<OrderTerm> orderTerms(const QString& statement);

// The terms of a bare list ("Family DESC, Name").
QList<OrderTerm> termList(const QString& terms);

// Whether a statement writes rows: INSERT, UPDATE, DELETE, MERGE, TRUNCATE,
// or a WITH that holds one of them.
bool writesRows(const QString& statement);

// The rows a statement may write: none (a read, transaction control, a
// setting), those of the one table it names (INSERT, UPDATE, DELETE), or
// any at all (everything else, a schema change or a call included).
struct RowsWritten
{
    enum class Kind
    {
        None,
        Table,
        Any
    } kind = Kind::Any;
    QString table; // as written, without quotes or schema, for Kind::Table
};
RowsWritten rowsWritten(const QString& statement);

// Whether a statement may change what the catalogue shows its session: a
// schema change or anything else not known as a read or a write of rows
// (rowsWritten's Kind::Any), and a setting (SET, RESET: the schema search
// path, the role whose rights the catalogue's views go by).
bool changesCatalogue(const QString& statement);

// Whether an expression is a plain name: a column, qualified or quoted, or
// an alias of the select list.
bool isPlainName(const QString& expression);

// A column of a table, as the catalogue names them.
struct TableColumn
{
    QString table, column;
};

// The table column a term of the statement reads, when its query block
// takes it, by a plain name, from a table of its FROM list that the catalogue
// describes and that no outer join may leave out. Nothing when the term may
// be anything else: an expression, an output column's alias, a column of a
// sub-select or of an unknown table, a name several tables have, an order
// of a UNION.
std::optional<TableColumn> termColumn(const QString& statement, const OrderTerm& term,
                                      const MetaCatalog& catalog);

// A plain name split at its dots, quotes taken off ("a.\"Date\"" is a,
// Date); empty when the text is no plain name.
QStringList nameParts(const QString& name);

// A table a statement reads or writes, with the name its columns are
// qualified by there (its alias, else its own name).
struct NamedTable
{
    QString table, alias;
};
// The tables a statement names: the items of each FROM list and its joins,
// at any depth, and the table of an UPDATE or an INSERT. A sub-select's or
// a function's item has no table name.
QList<NamedTable> namedTables(const QString& statement);

// Whether a name stands in the statement as the alias of a select-list item
// that is more than a plain name ("COALESCE(Name, Note) AS Shown").
bool isAliasOfExpression(const QString& statement, const QString& name);

} // namespace SqlScan
