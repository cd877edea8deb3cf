#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class Connection;
class TDM1;

// The catalogue and estimate data module: the price catalogue of surveying
// services (collections, their indexation coefficients, the tree of sections
// with categories, parameters, value tables and notes), the estimate
// templates, and the estimate of the current agreement, with a second set of
// cursors over the estimate that the estimate routines walk without moving
// the rows the user sees.
class TDM4 : public QObject
{
    Q_OBJECT
public:
    // `agreement` is the journal's current agreement, which the estimate follows.
    TDM4(Connection& connection, DataSource* agreement, QObject* parent = nullptr);
    // Over the journal's connection and current agreement; the journal's
    // deletion of an agreement then deletes its estimate too, and its report
    // paths find this module's datasets.
    explicit TDM4(TDM1& journal, QObject* parent = nullptr);
    ~TDM4() override;

    Connection& connection() const { return m_connection; }

    // Creates the module's tables that the database lacks, opens the catalogue
    // and estimate tables, and ends the start-up log (the last module to start).
    void DataModuleCreate();
    // Fills the list from the query: only a result of more than one row adds
    // lines, each the second column's text when both first columns have text,
    // else the first column's.
    void FillList(const QString& sql, QStringList& list);
    // Deletes the estimate of the agreement the journal stands on: its
    // collections with their sections, parameters and value rows. The journal
    // calls it while it deletes that agreement for good.
    void DeleteAgreementEstimate();
    // Every dataset of the module, for the report paths that name them.
    QList<Dataset*> Components() const;
    // The report datasets of this module by their report names.
    QList<QPair<QString, Dataset*>> ReportDatasets() const;

    // --- the price catalogue ---
    Dataset* TbService;     // collections, by date
    Dataset* TbServiceLst;  // top-level sections of the current collection
    Dataset* TbServiceLnk;  // subsections of the section given by :idServiceList
    Dataset* TbServiceList; // every section of the collection given by :ID_Service
    Dataset* TsServiceLst;  // all sections
    Dataset* TbSrvTable;
    Dataset* TbSrvParam;
    Dataset* TbSrvNote;
    Dataset* TlSrvNote; // notes proper (ID_TypeCalc 4) of the current subsection
    Dataset* TbSrvCat;
    Dataset* TsSrvTable;
    Dataset* TsSrvCat;
    Dataset* TsSrvNote;
    Dataset* TsSrvParam;
    Dataset* TiSrvNote; // notes proper of the current section of TsServiceLst
    Dataset* TbSrvKof;
    Dataset* TsSrvKof;
    // --- estimate templates ---
    Dataset* TbListService;
    Dataset* TbListServiceLnk;
    // --- the estimate of the current agreement: the shown chain ---
    Dataset* TbCostSrv;
    Dataset* TbCostLnk;
    Dataset* TbCostParam;
    Dataset* TbCostValue;
    // --- the work chain of the estimate routines ---
    Dataset* TsCostSrv;
    Dataset* TsCostLnk; // its text is given by its users
    Dataset* TsCostParam;
    Dataset* TsCostValue;
    Dataset* QbCostSrv; // collections the agreement's sections use
    Dataset* QbCostLnk;
    Dataset* QuerySQL; // service query, one routine at a time

    DataSource* DbService;
    DataSource* DbServiceLst;
    DataSource* DbServiceLnk;
    DataSource* DbServiceList;
    DataSource* DsServiceLst;
    DataSource* DbSrvTable;
    DataSource* DbSrvParam;
    DataSource* DbSrvNote;
    DataSource* DbSrvCat;
    DataSource* DbSrvKof;
    DataSource* DbListService;
    DataSource* DbListServiceLnk;
    DataSource* DbCostSrv;
    DataSource* DsCostSrv;
    DataSource* DbCostLnk;
    DataSource* DsCostLnk;
    DataSource* DbCostParam;
    DataSource* DbCostValue;

private:
    // A position number kept per master: its table, column and the columns
    // that name the master.
    struct PositionRule
    {
        QString table;
        QString column;
        QStringList scope;
        QVariant proposed; // the number the new row was given
    };

    Dataset* table(const char* name, ComponentKind kind, const QString& tableName);
    Dataset* query(const char* name, ComponentKind kind, const QString& text,
                   const QString& updateTable = {}, const QString& key = {});
    DataSource* source(Dataset* dataset);
    void declareCatalogue();
    void declareTemplates();
    void declareEstimate(DataSource* agreement);
    void declareCatalogueEvents();
    void declareTemplateEvents();
    void declareEstimateEvents();
    void openTable(const QString& tableName, std::initializer_list<Dataset*> datasets);

    // Rules of new rows.
    void assignKey(Dataset& dataset);
    void numberRows(Dataset* dataset, const QStringList& scope);
    void proposeNumber(Dataset& dataset);
    void confirmNumber(Dataset& dataset);
    qint64 allocate(const QString& table, const QString& column, const QStringList& scope,
                    const QVariantList& scopeValues);
    static void refreshAfterPost(std::initializer_list<Dataset*> datasets);
    void cascade(std::initializer_list<Dataset*> details);
    static void rereadQuietly(Dataset* dataset);

    Connection& m_connection;
    QPointer<TDM1> m_journal;
    QHash<const Dataset*, PositionRule> m_positions;
    // Handed from a dataset's before-insert to the new record that follows it.
    QHash<const Dataset*, QVariant> m_nextValue;
};

// The catalogue and estimate data module of this run; nullptr before it is created.
TDM4* DM4();
