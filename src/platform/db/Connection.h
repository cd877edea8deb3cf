#pragma once

#include "platform/db/DatasetState.h"
#include "platform/db/DbError.h"
#include "platform/db/PostgresCall.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlScan.h"
#include "platform/db/TableMeta.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
class Dataset;

// One open database: an embedded SQLite catalogue file or a PostgreSQL
// database. Each object has its own Qt connection, so several (two
// workstations in one test, a thread of its own) can be open at once.
class Connection
{
public:
    struct Params
    {
        Engine engine = Engine::SQLite;
        QString file; // SQLite catalogue file
        QString host;
        int port = 5432;
        QString database, login, password;
        // How long the start of a write waits for another workstation's
        // write to end (the write lock; on SQLite every wait for the file's
        // lock) before it is refused.
        int writeLockWaitMs = 5000;
        // PostgreSQL: a transaction its workstation leaves idle this long is
        // ended by the server, so that a hung workstation frees the write lock.
        // The client's own long work (a password hash, the splitting of a
        // script) is done before a transaction begins: inside, a slow or busy
        // workstation would be taken for a hung one.
        int idleTransactionMs = 30000;
        // PostgreSQL: what the workstation sent that the server has not taken
        // after this long means the connection is cut (a network gone
        // silent); and a commit whose answer was lost is asked after on a new
        // session for this long before its outcome is said to be unknown.
        int lostAfterMs = 30000;
    };

    // Opens the database; throws DbError with the server's reason. A
    // PostgreSQL session probes its peer when idle (TCP keepalives on both
    // ends), so a workstation cut off from the server, or a server gone from
    // the workstation, is noticed within a minute.
    static std::unique_ptr<Connection> open(const Params& params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& database() { return m_db; }
    const SqlDialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_params.engine; }
    const Params& params() const { return m_params; }

    // Table shapes that datasets read their fields' canonical names from.
    void setCatalog(const MetaCatalog* catalog);
    const MetaCatalog* catalog() const { return m_catalog; }
    // The statement as this connection runs it (SqlDialect::orderedAlike
    // with the catalogue's tables).
    QString orderedAlike(const QString& sql);

    // The wait for another workstation's write (see Params::writeLockWaitMs).
    void setWriteLockWait(int milliseconds);
    int writeLockWait() const { return m_params.writeLockWaitMs; }

    // Whether a text longer than its column is refused rather than cut to
    // it, while an ExactTexts lives.
    bool refusesCutTexts() const { return m_exactTexts > 0; }

    // A PostgreSQL connection the server dropped (restarted, ended the
    // session) is opened again before the next statement outside a
    // transaction: kept statements are dropped, the session is prepared
    // anew, and a read or the start of a transaction (a single write's own
    // included) that found it gone is run again at once. Work inside a
    // transaction fails whole with the loss; the next try reconnects. A
    // commit whose answer the loss took is asked after on the new session:
    // committed, it counts as done; else it fails as lost, or with
    // Cause::OutcomeUnknown when the server cannot tell. `generation` counts the reopenings, so
    // rows read before one are known to need a new read.
    quint64 generation() const { return m_generation; }
    // Opens the connection again when it is known to be lost and no
    // transaction is open; true when it did.
    bool reopenWhenLost();
    // The error for a failed statement, in words where the cause lies outside
    // it (see DbError::Cause); a session the server ended is noted as lost,
    // and the failure is counted as every failed statement is (see
    // limitSavepoints). `code` is PostgreSQL's SQLSTATE or SQLite's result code.
    DbError failure(const QString& reason, const QString& code);

