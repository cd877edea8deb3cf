/*
 * Builds a fresh database of the running engine for each test that creates a `DbFixture`. The
 * schema is described by a `TableListCatalog`, which `TestCatalog` fills with People, AgrObject
 * and Firm. `createTables` turns each entry into CREATE TABLE and CREATE INDEX statements through
 * the connection's dialect. After that, `table` and `query` hand out unopened datasets bound to
 * the connection, and `addPerson`, `addPlot`, `count` and `column` give tests short ways to write
 * and read rows. The schema is created in the constructor, so any dataset or helper sees empty
 * tables that already exist.
 */
#pragma once

#include "support/TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QStringList>

#include <memory>

// A catalogue of the tables a suite declares, looked up by name in any case.
class TableListCatalog : public MetaCatalog
{
public:
    // A linear search in which the first case-insensitive match wins. The returned pointer points
    // into `m_tables` and stays valid while the list is not changed. It returns nullptr when no
    // table has the name.
    const TableMeta* table(const QString& name) const override
    {
        for (const TableMeta& t : m_tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }
    const QList<TableMeta>& tables() const { return m_tables; }

protected:
    // Filled by derived constructors such as `TestCatalog`'s.
    QList<TableMeta> m_tables;
};

// Small schema of the data-layer suites: people with their plots (a
// master-detail pair linked by ID_People, a plot's sum an amount of money),
// and firms keyed by max+1.
class TestCatalog : public TableListCatalog
{
public:
    TestCatalog()
    {
        // People: an identity key and an index on Family then Name. The "Area DESC" entry names a
        // descending index column inside the column text.
        m_tables.append({QStringLiteral("People"),
                         {{"ID_People", ColumnType::Integer, 0, true, KeyKind::Identity},
                          {"Family", ColumnType::Varchar, 60, true, KeyKind::None},
                          {"Name", ColumnType::Varchar, 40, false, KeyKind::None},
                          {"Born", ColumnType::DateTime, 0, false, KeyKind::None},
                          {"Area", ColumnType::Float, 0, false, KeyKind::None},
                          {"fDelete", ColumnType::Bit, 0, false, KeyKind::None},
                          {"Note", ColumnType::Memo, 0, false, KeyKind::None}},
                         {{"PR_People", {"ID_People"}, true},
                          {"SE_People_Name", {"Family", "Name"}, false},
                          {"SE_People_Area", {"Area DESC"}, false}}});
        // AgrObject declares no indexes. Its ID_People column holds the owning person's key.
        m_tables.append({QStringLiteral("AgrObject"),
                         {{"ID_AgrObject", ColumnType::Integer, 0, true, KeyKind::Identity},
                          {"ID_People", ColumnType::Integer, 0, false, KeyKind::None},
                          {"Address", ColumnType::Varchar, 100, false, KeyKind::None},
                          {"Area", ColumnType::Float, 0, false, KeyKind::None},
                          {"Summ", ColumnType::Float, 0, false, KeyKind::None, true}},
                         {}});
        // Firm's key is MaxPlusOne, so tests pick ID_Firm values themselves or through
        // KeyAllocator rather than leaving them to the server.
        m_tables.append({QStringLiteral("Firm"),
                         {{"ID_Firm", ColumnType::Integer, 0, true, KeyKind::MaxPlusOne},
                          {"Name_Who", ColumnType::Varchar, 100, false, KeyKind::None},
                          {"Reg_Firm", ColumnType::Integer, 0, false, KeyKind::None},
                          {"Number", ColumnType::Integer, 0, false, KeyKind::None}},
                         {{"SE_Firm_Name", {"Name_Who"}, false}}});
    }
};

// A fresh database of the running engine with the test schema created.
struct DbFixture
{
    TestSupport::TestDatabase db;
    TestCatalog catalog;

    // Creating the schema here means every test begins with the three tables present and empty.
    DbFixture() { createTables(db.connection(), catalog); }
    // The test schema on a database of the test's own.
    static void createTables(Connection& c, const TableListCatalog& catalog)
    {
        // The catalogue is attached before any table is created. Tables are then created in
        // catalogue order, each followed by its indexes.
        c.setCatalog(&catalog);
        for (const TableMeta& table : catalog.tables()) {
            c.exec(c.dialect().createTableSql(table));
            for (const QString& index : c.dialect().createIndexSql(table))
                c.exec(index);
        }
    }
    Connection& connection() { return db.connection(); }

    // Returns an unopened engine-table dataset named "Tb" plus the table name. A non-empty order
    // is passed to `setIndexFieldNames`, and the caller opens the dataset.
    std::unique_ptr<Dataset> table(const QString& name, const QString& order = {})
    {
        auto dataset = std::make_unique<Dataset>(ComponentKind::EngineTable);
        dataset->setObjectName(QStringLiteral("Tb") + name);
        dataset->setConnection(&connection());
        dataset->setTableName(name);
        if (!order.isEmpty())
            dataset->setIndexFieldNames(order);
        return dataset;
    }
    // Returns an unopened query dataset. The caller sets its parameters before `Open`.
    std::unique_ptr<Dataset> query(const QString& sql)
    {
        auto dataset = std::make_unique<Dataset>(ComponentKind::AdoDataset);
        dataset->setObjectName(QStringLiteral("Qb"));
        dataset->setConnection(&connection());
        dataset->setCommandText(sql);
        return dataset;
    }
    // Inserts one person and returns the ID_People the server assigned. A null `name` (the
    // default) is bound as a null QVariant, while an empty but non-null string is passed as text.
    int addPerson(const QString& family, const QString& name = {}, const QVariant& area = {})
    {
        return connection()
            .insertReturningKey(QStringLiteral("INSERT INTO People (Family, Name, Area) VALUES "
                                               "(?, ?, ?)"),
                                {family, name.isNull() ? QVariant() : QVariant(name), area},
                                QStringLiteral("ID_People"))
            .toInt();
    }
    void addPlot(int person, const QString& address, double area)
    {
        connection().exec(
            QStringLiteral("INSERT INTO AgrObject (ID_People, Address, Area) VALUES (?, ?, ?)"),
            {person, address, area});
    }
    // The table name is joined into the SQL text unquoted, so only fixed table names belong here.
    int count(const QString& table)
    {
        return connection().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Values of one field over all rows in the dataset's order (opening it when
    // closed); the cursor ends at Eof.
    static QStringList column(Dataset& dataset, const QString& field)
    {
        // Opens the dataset only when it is closed, so a dataset that is already open keeps its
        // current rows.
        QStringList values;
        if (!dataset.Active())
            dataset.Open();
        for (dataset.First(); !dataset.Eof(); dataset.Next())
            values.append(dataset.FieldByName(field).AsString());
        return values;
    }
};
