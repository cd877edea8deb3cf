#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/DatasetState.h"
#include "platform/db/Field.h"

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;
class DataSource;
struct TableMeta;
struct pg_conn;

// How a dataset reads: a whole table in a named or listed order, a query
// text, or a command that returns no rows.
enum class DatasetKind
{
    Table,
    Query,
    Command
};

// The component a data module declares; some rules depend on it (filters
// reach only the engine kinds).
enum class ComponentKind
{
    EngineTable,
    EngineQuery,
    AdoTable,
    AdoQuery,
    AdoDataset
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches the start of the field's text
};

// A position that GotoBookmark returns to while the row exists; 0 is none.
using Bookmark = quint64;

// A client-side static snapshot of a table or query with the behaviour data
// modules expect of a Delphi dataset: navigation, states, implicit post on
// move, events in Delphi order (an exception in a Before... handler aborts
// the operation and leaves the state as it was), master-detail, parameters,
// filter, locate, bookmarks and writes through bound parameters to a declared
// update table and key. All rows are read on Open and kept until Refresh.
// Post and Delete run their Before... handler and the write in one
// transaction: a number allocated in BeforePost goes in with the row, and a
// failure leaves nothing of either behind. AfterWrite runs in the same
// transaction after the row is written (a new identity key already read
// back) or deleted, so rows it writes commit or roll back with it. Rows
// read, posted, deleted or taken in inside a caller's transaction follow it:
// when its level rolls back they are read again (the server out of reach,
// they are let go and read at the next use), a record begun inside it is
// dropped, and a record begun before it (a form's) is pending again with
// what it held when the level first changed it; when the outermost level's
// commit has an unknown outcome, that record is given up instead.
class Dataset : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(ComponentKind component, QObject* parent = nullptr);
    ~Dataset() override;

    // --- source ---
    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }
    ComponentKind componentKind() const { return m_component; }
    DatasetKind kind() const { return m_kind; }
    void setKind(DatasetKind kind) { m_kind = kind; }
    // A table dataset ("dbo." is dropped); also its update table and key.
    void setTableName(const QString& table);
    const QString& TableName() const { return m_tableName; }
    // A query text with optional ":Name" parameters; makes a table dataset a query.
    void setCommandText(const QString& text);
    const QString& CommandText() const { return m_commandText; }
    // A condition on the query's rows (alias "r") that every read applies,
    // whatever the command text: "SELECT * FROM (<text>) r WHERE <condition>" on
    // open, refresh and master or parameter re-reads. The text must then be one
    // self-contained statement (DbError otherwise); CommandText() stays as set.
    // An empty condition lifts it.
    void setRowRestriction(const QString& condition);
    const QString& RowRestriction() const { return m_rowRestriction; }
    // Where inserts, updates and deletes go, and the key (";"-separated) that finds the row.
    void setUpdateTable(const QString& table, const QString& keyFields = {});
    const QString& UpdateTable() const { return m_updateTable; }
    QStringList KeyFields() const;
    // Order of a table dataset: a named index of the table's metadata, or a
    // ";"-separated field list. Changing either while open re-reads and keeps the row.
    void setIndexName(const QString& name);
    const QString& IndexName() const { return m_indexName; }
    void setIndexFieldNames(const QString& fields);
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    // Refuses Insert, Edit and Delete; set before open.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool ReadOnly() const { return m_readOnly; }

    // --- parameters (":Name" in the query text) ---
    QStringList ParamNames() const;
    QVariant ParamValue(const QString& name) const;
    void setParamValue(const QString& name, const QVariant& value);

    // --- master-detail ---
    // A table dataset shows only rows whose detailFields equal the master's masterFields
    // (";"-separated, detailFields default to the same names), read again on every master
    // scroll, refresh and post; new rows take them from the master. Queries follow a master
    // through setDataSource instead.
    void setMasterSource(DataSource* master, const QString& masterFields,
                         const QString& detailFields = {});
    DataSource* MasterSource() const { return m_masterSource; }
    const QString& MasterFields() const { return m_masterFields; }
    // Fills the parameters from the master's same-named fields and re-opens on every scroll.
    void setDataSource(DataSource* master);
    DataSource* ParamSource() const { return m_paramSource; }
    // Says that every row the query gives is a row of its update table
    // naming the master's key in that parameter, as a table detail's rows
    // name it in their link field: a master row the database has just given
    // its key then has none to read, as a table detail has none.
    void setRowsNameMasterKeyIn(const QString& param);

    // --- filter ---
    // A filter expression over the fields ("Area > 1000", "ID_TypeOrder = Null Or
    // ID_TypeOrder = 0", "Name = 'x*'"); a text that does not parse raises ScriptError.
    void setFilter(const QString& text);
    const QString& Filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool caseInsensitive);

    // --- fields ---
    // Declares a calculated field, filled for every row by OnCalcFields.
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    // Fixes a field's size and display width before open (the database's length otherwise).
    void setFieldSize(const QString& name, int size);
    // Gives a field its display format, kept over every later open.
    void setFieldDisplayFormat(const QString& name, const QString& format);
    int FieldCount() const { return int(m_fieldOrder.size()); }
    Field& Fields(int index) const
    {
        if (index < 0 || index >= FieldCount())
            throwFieldIndex(index);
        return *m_fieldOrder[size_t(index)];
    }
    Field* FindField(const QString& name) const;
    Field& FieldByName(const QString& name) const; // throws DbError when missing
    QStringList FieldNames() const;

    // --- life cycle ---
    void Open();
    void Close();
    bool Active() const { return m_state != DatasetState::Inactive; }
    void setActive(bool active) { active ? Open() : Close(); }
    // Opens a list that was open before and was closed to be read anew:
    // when the read fails (the server away), it is not left closed but open
    // with no row, and reads at its next use; the failure still goes to the
    // caller. A list never opened is left closed, as Open leaves it.
    void OpenOrOweRead();
    DatasetState State() const { return m_state; }
    // Re-reads the rows and stays on the same row (by key); posts a pending row first.
    void Refresh();
    // Posts a pending row, then closes and opens again (the open events run).
    void Requery();
    // Has OnCalcFields run again over the rows held, each row at its next
    // read, without reading them again (a lookup source opened later, say);
    // posts a pending row first and stays on the same row.
    void RecalculateFields();
    // Runs the command text with its parameters; returns the rows affected.
    int ExecSQL();

    // --- navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int RecNo() const; // 1-based; 0 when empty
    void setRecNo(int recNo);
    int RecordCount() const; // rows seen through the filter; a pending insert is not counted
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to the first row whose fields (";"-separated) equal the values (one value,
    // or a QVariantList for several fields). Posts a pending row first.
    bool Locate(const QString& fields, const QVariant& values, LocateOptions options = {});
    // The value of resultField in the first row matching, without moving; Null when none.
    QVariant Lookup(const QString& fields, const QVariant& values, const QString& resultField,
                    LocateOptions options = {}) const;
    // Reads a field's value in the row being keyed: as stored, a date-time as
    // its wall-clock time.
    using FieldReader = std::function<QVariant(const QString& field)>;
    using SortKey = std::function<QVariant(const FieldReader& field)>;
    // One key of an order held in memory and its direction; an empty value
    // goes first in an ascending term and last in a descending one, unless
    // nullsFirst says otherwise.
    struct SortTerm
    {
        SortKey key;
        bool descending = false;
        std::optional<bool> nullsFirst;
    };
    // Orders the rows held by the terms as the engines' ORDER BY orders them
    // (SqlOrder); rows of equal keys keep their order. Reads nothing again,
    // so the snapshot holds the same rows; posts a pending row first and
    // stays on the same row. The keys are computed for many rows at once on
    // several threads, so they may only read the row's fields.
    void sortRows(const QList<SortTerm>& terms);
    void sortRows(const SortKey& key); // one ascending term
    // Opens as Open does, but when the command text ends with the order
    // clause, reads without it and sorts the rows in memory by the keys, one
    // for each term of the clause, which must order as the term's expression
    // does; the clause gives each term's direction and Nulls. A clause the
    // keys cannot express (another number of terms, a collation other than
    // the Ukrainian one) is refused with DbError before anything is read: an
    // engine sorting wide rows through a collation is far slower. The text
    // stays whole, so a later read gives the same rows in the same order.
    void OpenSortedInMemory(const QString& orderClause, const QList<SortKey>& keys);
    void OpenSortedInMemory(const QString& orderClause, const SortKey& key);
    // Drops the rows held that fail a test, as a read with that condition
    // added would leave them out; reads nothing again, keeps the order and
    // the row when it stays. Posts a pending row first.
    using RowTest = std::function<bool(const FieldReader& field)>;
    void keepRows(const RowTest& test);
    // Notes the connection's change stamp before each read (one more round
    // trip per read on PostgreSQL, so off unless asked for), and tells later
    // whether the rows held are still what a read would give: true only when
    // the database shows no commit since they were read. Rows sorted or
    // thinned in memory are fresh only while this holds.
    void setTracksChanges(bool on) { m_tracksChanges = on; }
    bool RowsCurrent() const;
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    void GotoBookmark(Bookmark bookmark);

    // --- editing ---
    void Append();
    void Insert();
    void Edit();
    // A post that fails leaves the record pending as it was, unless the
    // server may have saved it (DbError::Cause::OutcomeUnknown): then the
    // record is given up, not left to be saved a second time.
    void Post();
    // Writes one new row of the table with these field values, as the post
    // of an appended record holding them would, in the caller's transaction;
    // the row is not held and no record event runs. For rows written by the
    // thousand that no view shows meanwhile: the caller reads the dataset
    // again after them.
    void InsertNotHeld(const QList<QPair<QString, QVariant>>& values);
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    // How many records this dataset has given up because the commit that
    // would have saved them had an unknown outcome (a post of its own, or the
    // work whose transaction took the record in). It only grows: a form
    // compares it with what it was when the form opened to learn that the
    // record it edits is no longer its own.
    quint64 recordsGivenUp() const;
    // Another cursor or statement wrote these values (by field name) into the
    // row with this key: the copy held here takes them, without moving,
    // posting or cancelling anything. When that row is being edited, the
    // edit's original takes them all and the edit the ones it has not
    // changed, so a cancel shows them and a post writes no old value back.
    // False when the row is not among the rows seen.
    bool takeWrittenValues(const QVariantList& key, const QVariantMap& values);

    // Posts a pending row (or drops it when untouched), as a move does.
    void CheckBrowseMode();

    // --- views ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Row-wise access for models: rows 0..RecordCount()-1 in the visible order.
    QVariant valueAt(int row, int fieldIndex) const;
    int currentRow() const { return m_cursor; }
    // Where the row being inserted shows among the visible rows; -1 when none.
    int pendingInsertRow() const;

    // --- events, called in Delphi order ---
    Handler BeforeOpen, AfterOpen;
    Handler BeforeInsert, OnNewRecord, AfterInsert;
    Handler BeforeEdit;
    Handler BeforePost, AfterPost;
    Handler BeforeDelete, AfterDelete;
    // Inside the write's transaction, before commit: in insert or edit state
    // for a post, in browse state on the deleted row for a delete. An
    // exception rolls the row back and leaves the state as it was.
    Handler AfterWrite;
    Handler AfterCancel, AfterScroll, AfterRefresh;
    Handler OnCalcFields;

    // The stored column of a field in a row (for resolvers of filter expressions).
    int storedColumn(const Field& field) const;

private:
    friend class Field;
    friend class DataSource;
    friend class Connection;
    struct Row
    {
        QByteArrayView packed; // the stored values (PackedRow), kept in the dataset's arena
        // The calculated ones, worked out when first read (none until then):
        // a list of many rows is read without running OnCalcFields for rows
        // nobody looks at, and a row not yet calculated takes one pointer.
        mutable std::unique_ptr<QVariantList> calc;
        Bookmark id = 0;
    };
    struct Impl;
    struct ResultColumn;
    struct LocateValue;
    struct LocateIndex;
    struct LookupPlan
    {
        QList<Field*> fields;
        QString exactIndex, foldedIndex;
    };
    const LookupPlan& lookupPlan(const QString& fieldNames) const;

    // reading
    void readRows();
    bool linksNoRow() const;
    bool linksNewMasterRow() const;
    struct BindingSignature
    {
        struct Column
        {
            QString name, declaredType;
            int valueType, postgresType, postgresLength, driverType;
            bool operator==(const Column&) const = default;
        };
        int kind = -1;
        QString table, command, updateTable;
        qsizetype updateColumns = 0;
        const void* catalog = nullptr;
        size_t fields = 0;
        std::vector<Column> columns;
        bool operator==(const BindingSignature&) const = default;
    };
    BindingSignature bindingSignature(const QList<ResultColumn>& columns) const;
    // With `mayCalculate` false a calculated field of a row not yet
    // calculated throws NotCalculated instead: other threads read that way.
    FieldReader fieldReader(const Row& row, bool mayCalculate = true) const;
    struct NotCalculated
    {
    };
    void ensureCalculated(const Row& row) const;
    std::vector<int> sortedOrder(const QList<SortTerm>& terms) const;
    void rowsRearranged(Bookmark kept, int oldPosition);
    QString selectSql(QVariantList& binds) const;
    QString restrictableText() const;
    QString orderByClause() const;
    QString effectiveUpdateTable() const;
    const TableMeta* tableMeta(const QString& table) const;
    QList<const TableMeta*> metaSources() const;
    void readSqliteRows(const QString& sql, const QVariantList& binds);
    void readPostgresRows(pg_conn* connection, const QString& sql, const QVariantList& binds);
    void readDriverRows(const QString& sql, const QVariantList& binds);
    void bindFields(const QList<ResultColumn>& columns);
    QString spellingInText(const QString& name) const;
    void loadUpdateColumns(const TableMeta* updateMeta);
    void calculate(Row& row);
    void calculateBuffer();
    // The edit buffer's calculated fields are worked out again when read
    // after a field changed, not at every change: a record filled field by
    // field would run the calculation once per field.
    void calculateBufferWhenStale() const;
    void runCalc(Row* row, QVariantList* buffer);
    QVariant cell(const Row& row, int column) const;
    QVariant fieldValueIn(const Row& row, const Field& field) const;
    Row packBuffer(Bookmark id) const;
    void rebuildView();
    void invalidateIndexes();
    void updateIndexes(int rowIndex, const Row* before, const Row* after);
    bool filtering() const;
    void parseFilter();
    bool passesFilter(const Row& row) const;
    void applyFilterChange();
    void reloadKeepingRow();
    void placeCursor(int position, int oldPosition);
    // moving and finding
    void moveTo(int viewIndex, bool bof, bool eof, bool dataChanged = false);
    const Row* currentRowData() const
    {
        if (m_cursor < 0 || m_cursor >= int(m_view.size()))
            return nullptr;
        return &m_rows[size_t(m_view[size_t(m_cursor)])];
    }
    LocateValue locateValue(const Field& field, const Row& row, bool caseInsensitive) const;
    LocateValue rowKey(const QList<Field*>& fields, const Row& row, bool caseInsensitive) const;
    int findRow(const QString& fieldNames, const QVariant& values, LocateOptions options) const;
    int findRow(const QList<Field*>& fields, const QVariantList& wanted, bool caseInsensitive,
                const QString& indexName) const;
    int scanRows(const QList<Field*>& fields, const QList<LocateValue>& wanted,
                 bool caseInsensitive) const;
    int firstVisible(const LocateIndex& index, const LocateValue& key) const;
    int scanPartial(const QList<Field*>& fields, const QVariantList& wanted,
                    bool caseInsensitive) const;
    int positionOf(Bookmark bookmark) const;
    QVariantList keyValues(const Row& row) const;
    QVariantList bufferKeyValues(const QVariantList& values) const;
    int findByKey(const QVariantList& key) const;
    // editing
    void startInsert(bool append);
    void fillLinkFields();
    void discardBuffer();
    // Inline for the usual read, a held row under the cursor: a report reads
    // every field of many rows.
    QVariant fieldValue(const Field& field) const
    {
        if (m_state == DatasetState::Browse && field.m_column >= 0) [[likely]] {
            const Row* row = currentRowData();
            return row ? fieldValueIn(*row, field) : QVariant();
        }
        return fieldValueOutsideBrowse(field);
    }
    QVariant fieldValueOutsideBrowse(const Field& field) const;
    [[noreturn]] void throwFieldIndex(int index) const;
    QVariant oldFieldValue(const Field& field) const;
    void setFieldValue(Field& field, const QVariant& value);
    bool isUpdatable(const Field& field) const;
    QString writeTable() const;
    QString keyCondition(QVariantList& binds, const QVariantList& key) const;
    void writeInsert();
    // Inserts the record `buffer` holds; the key the table gave, when it
    // gives one and the buffer holds none.
    std::optional<QVariant> insertRecord(const QVariantList& buffer);
    QString insertText(const QByteArray& named);
    void noteRowAdded(int position);
    // A failed post leaves the record as the user left it.
    void keepUnposted(const QVariantList& unposted, bool wasModified);
    void writeUpdate();
    void writeDelete(const Row& row);
    void checkRequired() const;
    void checkWritable() const;
    void checkActive() const;
    void setState(DatasetState state);
    // transaction levels
    struct PendingRecord;
    // Rows read, written or taken in while a transaction is open: the level
    // they came in at is noted, and the dataset joins it.
    void tookRowsInLevel();
    // Before a pending record begun outside the innermost open level changes
    // inside it: the record as it stood is kept for that level's rollback.
    void keepRecordForLevel();
    PendingRecord pendingRecord() const;
    void beginPending();
    void dropRecordBegunIn(int depth) noexcept;
    void reinstate(const PendingRecord& record);
    // A level of the connection ended (depth 1 the outermost). On a rollback
    // a pending record begun inside it is cancelled, the rows are read again
    // when rows came in at it, and a pending record begun before it returns
    // to what it held when the level first changed it (a record posted in
    // the level is pending again), unless the level's outcome is unknown:
    // such a record is given up then, not laid back to be saved a second
    // time. Never throws: it may run while an exception unwinds.
    void levelEnded(int depth, LevelEnd end) noexcept;
    void rollBackLevel(int depth, LevelEnd end);
    // A read that was to replace the rows held (after a rollback, for a
    // master's other row) failed: rows the server may not have are not
    // kept. The dataset stays open, holds no row and reads them at its next
    // use (readOwed); a list left closed, or holding a rolled-back level's
    // rows, would be met by the next work as if the server held them.
    void readRowsOrOwe();
    void holdNoRowsOwingRead();
    void readOwed();
    // links
    void notify(int event, Field* field = nullptr);
    // Whether a detail follows this field of the record (a master field of its link).
    bool detailsFollow(const Field& field) const;
    // A source of this dataset gained or lost a detail, or the dataset a
    // source: the fields the details follow are gathered anew when next asked.
    void linksChanged();
    void masterChanged(int event, Field* field);
    void masterSourceGone(DataSource* source);
    QVariantList masterLinkValues() const;
    static QVariant masterLinkValue(const Dataset* master, const QString& name);
    bool masterLinkAsRead() const;
    void fillParamsFromMaster();
    // Whether the parameters hold the master's values of the fields they name.
    bool paramsFollowMaster(const Dataset& master) const;
    void fire(const Handler& handler);

    ComponentKind m_component;
    DatasetKind m_kind;
    Connection* m_connection = nullptr;
    QString m_tableName, m_commandText, m_updateTable, m_indexName, m_indexFieldNames;
    QString m_rowRestriction;
    QStringList m_keyFields;
    bool m_readOnly = false;
    bool m_tracksChanges = false;
    bool m_notifyingPost = false;      // telling its sources that its row was written
    QHash<QString, QVariant> m_params; // by lower-case name
    QPointer<DataSource> m_masterSource, m_paramSource;
    QString m_masterFields;
    QStringList m_masterFieldList, m_detailFieldList;
    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;

    std::vector<std::unique_ptr<Field>> m_fields; // every field ever bound, by creation
    std::vector<Field*> m_fieldOrder;             // the open result's fields, then calculated
    QHash<QString, int> m_fixedSizes;
    QHash<QString, QString> m_displayFormats;
    int m_storedColumns = 0;

    std::vector<Row> m_rows;
    std::vector<int> m_view; // visible rows, as indexes into m_rows
    int m_cursor = -1;       // index into m_view
    bool m_bof = true, m_eof = true;
    DatasetState m_state = DatasetState::Inactive;
    QVariantList m_buffer;   // the record being inserted or edited: stored, then calculated
    QVariantList m_original; // the row as it was before the edit
    Bookmark m_originalId = 0;
    int m_insertAt = -1; // view position of the pending insert
    bool m_modified = false;
    bool m_bufferCalcStale = false; // a stored field of m_buffer changed since its calculation
    Row* m_calcRow = nullptr;       // the row OnCalcFields works on, or
    QVariantList* m_calcBuffer = nullptr; // the edit buffer it works on
    Bookmark m_nextId = 1;
    int m_disableCount = 0;
    bool m_pendingNotify = false;
    QList<QPointer<DataSource>> m_sources;
    std::unique_ptr<Impl> m_impl;
};
