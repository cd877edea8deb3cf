#pragma once

#include "data/FPassword.h"
#include "data/Schema.h"
#include "data/StoredLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

// The reference data module: the program's connection to its database, the
// reference tables and classifiers the whole program shares, the row of this
// run in EventUser, and the SQL routines other modules call.
class TDM2 : public QObject
{
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);
    ~TDM2() override;

    // Connects (asking with the connection dialog when needed), creates the
    // program's own tables when missing, opens the reference tables and
    // appends the run row. Returns without a connection when the dialog was
    // cancelled; an error after connecting goes on to the caller.
    void DataModuleCreate();
    // Stamps the end of the run on its row.
    void DataModuleDestroy();

    bool Connected() const;
    Connection& connection() const;
    // Every dataset the module declares.
    const QList<Dataset*>& Components() const { return m_datasets; }
    // Gives the connection the stored wait for another workstation's write
    // (the setting SettingsKeys::lockWait(), at least a second).
    void applyWriteLockWait();

    QString LoginName;
    QString ServerName;
    QString CatalogName;
    QString LoginPassword;
    int RunId = 0;

    // Where the connection dialog keeps its server and database lists.
    QString PasswordListFolder;
    // How long the connection a start opens waits on a network gone silent,
    // and asks after a commit whose answer was lost, before it says so
    // (Connection::Params::lostAfterMs).
    int lostAfterMs = Connection::Params().lostAfterMs;
    // The dialog of the latest attempt that asked.
    std::unique_ptr<TPasswordDlg> PasswordDlg;

    // --- services ---
    struct TUpdateDb
    {
        QString Name; // column
        QString Type; // its SQL type text, e.g. "Int"
    };
    QList<TUpdateDb> UpdateDb;
    QList<int> ListIds;

    // The first column of the last row plus one; 1 without a row, a Null counting as 0.
    int NextId(const QString& sql);
    qint64 NextId64(const QString& sql);
    // The first column of the last row; "" (text column) or 0 when Null or without a row.
    QVariant SqlValue(const QString& sql);
    // Adds a line per row: one column's text, or the first two columns' texts;
    // ListIds takes a three-column row's integer third column, by row.
    // Values of ":Name" or "?" parameters are bound in order.
    void FillListFromSql(const QString& sql, QStringList& list, bool closeAfter, bool clearFirst,
                         const QVariantList& binds = {});
    bool TableExists(const QString& table);
    bool FieldExists(const QString& table, const QString& column);
    // Runs a "go"-separated script file in one transaction; nothing when the file is missing.
    void ExecScriptFile(const QString& fileName);
    // Adds the columns of UpdateDb that the table lacks; widens a text column
    // held narrower than the entry's size (never narrows one). The schema
    // installer makes the changes; this logs each one to the start progress.
    void UpdateFields(const QString& table);
    QString GetStreetName(int idStreet);
    // Shows "Не можливо виконати SQL запрос:", a line break and the text of a
    // query that failed, then throws its error on (see ReportFailedQuery).
    [[noreturn]] void QueryFailed(const QString& sql, const std::exception_ptr& error) const;
    // The settlement code a filtered street list shows: the first 10 digits of
    // TbStreet's filter (ID_Kuatu = '<code>'); empty when it is not filtered.
    QString StreetFilterCode() const;

    // --- administrative codes ---
    // Names of the region, district, council and settlement of the last located code.
    QString AreaName, RegionName, AdviceName, PlaceName;
    int SavedArea = 0, SavedRegion = 0, SavedAdvice = 0, SavedPlace = 0;
    // Positions the four levels on the parts of a code (down to a level an
    // editor holds, which stays as it is) and fills the four names.
    void LocateKuatu(const QString& code);
    // Fills the four names of a code from the database, moving nothing: the
    // address displays of the editors.
    void ReadKuatuNames(const QString& code);
    // Lets the user pick a territory level by level through the geography
    // lists, starting from the code; returns the new code (the trimmed code
    // when cancelled at the top). Region 2 + district 3 + council or
    // settlement 5 digits, zeros below the level picked; a longer cadastral
    // number keeps its tail.
    QString SelectKuatu(const QString& code);
    void SaveKuatuPosition();
    void RestoreKuatuPosition();

    // --- reference tables, in the order they open ---
    Dataset* TbTypeWorking;
    Dataset* TbTypePlace;
    Dataset* TbTypeStreet;
    Dataset* TbTypeReg;
    Dataset* TbTypeFirm;
    Dataset* TbTypeCost;
    Dataset* TbTypeLegal;
    Dataset* TbTypeOrg;
    Dataset* TbTypeDec;
    Dataset* TbTypeDoc;
    Dataset* TbTypeLand;
    Dataset* TbTypeLimit;
    Dataset* TbTypeOwner;
    Dataset* TbTypePerson;
    Dataset* TbTypeTake;
    Dataset* TbTypeServ;
    Dataset* TbTypeTech;
    Dataset* TbTypeUses;
    Dataset* TsTypeUses;
    Dataset* TbTypeLitera;
    Dataset* TbTypePoint;
    Dataset* TbTypeMat;
    Dataset* TbTypeEng;
    Dataset* TbTypeRoom;
    Dataset* TbTypeStatus;
    Dataset* TsTypeStatus;
    Dataset* TbTypeUser;
    Dataset* TbTypeRight;
    Dataset* TbTypeAkt;
    Dataset* TbCountry;
    Dataset* TbArea;
    Dataset* TbRegion;
    Dataset* TbAdvice;
    Dataset* TbPlace;
    Dataset* TbStreet;
    Dataset* TbKsp;
    Dataset* TsKSP;
    Dataset* TbUses;
    Dataset* TbUsesLnk;
    Dataset* TbTypeAgrState;
    Dataset* TbTypeWork;
    Dataset* TbTypeBlank;
    Dataset* TbTypeVisit;
    Dataset* TbTypeActivity;
    Dataset* TbTypeAgreement;
    Dataset* TbTypeParameter;
    Dataset* TbTypeUnit;
    Dataset* TbTypeTask;
    Dataset* TbTypeRole;
    Dataset* TbAccess;
    Dataset* TbRole;
    Dataset* TbRoleLnk;
    Dataset* QbEventUser;
    Dataset* TbEventEdit;
    Dataset* QbEvent; // the change history; opened by its form

    // --- data sources, by the names forms bind to ---
    DataSource* DbArea;
    DataSource* DbRegion;
    DataSource* DbAdvice;
    DataSource* DbUses;
    DataSource* DbUsesLnk;
    DataSource* DbRole;
    DataSource* DbEventUser;
    DataSource* DbTypeOrg;
    DataSource* DbCountry;
    DataSource* DbTypeFirm;
    DataSource* DbTypeDoc;
    DataSource* DbTypeWorking;
    DataSource* DbTypeActivity;
    DataSource* DbTypeDec;
    DataSource* DbTypeUser;
    DataSource* DbTypeTask;

    // The message a failed connection shows, with the server's reason under it.
    static QString connectionFailedText(const QString& login);
    static QString connectionFailedText(const QString& login, const QString& reason);
    // The note of a dialog that asks because automatic login has no password kept.
    static QString passwordNotStoredText();
    // Whether the login would create the embedded catalogue of that name.
    static bool isNewEmbeddedCatalogue(const QString& server, const QString& catalog);
    // The message of a database that lacks the journal's shared tables:
    // none of them (`missing` empty) or those named.
    static QString catalogueNotPreparedText(const QString& catalog, const QString& server,
                                            const QStringList& missing = {});