    // Runs one statement with bound values; throws DbError. Here and in the
    // reads below, the "SET DATEFORMAT" a statement begins with is not sent
    // but read into its dates (SqlDialect::withoutDateOrder).
    int exec(const QString& sql, const QVariantList& binds = {}); // returns rows affected
    // Runs a SELECT and returns it forward-only, ready for next(); throws DbError.
    QSqlQuery query(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, Null when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // The columns of the first row; empty when there is no row.
    QVariantList firstRow(const QString& sql, const QVariantList& binds = {});
    // Runs a SELECT asked again and again (kept prepared) and hands each row to `row`.
    void forEachRow(const QString& sql, const QVariantList& binds,
                    const std::function<void(const QSqlQuery&)>& row);
    // Runs an INSERT and returns the identity key it created.
    QVariant insertReturningKey(const QString& insertSql, const QVariantList& binds,
                                const QString& keyColumn);
    // Runs each statement in order, those after a "SET DATEFORMAT" with their
    // dates read in its order; a statement's own failure names the statement
    // (a connection lost or a wait refused is thrown as it is).
    void runStatements(const QStringList& statements);
    // Splits the script (SqlDialect::splitScript) and runs its statements.
    // For a transaction, split the script before it begins and run the
    // statements inside (see Params::idleTransactionMs).
    void runScript(const QString& text);

    // The SQLite handle, for reading rows straight from statements; nullptr on PostgreSQL.
    sqlite3* sqliteHandle() const;
    // The PostgreSQL client handle (libpq's PGconn), for the same; nullptr on SQLite.
    pg_conn* postgresHandle() const;
    // A read statement of the SQLite connection prepared once per text and
    // kept until the connection closes; the caller resets it when done.
    // nullptr when the text does not prepare or its statement is in use (a
    // read inside a read): the caller then prepares one of its own.
    sqlite3_stmt* keptSqliteStatement(const QByteArray& text);
    // Binds the values (made ready by the dialect) to a SQLite statement.
    void bindSqlite(sqlite3_stmt* statement, const QVariantList& binds) const;
    // PostgreSQL: sends a read of the statement with its values, kept
    // prepared on the session as the writes are, for its rows to be taken as
    // they come (libpq's single-row mode); throws DbError when it cannot.
    void sendKeptRead(const QString& sql, const QVariantList& binds);
    // The read sent failed with `code`; true when the statement is prepared
    // anew (its table changed its columns) so that the read may run again.
    bool keptReadFailed(const QString& sql, const QString& code);

    // Creates a PostgreSQL database for a catalogue, run on a connection to
    // another database of the server: in UTF-8 and, where the server has
    // one, a locale that knows Cyrillic letter case (Ukrainian first), so
    // that the server's own text functions fold it too; the program's
    // matching folds case by a collation of its own either way.
    void createDatabase(const QString& name);
    // The server's UTF-8 locale that lowers Ukrainian and Russian capitals
    // (Ukrainian first); empty when it has none.
    QString cyrillicLocale();
    // What the server lacks that the program would use, in words for the
    // user; empty when it lacks nothing. A PostgreSQL server without the
    // Ukrainian ICU collation (built without ICU, or a login that may not
    // declare it): text is compared by the database's own collation where
    // it lowers Cyrillic, else by a locale of the server that does.
    const QString& serverShortcoming() const { return m_shortcoming; }
    // What the catalogue shows of committed changes, by this connection or
    // any other workstation: two equal stamps mean no write to it was
    // committed in between, so rows read after the first stamp are still
    // what a read gives. Empty inside a transaction of this connection, where
    // changes are not yet committed. On PostgreSQL every write of the program
    // commits in a transaction that tells the database's listeners (NOTIFY):
    // the stamp counts the commits this connection has heard.
    QByteArray changeStamp();

    // The statements that may write rows, as this connection sent them:
    // `writesSent` is the number of the last one, `wroteSince` whether the
    // numbered one or any later may have written rows of the table (a
    // statement whose table is not plain counts for every table; the
    // database's own triggers are not seen, and the program's schema has
    // none that write).
    quint64 writesSent() const { return m_writesSent; }
    bool wroteSince(const QString& table, quint64 write) const;

    // The catalogue questions of SqlDialect, answered from one read of the
    // catalogue while a CatalogueSnapshot of the connection lives.
    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    int varcharSize(const QString& table, const QString& column);
    QString columnCollation(const QString& table, const QString& column);
    bool indexExists(const QString& index);
    QSet<QString> existingColumns(); // see SqlDialect::existingColumns
    QSet<QString> existingTables();  // see SqlDialect::existingTablesSql

    // Transaction nesting, used by Transaction: the outermost level is a
    // write transaction holding the write lock (SQLite BEGIN IMMEDIATE, on
    // PostgreSQL an advisory lock), inner levels are savepoints. The lock is
    // waited for at most writeLockWait(); past it beginLevel throws DbError
    // (Cause::LockWait) with nothing begun.
    int transactionDepth() const { return m_depth; }
    void beginLevel();
    void commitLevel();
    void rollbackLevel();
    // A dataset that took rows in or changed its pending record inside the
    // innermost open level joins it (nothing outside a transaction). When
    // that level rolls back the dataset is told and returns to what the
    // database holds; when it commits, the dataset belongs to the enclosing
    // level, until the outermost commits. When the outermost commit's outcome
    // is unknown (DbError::Cause::OutcomeUnknown), the rollback that follows
    // tells them so (LevelEnd::OutcomeUnknown).
    void joinLevel(Dataset& dataset);
    // In the open write transaction, only the first `levels` inner levels
    // are savepoints; deeper ones set none and cost no round trip (a batch of
    // work checked whole, which goes back whole when a part of it fails). A
    // level without a savepoint that rolls back after it wrote rows or met a
    // failed statement cannot undo them alone: the work stays owed to the
    // nearest enclosing level that can (its datasets are told when that one
    // ends), and no level up to that one may commit (DbError) until it has
    // rolled back. The limit ends with the transaction.
    void limitSavepoints(int levels);
    // Whether a level without a savepoint went back after writing, so that
    // the enclosing work must go back too (see limitSavepoints).
    bool mustRollBack() const { return m_owedLevel >= 0; }

private:
    friend class ExactTexts;
    friend class CatalogueSnapshot;
    // The catalogue read of the live snapshots, read when first asked;
    // nullptr without a snapshot, on SQLite, or when the read failed.
    const SqlDialect::CatalogueAnswers* catalogueAnswers();
    Connection(const Params& params, const QString& name);
    void prepareSqlite();
    sqlite3* driverSqliteHandle() const;
    void preparePostgres();
    void beginWrite();
    // Runs `begin` again on a new connection when it found the connection
    // gone: nothing was begun.
    template <typename Begin> void beginOnLiveConnection(Begin begin);
    // The outermost level's COMMIT.
    void commitWrite();
    // Tells the listeners of the commit to come, when the transaction wrote
    // rows, and returns its id (Null when it wrote nothing or the server
    // keeps no ids to ask after).
    QVariant announceCommit();
    enum class CommitOutcome
    {
        Committed,
        Aborted,
        Unknown
    };
    // What became of the transaction of that id, asked on a new session.
    CommitOutcome commitOutcome(const QVariant& transactionId);
    QByteArray postgresStamp();
    bool connectionLost() const;
    void reopen();
    // Runs `read` again once when it met a lost connection outside a
    // transaction, unless it has handed out rows (`handedOut`).
    template <typename Read>
    decltype(auto) readAgainWhenLost(const QString& sql, Read read,
                                     const bool* handedOut = nullptr);
    void chooseCollation();
    bool lowersCyrillic(const QString& collation);
    // The server's UTF-8 collation (name and locale) that lowers Ukrainian
    // and Russian capitals, Ukrainian first; empty when it has none.
    std::pair<QString, QString> cyrillicCollation();
    // wholeResult: the rows are read from the server at once, so that other
    // statements may run while they are handed out (the PostgreSQL driver
    // drops a result still being read when another statement runs).
    QSqlQuery run(const QString& sql, const QVariantList& binds, bool wholeResult = false);
    struct KeptStatement;
    // A kept statement lent to one run: no other run uses it until the run
    // ends, and the connection may drop it from its cache meanwhile.
    class KeptRun
    {
    public:
        explicit KeptRun(std::shared_ptr<KeptStatement> statement);
        ~KeptRun();
        KeptRun(KeptRun&&) = default;
        KeptRun(const KeptRun&) = delete;
        KeptRun& operator=(const KeptRun&) = delete;
        KeptRun& operator=(KeptRun&&) = delete;
        QSqlQuery& query();

    private:
        std::shared_ptr<KeptStatement> m_statement;
    };
    // The statement of the text from m_prepared (prepared and kept on first
    // use; prepared apart when the kept one is lent to a run still going),
    // run with the values, its rows read whole.
    KeptRun runKept(const QString& sql, const QVariantList& binds);
    // SQLite: a statement run straight on its kept statement (one of its
    // own while the kept one is in use), without a value conversion per
    // value through the driver; the rows it changed and the key of the last
    // row it inserted.
    struct SqliteWrite
    {
        int changes;
        qint64 lastKey;
    };
    SqliteWrite runOnSqlite(const QString& sql, const QVariantList& binds);
    std::shared_ptr<KeptStatement> keptStatement(const QString& sql);
    bool keepsPrepared(const QVariantList& binds) const;
    // A statement that writes rows outside a transaction of this connection
    // (PostgreSQL): it runs in a transaction of its own that notifies as it
    // commits (changeStamp).
    bool writesAlone(const QString& sql) const;
    template <typename Run> auto inWriteUnit(const QString& sql, Run&& run);
    // What a statement text writes, scanned once per text: a batch sends the
    // same few texts by the thousand, each found here by one look-up.
    struct WriteScan
    {
        SqlScan::RowsWritten rows;
        QString table;                      // rows.table in lower case
        std::shared_ptr<quint64> writtenAt; // that table's cell of tableWrittenAt
        bool writesRows = false;            // SqlScan::writesRows
        bool changesCatalogue = false;      // SqlScan::changesCatalogue
        // SQLite: the kept statement that runs the text (runOnSqlite), until
        // the kept statements are dropped (forgetSqliteWrites).
        sqlite3_stmt* sqliteStatement = nullptr;
    };
    WriteScan& writeScan(const QString& sql);
    void forgetSqliteWrites();
    // Marks the write transaction as one that wrote rows, and counts the
    // statement among the writes sent (writesSent).
    void noteWrites(const QString& sql) { noteWrites(writeScan(sql)); }
    void noteWrites(const WriteScan& scan);
    void countWrite(const WriteScan& scan);
    // PostgreSQL: a statement with values run as a kept statement of the
    // session straight through libpq (PostgresCall::Statements); throws
    // DbError as a failed query does.
    PostgresCall::Result runOnServer(const QString& sql, const QVariantList& binds);
    QVariantList firstValues(const QString& sql, const QVariantList& binds, bool wholeRow);
    [[noreturn]] void fail(QSqlQuery&& q);
    [[noreturn]] void fail(const QString& reason, const QString& code);
    // Tells the datasets that joined the level of this depth that it ended.
    void endLevel(int depth, LevelEnd end);
    // A level without a savepoint went back after writing: its datasets
    // wait for the enclosing level to end.
    void owe(int depth);
    // The outermost level ended: the savepoint limit and what it owed go.
    void endTransaction();
    bool isSavepoint(int level) const { return level > 0 && level <= m_savepointLevels; }

    Params m_params;
    QString m_name;
    QSqlDatabase m_db;
    const SqlDialect* m_dialect;
    std::unique_ptr<SqlDialect> m_ownDialect; // a collation of its own
    QString m_shortcoming;
    const MetaCatalog* m_catalog = nullptr;
    // The same few statements are run again and again (a detail list on each
    // move of its master, an import's every row): scanning them is dearer
    // than running them.
    QHash<QString, QString> m_ordered;
    QHash<QString, WriteScan> m_writeScans;
    quint64 m_writesSent = 0, m_anyTableWrittenAt = 0;
    // The write each table was last written by, by the table's name in lower
    // case; the scans of its statements and wroteSince hold its cell.
    mutable QHash<QString, std::shared_ptr<quint64>> m_tableWrittenAt;
    std::shared_ptr<quint64> tableWrittenAt(const QString& lowerName) const;
    int m_depth = 0;
    int m_exactTexts = 0;         // the ExactTexts alive
    int m_catalogueSnapshots = 0; // the CatalogueSnapshots alive
    std::optional<SqlDialect::CatalogueAnswers> m_catalogueAnswers;
    // The savepoint limit of the open transaction, the write and failure
    // counts each level began with, and the level that must roll back (-1: none).
    static constexpr int kEveryLevel = std::numeric_limits<int>::max();
    int m_savepointLevels = kEveryLevel;
    quint64 m_writes = 0, m_failures = 0;
    std::vector<std::pair<quint64, quint64>> m_levelStarts;
    int m_owedLevel = -1;
    quint64 m_generation = 0;
    bool m_lost = false;          // the server ended the session
    QString m_sessionLockTimeout; // PostgreSQL: the session's own lock_timeout
    bool m_wroteRows = false;     // in the open write transaction
    // The outermost commit failed with its outcome unknown; its rollback
    // has not yet told the datasets.
    bool m_commitUnknown = false;
    // PostgreSQL: the server process that listens for commits, and how many it heard.
    int m_listeningBackend = 0;
    quint64 m_commitsHeard = 0;
    // The datasets that joined each open level, outermost first.
    std::vector<QList<QPointer<Dataset>>> m_joined;
    QSqlQuery m_failedQuery;
    // Statements whose results this class reads itself (writes, inserts with
    // their new key), prepared once per text and bound anew on each run.
    std::unordered_map<QString, std::shared_ptr<KeptStatement>> m_prepared;
    // PostgreSQL: the writes and reads with values, sent by libpq with the
    // values bound.
    PostgresCall::Statements m_serverStatements;
    struct SqliteExtras;
    std::unique_ptr<SqliteExtras> m_sqlite;
};

// While it lives, a text written through the connection's datasets that is
// longer than its column is refused (ConversionError naming the value, the
// column and its size) where it would otherwise be cut to the column: an
// import writes what its file holds or nothing. Such scopes nest.
class ExactTexts
{
public:
    explicit ExactTexts(Connection& connection) : m_connection(connection)
    {
        ++m_connection.m_exactTexts;
    }
    ~ExactTexts() { --m_connection.m_exactTexts; }
    ExactTexts(const ExactTexts&) = delete;
    ExactTexts& operator=(const ExactTexts&) = delete;

private:
    Connection& m_connection;
};

// While one lives, the catalogue questions of its connection (tableExists,
// columnExists, varcharSize, columnCollation, indexExists, existingColumns)
// are answered on PostgreSQL from one read of the catalogue, made at the
// first of them: one round trip where a start would ask dozens, several of
// them more than once. What this connection changes (a schema change or
// anything else not known as a read or a write of rows, a setting, a level
// rolled back, a new session) is read anew at the next question; another
// workstation's schema changes are seen once the last snapshot has ended,
// as every question outside one asks the server. SQLite answers from its
// own catalogue in memory each time. Such snapshots nest.
class CatalogueSnapshot
{
public:
    explicit CatalogueSnapshot(Connection& connection) : m_connection(connection)
    {
        ++m_connection.m_catalogueSnapshots;
    }
    ~CatalogueSnapshot()
    {
        if (--m_connection.m_catalogueSnapshots == 0)
            m_connection.m_catalogueAnswers.reset();
    }
    CatalogueSnapshot(const CatalogueSnapshot&) = delete;
    CatalogueSnapshot& operator=(const CatalogueSnapshot&) = delete;

private:
    Connection& m_connection;
};
