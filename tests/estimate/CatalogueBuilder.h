/*
 * Declares the fixtures the estimate tests build their data with. installTables and clearTables
 * set up and empty the tables, each Fields struct holds the column values of one catalogue or
 * estimate row with defaults, and CatalogueBuilder turns one struct into one insert and returns
 * the new row's key. Keys returned by earlier calls are the arguments of later ones, so a case
 * goes unit, kind, service, then section with its params, rows and notes; on the estimate side it
 * goes agreement, collection, costSection, then costParam.
 */
#pragma once

#include "estimate/EstimateRows.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <initializer_list>
#include <optional>

// The builder keeps only a reference to a Connection, so the type need not be complete here.
class Connection;

// Builds a price catalogue and agreements with estimates by plain inserts, a
// few lines a case, for the estimate engine's tests and benchmark. Keys the
// catalogue tables take as "largest plus one" come from a counter per table.
namespace estimate::fixture {

using estimate::Key;
using estimate::OptInt;
using estimate::OptKey;
using estimate::OptReal;

// The tables the estimate reads and writes.
void installTables(Connection& connection, const QString& workFolder);
// Empties those tables, details first.
void clearTables(Connection& connection);

// Columns of a catalogue section; a default-constructed struct gives a type-0 section numbered 1
// with no parent.
struct SectionFields
{
    // The tests use 0 for a section of its own sum, 1 for a general section and 2 for an enclosing
    // section whose notes reach its subsections.
    OptInt type = 0;
    OptKey parent{};
    OptInt number = 1;
    OptReal perField{};
    OptReal perCameral{};
    OptReal perField2{};
    OptReal perCameral2{};
    QString table = QStringLiteral("Табл. 1");
    QString name = QStringLiteral("Розділ");
};

struct ParamFields
{
    OptKey kind{};
    OptInt column{};
    OptInt number = 1;
    OptReal defaultValue{};
    OptInt divisor{};
    OptInt unit{};
    QString name = QStringLiteral("Параметр");
};

struct ValueRowFields
{
    OptInt number{};
    OptInt category{};
    // The tests fill only the first two entries, as the lower and upper end of a range such as
    // {10.0, 20.0}; the rest stay empty.
    std::array<OptReal, 6> bounds{};
    OptReal a{};
    OptReal b{};
    OptReal daysA{};
    OptReal daysB{};
    OptInt unit{};
};

struct ConditionFields
{
    OptKey kind{};
    OptInt op{};
    OptReal from{};
    OptReal to{};
    OptReal defaultValue{};
    OptInt divisor{};
};

struct NoteFields
{
    OptInt number = 1;
    // Up to four conditions; in the tests a joins entry of 0 goes with the note named "та" and 1
    // with the one named "або".
    std::array<ConditionFields, 4> conditions{};
    OptInt count{};
    std::array<OptInt, 3> joins{};
    OptInt typeCalc = 0;
    OptInt typeKof{};
    OptReal kof{};
    QString formula{};
    QString nameTable{};
    QString nameParameter = QStringLiteral("Параметр примітки");
    // Number of the note that a note of typeCalc 4 refers to in the tests.
    OptInt referredNumber{};
};

struct CoefficientFields
{
    QDate date = QDate(2008, 1, 1);
    QString name = QStringLiteral("Індекс");
    QString description = QStringLiteral("Наказ");
    OptReal kof{};
    QString formula{};
    // The indexation test marks its 2010 coefficient passive and expects rows for 2008 and 2009
    // only.
    std::optional<bool> passive = false;
};

struct AgreementFields
{
    // Left empty, a flag defers to the settings: with fIndex empty, indexation follows cbIndex,
    // while an explicit true or false overrides it.
    std::optional<bool> fPDV{};
    std::optional<bool> fEDP{};
    std::optional<bool> fExpert{};
    std::optional<bool> fIndex{};
    std::optional<bool> fSumParam{};
    OptReal sumReal{};
    OptReal area{};
    OptReal perimeter{};
    OptInt countObjects{};
    OptInt countPoints{};
};

class CatalogueBuilder
{
public:
    // Keeps only a reference, so the connection must outlive the builder.
    explicit CatalogueBuilder(Connection& connection) : m_db(connection) {}

    Key unit(const QString& name);
    Key kind(const QString& name, OptInt format, OptKey unit = {});
    Key service(const QString& name = QStringLiteral("Збірник"));
    Key coefficient(Key service, const CoefficientFields& fields);
    Key section(Key service, const SectionFields& fields);
    Key param(Key section, const ParamFields& fields);
    Key row(Key section, const ValueRowFields& fields);
    Key note(Key section, const NoteFields& fields);

    Key agreement(const AgreementFields& fields = {});
    Key collection(Key agreement, Key service, OptInt number = {});
    // A section of the estimate taken from a catalogue section.
    Key costSection(Key agreement, Key service, Key serviceList, OptInt number = 1, OptInt type = 0,
                    const QString& name = QStringLiteral("Розділ кошторису"));
    // An empty value gives a parameter row without a value, which parameterWithoutValue relies on.
    Key costParam(Key costSection, OptKey kind, OptReal value, OptInt number = 1,
                  OptInt typeKof = {}, OptKey enclosing = {});

    Connection& connection() { return m_db; }

private:
    Key next(const QString& table);
    Key insert(const QString& table, const QStringList& columns, const QVariantList& values);
    Key insertIdentity(const QString& table, const QString& key, const QStringList& columns,
                       const QVariantList& values);

    Connection& m_db;
    // The counters live in the builder, so the tests make a new builder each time the tables are
    // emptied; secondPassOnTheEstimateSum then expects the third value row inserted to have key 3.
    QHash<QString, Key> m_keys;
};

} // namespace estimate::fixture