private:
    Dataset* table(const QString& table, ComponentKind kind);
    DataSource* source(const char* name, Dataset* dataset);
    void declareDatasets();
    void declareEvents();
    void declareCalculatedFields();
    void readSettings();
    bool askConnection(bool passwordNotStored);
    void tryConnect();
    std::unique_ptr<Connection> openCatalogue();
    // The shared tables the start reads as they are (a prepared database
    // holds them; the program creates only its own), in the groups it opens.
    std::array<QList<Dataset*>, 5> sharedTables() const;
    // Refuses, in words, a database that lacks any of the shared tables.
    void checkPrepared(Connection& connection) const;
    // Refuses, in words, a server login that is not among the journal's
    // users (no Access row): it would hold no right, not even to run the
    // program.
    void checkJournalUser(Connection& connection) const;
    void openReferenceTables();
    void openReported(const QList<Dataset*>& datasets);
    void openOwnTable(Dataset* dataset);
    void writeConnectionValues() const;
    void forgetStoredLogin() const;
    void QbEventUserAfterOpen(Dataset& dataset);
    void assignNextKey(Dataset& dataset, bool onlyWhenNull);
    void declareGeography();
    void declareClassifierOrders();
    QString placeNameWithType() const;
    QString placeNameWithType(const QString& placeName, const QVariant& typeKey) const;
    struct KuatuParts
    {
        int count = 0; // levels the code reaches
        int keys[4] = {};
    };
    static KuatuParts kuatuParts(const QString& digits);
    void positionKuatu(const int* keys, int count);
    struct LastValue
    {
        bool any = false;
        QVariant value;
        QMetaType type;
    };
    LastValue lastFirstColumn(const QString& sql);

    std::unique_ptr<Connection> m_connection;
    QList<Dataset*> m_datasets;
    QString m_streetCode; // administrative code for the next new street
    bool m_passwordStored = false;
    // What the settings held before this start.
    StoredLogin::Values m_storedAtStart;
    std::optional<QString> m_passwordAtStart;
    bool m_automaticAtStart = false;
};

// The reference data module of this run; nullptr before it is created.
TDM2* DM2();

// Shows "Не можливо виконати SQL запрос:", a line break and the text of a
// query that failed, then throws its error on. Inside a write transaction
// nothing is shown while the write lock is held: the notice leads the
// error's own text, which the user reads once the transaction has gone back.
// An error that is no fault of the query (a lost connection, a wait for
// another workstation) goes on alone.
[[noreturn]] void ReportFailedQuery(const Connection& connection, const QString& sql,
                                    const std::exception_ptr& error);
