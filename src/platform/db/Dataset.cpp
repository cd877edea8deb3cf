#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/PackedRow.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Transaction.h"
#include "platform/script/Expression.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

enum Event
{
    ActiveEvent,
    StateEvent,
    DataEvent,
    RecordEvent,
    ScrollEvent
};

QStringList splitNames(const QString& names)
{
    QStringList list;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            list.append(name.trimmed());
    return list;
}

FieldType typeOfColumn(const ColumnMeta& column)
{
    switch (column.type) {
    case ColumnType::Integer:
        return column.key == KeyKind::Identity ? FieldType::AutoInc : FieldType::Integer;
    case ColumnType::Bit:
        return FieldType::Boolean;
    case ColumnType::Varchar:
        return FieldType::String;
    case ColumnType::Float:
        return FieldType::Float;
    case ColumnType::DateTime:
        return FieldType::DateTime;
    case ColumnType::Memo:
        return FieldType::Memo;
    }
    return FieldType::Unknown;
}

// SQLite's declared column type ("varchar(50)", "timestamp", ...).
FieldType typeOfDeclared(const QString& declared, int& size)
{
    const QString type = declared.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch match = sized.match(type);
    if (match.hasMatch())
        size = match.captured(1).toInt();
    if (type.startsWith(u"varchar") || type.startsWith(u"char") || type.startsWith(u"nvarchar"))
        return FieldType::String;
    if (type == u"text")
        return FieldType::Memo;
    if (type == u"smallint" || type == u"bit" || type == u"boolean")
        return FieldType::Boolean;
    if (type == u"bigint")
        return FieldType::LargeInt;
    if (type.startsWith(u"int"))
        return FieldType::Integer;
    if (type.startsWith(u"double") || type == u"float" || type == u"real" ||
        type.startsWith(u"numeric") || type.startsWith(u"decimal"))
        return FieldType::Float;
    if (type.startsWith(u"timestamp") || type.startsWith(u"date"))
        return FieldType::DateTime;
    return FieldType::Unknown;
}

// PostgreSQL type oids the schema uses, then the driver's value type.
FieldType typeOfDriverField(const QSqlField& field, Engine engine, int& size)
{
    if (engine == Engine::PostgreSQL) {
        switch (field.typeID()) {
        case 16: // bool
        case 21: // int2: bit columns
            return FieldType::Boolean;
        case 23:
            return FieldType::Integer;
        case 20:
            return FieldType::LargeInt;
        case 700:
        case 701:
        case 1700:
            return FieldType::Float;
        case 1042:
        case 1043:
            size = qMax(0, field.length());
            return FieldType::String;
        case 25:
            return FieldType::Memo;
        case 1082:
        case 1114:
        case 1184:
            return FieldType::DateTime;
        default:
            break;
        }
    }
    switch (field.metaType().id()) {
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::LongLong:
        return engine == Engine::SQLite ? FieldType::Integer : FieldType::LargeInt;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

bool sameValue(const Field& field, const QVariant& a, const QVariant& b)
{
    const QVariant left = field.fromStored(a), right = field.fromStored(b);
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left == right;
}

} // namespace

struct Dataset::Impl
{
    script::Expression filter;
    QList<QPair<QString, int>> filterColumns; // identifier -> stored column
    // Locate indexes: "fields|case" -> one normalised key per field -> first view position.
    QHash<QString, QHash<QStringList, int>> locateIndexes;
    QSet<QString> updateColumns; // lower-case columns of the update table
    QString identityColumn;
    QVariantList lastLinkValues;
    std::unique_ptr<RowArena> arena; // where the snapshot's packed rows live
};

namespace {

// Drops the date-order statements a text may begin with (the engines read ISO
// dates) and the semicolons that may end it.
QString singleStatement(QString text)
{
    static const QRegularExpression dateOrder(
        QStringLiteral("^\\s*SET\\s+DATEFORMAT\\s+\\w+\\s*;?"),
        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch m = dateOrder.match(text); m.hasMatch(); m = dateOrder.match(text))
        text.remove(0, m.capturedLength());
    text = text.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return text;
}

// The end of a quoted name or text starting at `open`; -1 when it never closes.
qsizetype closingQuote(const QString& text, qsizetype open)
{
    const QChar quote = text[open];
    for (qsizetype end = open + 1; end < text.size(); ++end) {
        if (text[end] != quote)
            continue;
        if (end + 1 < text.size() && text[end + 1] == quote)
            ++end; // a doubled quote stands for itself
        else
            return end;
    }
    return -1;
}

// The text with its quoted texts and names and its comments blanked out, at
// the same positions, so that keywords and parentheses can be looked for in
// it; `closed` tells whether every quote and block comment also ends.
QString codeOnly(const QString& text, bool* closed = nullptr)
{
    QString code = text;
    bool complete = true;
    const auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < code.size(); ++i)
            code[i] = u' ';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        qsizetype end = -1;
        if (c == u'\'' || c == u'"') {
            end = closingQuote(text, i);
            complete = complete && end >= 0;
            end = end < 0 ? text.size() : end + 1;
        } else if (c == u'-' && next == u'-') {
            end = text.indexOf(u'\n', i);
            end = end < 0 ? text.size() : end;
        } else if (c == u'/' && next == u'*') {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            complete = complete && end >= 0;
            end = end < 0 ? text.size() : end + 2;
        }
        if (end > i) {
            blank(i, end);
            i = end - 1;
        }
    }
    if (closed)
        *closed = complete;
    return code;
}

// Whether every quote, comment and parenthesis the text opens also closes in
// it, no parenthesis closes one it did not open and no ";" starts another
// statement: only such a text stays inside the sub-select it is put in.
bool isSelfContained(const QString& text)
{
    bool closed = false;
    const QString code = codeOnly(text, &closed);
    if (!closed)
        return false;
    int depth = 0;
    for (const QChar c : code) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        } else if (c == u';') {
            return false;
        }
    }
    return depth == 0;
}

// The parenthesis depth at every position of a text freed of quotes and comments.
QList<int> depths(const QString& code)
{
    QList<int> depth(code.size());
    int level = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == u')')
            --level;
        depth[i] = level;
        if (code[i] == u'(')
            ++level;
    }
    return depth;
}

// A statement split at its own ORDER BY (the last one outside parentheses):
// the terms, and the statement without the clause when nothing follows the
// terms (a LIMIT after them needs the clause where it stands).
struct OrderSplit
{
    QString body;
    QString terms;
};

OrderSplit splitOrder(const QString& statement)
{
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype clause = -1, termsAt = -1;
    for (auto it = orderBy.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (depth[m.capturedStart()] == 0) {
            clause = m.capturedStart();
            termsAt = m.capturedEnd();
        }
    }
    if (clause < 0)
        return {statement, {}};
    static const QRegularExpression tail(QStringLiteral("\\b(LIMIT|OFFSET|FETCH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = tail.globalMatch(code, termsAt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (depth[m.capturedStart()] == 0)
            return {statement, statement.mid(termsAt, m.capturedStart() - termsAt)};
    }
    return {statement.left(clause), statement.mid(termsAt)};
}

// Order terms as the query around a sub-select reads them: the sub-select's
// columns keep their names, not the table names or aliases that qualified them.
QString unqualified(const QString& terms)
{
    static const QRegularExpression qualifier(
        QStringLiteral("(?<![\\w.])(?:[A-Za-z_]\\w*\\s*\\.\\s*)+(?=[A-Za-z_\"])"));
    const QString code = codeOnly(terms);
    QString out = terms;
    QList<QRegularExpressionMatch> found;
    for (auto it = qualifier.globalMatch(code); it.hasNext();)
        found.prepend(it.next());
    for (const QRegularExpressionMatch& m : std::as_const(found))
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

// Field values of one row for a filter expression.
class RowResolver : public script::Resolver
{
public:
    using Getter = std::function<QVariant(int column)>;
    RowResolver(const Dataset& dataset, Getter getter)
        : m_dataset(dataset), m_getter(std::move(getter))
    {}
    bool identifier(const QString& name, QVariant& value) const override
    {
        const Field* field = m_dataset.FindField(name);
        if (!field || field->Index() < 0)
            return false;
        value = field->fromStored(m_getter(m_dataset.storedColumn(*field)));
        return true;
    }

private:
    const Dataset& m_dataset;
    Getter m_getter;
};

// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as a day and a time.
bool parseIsoText(const char* text, int bytes, qint64& julianDay, int& msecs)
{
    if ((bytes != 10 && bytes != 19) || text[4] != '-' || text[7] != '-')
        return false;
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    QTime time(0, 0);
    if (bytes == 19) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
            return false;
        time = QTime(number(11, 2), number(14, 2), number(17, 2));
    }
    if (!date.isValid() || !time.isValid())
        return false;
    julianDay = date.toJulianDay();
    msecs = time.msecsSinceStartOfDay();
    return true;
}

// A SQLite statement finalised however the read ends.
struct StatementGuard
{
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

} // namespace

Dataset::Dataset(ComponentKind component, QObject* parent)
    : QObject(parent), m_component(component),
      m_kind(component == ComponentKind::EngineTable || component == ComponentKind::AdoTable
                 ? DatasetKind::Table
                 : DatasetKind::Query),
      m_impl(std::make_unique<Impl>())
{}

Dataset::~Dataset()
{
    if (m_masterSource)
        m_masterSource->removeDetail(this);
    if (m_paramSource)
        m_paramSource->removeDetail(this);
}

// --- source -----------------------------------------------------------------

void Dataset::setConnection(Connection* connection)
{
    m_connection = connection;
}

void Dataset::setTableName(const QString& table)
{
    m_tableName = SqlDialect::plainTableName(table);
    m_kind = DatasetKind::Table;
}

void Dataset::setCommandText(const QString& text)
{
    m_commandText = text;
    if (m_kind == DatasetKind::Table)
        m_kind = DatasetKind::Query;
}

void Dataset::setRowRestriction(const QString& condition)
{
    m_rowRestriction = condition.trimmed();
}

void Dataset::setUpdateTable(const QString& table, const QString& keyFields)
{
    m_updateTable = SqlDialect::plainTableName(table);
    m_keyFields = splitNames(keyFields);
}

QString Dataset::effectiveUpdateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return m_kind == DatasetKind::Table ? m_tableName : QString();
}

QStringList Dataset::KeyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    const TableMeta* meta = tableMeta(effectiveUpdateTable());
    return meta ? meta->keyColumns() : QStringList();
}

void Dataset::setIndexName(const QString& name)
{
    m_indexName = name;
    m_indexFieldNames.clear();
    if (Active() && m_kind == DatasetKind::Table)
        reloadKeepingRow();
}

void Dataset::setIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (Active() && m_kind == DatasetKind::Table)
        reloadKeepingRow();
}

// --- parameters ---------------------------------------------------------------

QStringList Dataset::ParamNames() const
{
    QStringList names;
    SqlDialect::positionalParams(m_commandText, names);
    names.removeDuplicates();
    return names;
}

QVariant Dataset::ParamValue(const QString& name) const
{
    return m_params.value(name.toLower());
}

void Dataset::setParamValue(const QString& name, const QVariant& value)
{
    m_params.insert(name.toLower(), value);
}

// --- master-detail ------------------------------------------------------------

void Dataset::setMasterSource(DataSource* master, const QString& masterFields,
                              const QString& detailFields)
{
    const QStringList masterList = splitNames(masterFields);
    const QStringList detailList = detailFields.isEmpty() ? masterList : splitNames(detailFields);
    if (detailList.size() != masterList.size())
        throw DbError(QStringLiteral("Кількість полів зв'язку головного й підлеглого наборів "
                                     "даних різна."));
    if (m_masterSource)
        m_masterSource->removeDetail(this);
    m_masterSource = master;
    m_masterFields = masterFields;
    m_masterFieldList = masterList;
    m_detailFieldList = detailList;
    if (m_masterSource)
        m_masterSource->addDetail(this);
}

void Dataset::setDataSource(DataSource* master)
{
    if (m_paramSource)
        m_paramSource->removeDetail(this);
    m_paramSource = master;
    if (m_paramSource)
        m_paramSource->addDetail(this);
}

void Dataset::masterSourceGone(DataSource* source)
{
    if (m_masterSource == source)
        m_masterSource = nullptr;
    if (m_paramSource == source)
        m_paramSource = nullptr;
}

QVariantList Dataset::masterLinkValues() const
{
    QVariantList values;
    Dataset* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (const QString& name : m_masterFieldList) {
        const Field* field = master && master->Active() ? master->FindField(name) : nullptr;
        values.append(field && field->Index() >= 0 ? field->Value() : QVariant());
    }
    return values;
}

void Dataset::fillParamsFromMaster()
{
    Dataset* master = m_paramSource ? m_paramSource->dataSet() : nullptr;
    if (!master || !master->Active())
        return;
    for (const QString& name : ParamNames())
        if (const Field* field = master->FindField(name); field && field->Index() >= 0)
            setParamValue(name, field->Value());
}

void Dataset::masterChanged(int event, Field* field)
{
    if (!Active())
        return;
    if (event == RecordEvent && field) {
        const bool isLink = m_masterFieldList.contains(field->FieldName(), Qt::CaseInsensitive);
        if (!isLink)
            return;
    }
    if (m_paramSource) {
        Dataset* master = m_paramSource->dataSet();
        if (!master || !master->Active() || event == RecordEvent || event == StateEvent)
            return;
        Close();
        fillParamsFromMaster();
        Open();
        return;
    }
    if (!m_masterSource)
        return;
    const QVariantList link = masterLinkValues();
    if ((event == StateEvent || event == RecordEvent) && link == m_impl->lastLinkValues)
        return;
    CheckBrowseMode();
    readRows();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty(), true);
}

// --- filter -------------------------------------------------------------------

void Dataset::setFilter(const QString& text)
{
    m_filterText = text;
    applyFilterChange();
}

void Dataset::setFiltered(bool filtered)
{
    m_filtered = filtered;
    applyFilterChange();
}

void Dataset::setFilterCaseInsensitive(bool caseInsensitive)
{
    m_filterCaseInsensitive = caseInsensitive;
    applyFilterChange();
}

bool Dataset::filtering() const
{
    return m_filtered && !m_impl->filter.isEmpty();
}

void Dataset::parseFilter()
{
    m_impl->filter = script::Expression();
    if (!m_filtered || m_filterText.trimmed().isEmpty())
        return;
    script::ParseOptions options;
    options.filterSyntax = true;
    options.caseInsensitive = m_filterCaseInsensitive;
    m_impl->filter = script::Expression::parse(m_filterText, options);
}

void Dataset::applyFilterChange()
{
    if (!Active()) {
        m_impl->filter = script::Expression();
        return;
    }
    CheckBrowseMode();
    parseFilter();
    rebuildView();
    notify(DataEvent);
    First();
}

bool Dataset::passesFilter(const Row& row) const
{
    const RowResolver resolver(*this, [this, &row](int column) { return cell(row, column); });
    const QVariant result = m_impl->filter.evaluate(resolver);
    return !result.isNull() && result.toBool();
}

// --- fields -------------------------------------------------------------------

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    if (Active())
        throw DbError(QStringLiteral("Обчислюване поле додається лише до закритого набору даних."));
    auto field = std::unique_ptr<Field>(new Field(this, name, type));
    field->m_calculated = true;
    field->m_size = size;
    Field& added = *field;
    m_fields.push_back(std::move(field));
    return added;
}

void Dataset::setFieldSize(const QString& name, int size)
{
    m_fixedSizes.insert(name.toLower(), size);
    if (Field* field = FindField(name)) {
        field->m_size = size;
        field->m_displayWidth = size;
    }
}

Field& Dataset::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("Номер поля %1 поза межами.").arg(index));
    return *m_fieldOrder[size_t(index)];
}

Field* Dataset::FindField(const QString& name) const
{
    return m_fieldByName.value(name.toLower(), nullptr);
}

Field& Dataset::FieldByName(const QString& name) const
{
    Field* field = FindField(name);
    if (!field)
        throw DbError(QStringLiteral("Поле '%1' не знайдено.").arg(name));
    return *field;
}

QStringList Dataset::FieldNames() const
{
    QStringList names;
    for (const Field* field : m_fieldOrder)
        names.append(field->FieldName());
    return names;
}

int Dataset::storedColumn(const Field& field) const
{
    return field.m_column;
}

const TableMeta* Dataset::tableMeta(const QString& table) const
{
    const MetaCatalog* catalog = m_connection ? m_connection->catalog() : nullptr;
    return catalog && !table.isEmpty() ? catalog->table(table) : nullptr;
}

QList<const TableMeta*> Dataset::metaSources() const
{
    QList<const TableMeta*> metas;
    const auto add = [&metas](const TableMeta* meta) {
        if (meta && !metas.contains(meta))
            metas.append(meta);
    };
    add(tableMeta(effectiveUpdateTable()));
    add(tableMeta(m_tableName));
    if (m_kind != DatasetKind::Table && m_connection && m_connection->catalog()) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        for (const QRegularExpressionMatch& match : word.globalMatch(m_commandText))
            add(m_connection->catalog()->table(match.captured()));
    }
    return metas;
}

struct Dataset::ResultColumn
{
    QString name;
    QString declaredType; // SQLite's declared type, or empty
    QSqlField driverField;
    FieldType valueType = FieldType::Unknown; // from the first row, for expressions
};

void Dataset::bindFields(const QList<ResultColumn>& columns)
{
    const QList<const TableMeta*> metas = metaSources();
    const TableMeta* updateMeta = tableMeta(effectiveUpdateTable());
    loadUpdateColumns(updateMeta);

    // Reuse the field objects of an earlier open by name, in order, so that
    // pointers callers keep stay valid.
    QHash<QString, QList<Field*>> unused;
    std::vector<Field*> calculated;
    for (const auto& field : m_fields) {
        field->m_index = field->m_column = -1;
        if (field->m_calculated)
            calculated.push_back(field.get());
        else
            unused[field->m_name.toLower()].append(field.get());
    }
    m_fieldOrder.clear();
    m_fieldByName.clear();
    m_storedColumns = int(columns.size());
    for (int i = 0; i < m_storedColumns; ++i) {
        const ResultColumn& result = columns[i];
        QString name = result.name;
        const ColumnMeta* column = nullptr;
        bool fromUpdateTable = false;
        for (const TableMeta* meta : metas)
            if ((column = meta->column(name))) {
                fromUpdateTable = meta == updateMeta || meta == tableMeta(m_tableName);
                break;
            }
        int size = 0;
        FieldType type;
        if (column) {
            name = column->name;
            type = typeOfColumn(*column);
            size = column->size;
        } else {
            name = spellingInText(name);
            type = typeOfDeclared(result.declaredType, size);
            if (type == FieldType::Unknown)
                type = typeOfDriverField(result.driverField, m_connection->engine(), size);
            if (type == FieldType::Unknown)
                type = result.valueType;
        }
        Field* field = nullptr;
        QList<Field*>& candidates = unused[name.toLower()];
        if (!candidates.isEmpty()) {
            field = candidates.takeFirst();
        } else {
            m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, type)));
            field = m_fields.back().get();
        }
        field->m_name = name;
        field->m_type = type;
        if (!field->m_sizeFixed)
            field->m_size = size;
        if (const auto fixed = m_fixedSizes.constFind(name.toLower()); fixed != m_fixedSizes.cend())
            field->m_size = field->m_displayWidth = *fixed;
        field->m_required =
            column && fromUpdateTable && column->required && column->key != KeyKind::Identity;
        field->m_outsideUpdateTable =
            !m_impl->updateColumns.isEmpty() && !m_impl->updateColumns.contains(name.toLower());
        field->m_index = i;
        field->m_column = i;
        m_fieldOrder.push_back(field);
    }
    for (Field* field : calculated) {
        field->m_index = int(m_fieldOrder.size());
        field->m_column = int(m_fieldOrder.size());
        m_fieldOrder.push_back(field);
    }
    for (Field* field : m_fieldOrder)
        if (!m_fieldByName.contains(field->m_name.toLower()))
            m_fieldByName.insert(field->m_name.toLower(), field);
    // Fields of an earlier open that this result lacks stay reachable by name for
    // callers holding them, but read as unbound.
}

QString Dataset::spellingInText(const QString& name) const
{
    if (m_commandText.isEmpty())
        return name;
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = word.match(m_commandText);
    return match.hasMatch() ? match.captured() : name;
}

void Dataset::loadUpdateColumns(const TableMeta* updateMeta)
{
    m_impl->updateColumns.clear();
    m_impl->identityColumn.clear();
    const QString table = effectiveUpdateTable();
    if (table.isEmpty())
        return;
    if (updateMeta) {
        for (const ColumnMeta& column : updateMeta->columns) {
            m_impl->updateColumns.insert(column.name.toLower());
            if (column.key == KeyKind::Identity)
                m_impl->identityColumn = column.name;
        }
        return;
    }
    const QSqlRecord record = m_connection->database().record(table);
    for (int i = 0; i < record.count(); ++i)
        m_impl->updateColumns.insert(record.fieldName(i).toLower());
}

// --- reading ------------------------------------------------------------------

QString Dataset::orderByClause() const
{
    QStringList terms;
    if (!m_indexName.isEmpty()) {
        const TableMeta* meta = tableMeta(m_tableName);
        const IndexMeta* index = meta ? meta->index(m_indexName) : nullptr;
        if (!index)
            throw DbError(QStringLiteral("Індекс '%1' таблиці %2 не знайдено.")
                              .arg(m_indexName, m_tableName));
        terms = index->fields;
    } else {
        terms = splitNames(m_indexFieldNames);
    }
    if (terms.isEmpty())
        return QString();
    const SqlDialect& dialect = m_connection->dialect();
    const TableMeta* meta = tableMeta(m_tableName);
    QStringList order;
    for (const QString& term : terms) {
        QStringList words = term.split(u' ', Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        const ColumnMeta* column = meta ? meta->column(name) : nullptr;
        QString expr = dialect.quoteName(name);
        if (column && (column->type == ColumnType::Varchar || column->type == ColumnType::Memo))
            expr = dialect.collated(expr);
        if (!words.isEmpty())
            expr += u' ' + words.join(u' ');
        order.append(expr);
    }
    return QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString Dataset::selectSql(QVariantList& binds) const
{
    const SqlDialect& dialect = m_connection->dialect();
    if (m_kind == DatasetKind::Table) {
        if (m_tableName.isEmpty())
            throw DbError(QStringLiteral("Не задано таблицю набору даних %1.").arg(objectName()));
        QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteName(m_tableName);
        if (m_masterSource) {
            QStringList conditions;
            for (const QString& field : m_detailFieldList)
                conditions.append(dialect.quoteName(field) + QStringLiteral(" = ?"));
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
            binds = m_impl->lastLinkValues;
        }
        return sql + orderByClause();
    }
    if (m_masterSource)
        throw DbError(QStringLiteral("Запит %1 бере значення головного набору даних через "
                                     "параметри, а не через поля зв'язку.")
                          .arg(objectName()));
    if (m_commandText.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задано текст запиту набору даних %1.").arg(objectName()));
    QStringList names;
    if (m_rowRestriction.isEmpty()) {
        const QString sql = SqlDialect::positionalParams(m_commandText, names);
        for (const QString& name : names)
            binds.append(ParamValue(name));
        return sql;
    }
    // The rows of a sub-select come in no order: the list's own order is
    // applied around it. Line breaks end a comment a part may finish with.
    const OrderSplit order = splitOrder(restrictableText());
    QString sql = QStringLiteral("SELECT * FROM (\n%1\n) r WHERE %2")
                      .arg(SqlDialect::positionalParams(order.body, names), m_rowRestriction);
    if (!order.terms.trimmed().isEmpty())
        sql += QStringLiteral("\nORDER BY ") +
               SqlDialect::positionalParams(unqualified(order.terms), names) + u'\n';
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return sql;
}

// The command text as one statement that cannot reach out of the sub-select
// of the row restriction; anything else is refused rather than read unrestricted.
QString Dataset::restrictableText() const
{
    const QString statement = singleStatement(m_commandText);
    if (statement.isEmpty() || !isSelfContained(statement))
        throw DbError(QStringLiteral("Текст запиту набору даних %1 не є одним завершеним запитом.")
                          .arg(objectName()));
    return statement;
}

void Dataset::readRows()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    if (m_masterSource)
        m_impl->lastLinkValues = masterLinkValues();
    QVariantList binds;
    const QString sql = selectSql(binds);
    if (m_connection->sqliteHandle())
        readSqliteRows(sql, binds);
    else
        readDriverRows(sql, binds);
    const int calculated = int(m_fieldOrder.size()) - m_storedColumns;
    for (Row& row : m_rows) {
        row.calc.resize(calculated);
        calculate(row);
    }
    parseFilter();
    rebuildView();
}

// SQLite: read straight from the statement into packed rows, without a
// QVariant per value.
void Dataset::readSqliteRows(const QString& sql, const QVariantList& binds)
{
    sqlite3* db = m_connection->sqliteHandle();
    StatementGuard guard;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &guard.statement, nullptr) !=
        SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_stmt* statement = guard.statement;
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant value = m_connection->dialect().bindValue(binds[i]);
        const int type = value.typeId();
        if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (type == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else if (type == QMetaType::Int || type == QMetaType::LongLong ||
                   type == QMetaType::UInt || type == QMetaType::Bool) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else {
            const QString textValue = value.toString();
            sqlite3_bind_text16(statement, i + 1, textValue.utf16(), int(textValue.size() * 2),
                                SQLITE_TRANSIENT);
        }
    }
    const int count = sqlite3_column_count(statement);
    int step = sqlite3_step(statement);
    QList<ResultColumn> columns;
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        column.declaredType = QString::fromUtf8(sqlite3_column_decltype(statement, i));
        if (step == SQLITE_ROW) {
            const int kind = sqlite3_column_type(statement, i);
            column.valueType = kind == SQLITE_INTEGER ? FieldType::Integer
                               : kind == SQLITE_FLOAT ? FieldType::Float
                               : kind == SQLITE_TEXT  ? FieldType::String
                                                      : FieldType::Unknown;
        }
        columns.append(column);
    }
    bindFields(columns);

    // Timestamps are ISO text in SQLite; kept as dates they take less room.
    std::vector<bool> isDate(size_t(count), false);
    for (int i = 0; i < count; ++i)
        isDate[size_t(i)] = m_fieldOrder[size_t(i)]->DataType() == FieldType::DateTime;
    std::vector<Row> rows;
    auto arena = std::make_unique<RowArena>();
    RowPacker packer;
    for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
        packer.begin(count);
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                packer.addInteger(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                packer.addFloat(sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                packer.addNull();
                break;
            case SQLITE_BLOB:
                packer.addValue(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                               sqlite3_column_bytes(statement, i)));
                break;
            default: {
                // Texts stay in SQLite's own UTF-8: no conversion while reading.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                const int bytes = sqlite3_column_bytes(statement, i);
                qint64 day;
                int msecs;
                if (isDate[size_t(i)] && parseIsoText(text, bytes, day, msecs))
                    packer.addDateTime(day, msecs);
                else
                    packer.addUtf8(text, bytes);
                break;
            }
            }
        }
        rows.push_back(Row{packer.finishInto(*arena), {}, m_nextId++});
    }
    if (step != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    m_rows = std::move(rows);
    m_impl->arena = std::move(arena);
}

void Dataset::readDriverRows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery query = m_connection->query(sql, binds);
    const QSqlRecord record = query.record();
    QList<ResultColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), QString(), record.field(i), FieldType::Unknown});
    bindFields(columns);
    std::vector<Row> rows;
    auto arena = std::make_unique<RowArena>();
    RowPacker packer;
    const int count = record.count();
    while (query.next()) {
        packer.begin(count);
        for (int i = 0; i < count; ++i)
            packer.addValue(query.value(i));
        rows.push_back(Row{packer.finishInto(*arena), {}, m_nextId++});
    }
    m_rows = std::move(rows);
    m_impl->arena = std::move(arena);
}

QVariant Dataset::cell(const Row& row, int column) const
{
    if (column < m_storedColumns)
        return PackedRow::value(row.packed, column);
    return row.calc.value(column - m_storedColumns);
}

Dataset::Row Dataset::packBuffer(Bookmark id) const
{
    const QByteArray packed = PackedRow::pack(m_buffer, m_storedColumns);
    return Row{m_impl->arena->store(packed.constData(), packed.size()),
               m_buffer.mid(m_storedColumns), id};
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filter = filtering();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!filter || passesFilter(m_rows[i]))
            m_view.push_back(int(i));
    invalidateIndexes();
}

void Dataset::invalidateIndexes()
{
    m_impl->locateIndexes.clear();
}

// A row inserted at a view position: the look-up indexes built so far take
// it in (positions after it move on by one) instead of being built again, so
// a run of posts and look-ups does not rebuild an index per post.
void Dataset::addToIndexes(int position)
{
    const Row& row = m_rows[size_t(m_view[size_t(position)])];
    const bool atEnd = position == int(m_view.size()) - 1;
    for (auto index = m_impl->locateIndexes.begin(); index != m_impl->locateIndexes.end();
         ++index) {
        const qsizetype bar = index.key().lastIndexOf(u'|');
        QList<Field*> fields;
        for (const QString& name : splitNames(index.key().left(bar)))
            fields.append(&FieldByName(name));
        if (!atEnd)
            for (int& at : *index)
                if (at >= position)
                    ++at;
        QVariantList values;
        for (const Field* field : std::as_const(fields))
            values.append(cell(row, field->m_column));
        const QStringList key = locateKeys(fields, values, index.key().mid(bar + 1) == u'i');
        const auto found = index->constFind(key);
        // The first row of a key wins, as a scan from the top finds it.
        if (found == index->constEnd() || *found > position)
            index->insert(key, position);
    }
}

void Dataset::calculate(Row& row)
{
    runCalc(&row, nullptr);
}

void Dataset::calculateBuffer()
{
    runCalc(nullptr, &m_buffer);
}

// Runs OnCalcFields on a stored row or on the edit buffer.
void Dataset::runCalc(Row* row, QVariantList* buffer)
{
    if (!OnCalcFields || m_storedColumns == int(m_fieldOrder.size()))
        return;
    if (row)
        row->calc.fill(QVariant());
    else
        for (int i = m_storedColumns; i < buffer->size(); ++i)
            (*buffer)[i] = QVariant();
    const DatasetState previous = m_state;
    Row* previousRow = m_calcRow;
    QVariantList* previousBuffer = m_calcBuffer;
    m_state = DatasetState::CalcFields;
    m_calcRow = row;
    m_calcBuffer = buffer;
    const auto restore = qScopeGuard([&] {
        m_state = previous;
        m_calcRow = previousRow;
        m_calcBuffer = previousBuffer;
    });
    OnCalcFields(*this);
}

// --- life cycle ---------------------------------------------------------------

void Dataset::Open()
{
    if (Active())
        return;
    if (m_kind == DatasetKind::Command)
        throw DbError(QStringLiteral("Команда %1 не повертає рядків.").arg(objectName()));
    fire(BeforeOpen);
    if (m_paramSource)
        fillParamsFromMaster();
    readRows();
    m_state = DatasetState::Browse;
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notify(ActiveEvent);
    fire(AfterOpen);
    fire(AfterScroll);
}

void Dataset::Close()
{
    if (!Active())
        return;
    discardBuffer();
    m_rows.clear();
    m_impl->arena.reset();
    m_view.clear();
    invalidateIndexes();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = DatasetState::Inactive;
    notify(ActiveEvent);
}

void Dataset::Refresh()
{
    checkActive();
    CheckBrowseMode();
    reloadKeepingRow();
    fire(AfterRefresh);
}

void Dataset::reloadKeepingRow()
{
    const QStringList keys = KeyFields();
    const Row* current = currentRowData();
    const QVariantList key = current && !keys.isEmpty() ? keyValues(*current) : QVariantList();
    const int oldPosition = m_cursor;
    readRows();
    placeCursor(key.isEmpty() ? -1 : findByKey(key), oldPosition);
}

void Dataset::RecalculateFields()
{
    checkActive();
    CheckBrowseMode();
    const Row* current = currentRowData();
    const Bookmark kept = current ? current->id : 0;
    const int oldPosition = m_cursor;
    for (Row& row : m_rows)
        calculate(row);
    rebuildView(); // a filter may read calculated fields
    placeCursor(kept ? positionOf(kept) : -1, oldPosition);
}

// After the rows changed: on the row found, or near where the cursor was.
void Dataset::placeCursor(int position, int oldPosition)
{
    if (position < 0 && !m_view.empty())
        position = qBound(0, oldPosition, int(m_view.size()) - 1);
    m_cursor = m_view.empty() ? -1 : position;
    m_bof = m_cursor <= 0;
    m_eof = m_view.empty();
    notify(DataEvent);
    notify(ScrollEvent);
}

void Dataset::Requery()
{
    checkActive();
    CheckBrowseMode();
    Close();
    Open();
}

int Dataset::ExecSQL()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Набір даних %1 не має з'єднання.").arg(objectName()));
    if (m_paramSource)
        fillParamsFromMaster();
    QStringList names;
    const QString sql = SqlDialect::positionalParams(m_commandText, names);
    QVariantList binds;
    for (const QString& name : names)
        binds.append(ParamValue(name));
    return m_connection->exec(sql, binds);
}

// --- navigation ---------------------------------------------------------------

void Dataset::moveTo(int viewIndex, bool bof, bool eof, bool dataChanged)
{
    const bool moved = dataChanged || viewIndex != m_cursor;
    m_cursor = viewIndex;
    m_bof = bof;
    m_eof = eof;
    if (dataChanged)
        notify(DataEvent);
    if (moved)
        notify(ScrollEvent);
    fire(AfterScroll);
}

void Dataset::First()
{
    checkActive();
    CheckBrowseMode();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void Dataset::Last()
{
    checkActive();
    CheckBrowseMode();
    moveTo(int(m_view.size()) - 1, m_view.empty(), true);
}

void Dataset::Next()
{
    checkActive();
    CheckBrowseMode();
    if (m_cursor + 1 < int(m_view.size()))
        moveTo(m_cursor + 1, false, false);
    else
        moveTo(m_cursor, m_view.empty(), true);
}

void Dataset::Prior()
{
    checkActive();
    CheckBrowseMode();
    if (m_cursor > 0)
        moveTo(m_cursor - 1, false, false);
    else
        moveTo(m_cursor, true, m_view.empty());
}

int Dataset::RecNo() const
{
    if (m_state == DatasetState::Insert)
        return m_insertAt + 1;
    return m_cursor + 1;
}

void Dataset::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (m_view.empty())
        return;
    const int position = qBound(0, recNo - 1, int(m_view.size()) - 1);
    moveTo(position, position == 0, false);
}

int Dataset::RecordCount() const
{
    return Active() ? int(m_view.size()) : 0;
}

// One field's value in the form Locate compares: texts (folded when case is
// ignored), date-times and numbers each in a form of their own.
QString Dataset::locateKey(const Field& field, const QVariant& stored, bool caseInsensitive) const
{
    const QVariant value = field.fromStored(stored);
    if (value.isNull())
        return QStringLiteral("N");
    if (field.IsText() || field.DataType() == FieldType::Unknown)
        return u'S' + (caseInsensitive ? value.toString().toLower() : value.toString());
    if (field.DataType() == FieldType::DateTime)
        return u'D' + SqlDialect::isoDateTimeText(value.toDateTime());
    if (field.DataType() == FieldType::Float)
        return u'F' + QString::number(value.toDouble(), 'g', 17);
    return u'F' + QString::number(double(value.toLongLong()), 'g', 17);
}

// The keys of several fields, compared field by field: no value can stand in
// for a neighbour's.
QStringList Dataset::locateKeys(const QList<Field*>& fields, const QVariantList& values,
                                bool caseInsensitive) const
{
    QStringList keys;
    keys.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        keys.append(locateKey(*fields[i], values[i], caseInsensitive));
    return keys;
}

int Dataset::findRow(const QString& fieldNames, const QVariant& values, LocateOptions options) const
{
    if (!Active())
        return -1;
    QList<Field*> fields;
    for (const QString& name : splitNames(fieldNames))
        fields.append(&FieldByName(name));
    QVariantList wanted = fields.size() == 1 && values.typeId() != QMetaType::QVariantList
                              ? QVariantList{values}
                              : values.toList();
    if (wanted.size() != fields.size())
        throw DbError(QStringLiteral("Кількість значень пошуку не відповідає кількості полів."));
    try {
        for (int i = 0; i < fields.size(); ++i)
            wanted[i] = fields[i]->converted(wanted[i]);
    } catch (const ConversionError&) {
        return -1; // a value the field cannot hold matches no row
    }
    if (options.partialKey)
        return scanPartial(fields, wanted, options.caseInsensitive);

    const QString indexName =
        fieldNames.toLower() +
        (options.caseInsensitive ? QStringLiteral("|i") : QStringLiteral("|s"));
    auto index = m_impl->locateIndexes.find(indexName);
    if (index == m_impl->locateIndexes.end()) {
        index = m_impl->locateIndexes.insert(indexName, {});
        QVariantList rowValues;
        for (int position = int(m_view.size()) - 1; position >= 0; --position) {
            const Row& row = m_rows[size_t(m_view[size_t(position)])];
            rowValues.clear();
            for (const Field* field : std::as_const(fields))
                rowValues.append(cell(row, field->m_column));
            index->insert(locateKeys(fields, rowValues, options.caseInsensitive), position);
        }
    }
    return index->value(locateKeys(fields, wanted, options.caseInsensitive), -1);
}

int Dataset::scanPartial(const QList<Field*>& fields, const QVariantList& wanted,
                         bool caseInsensitive) const
{
    const Qt::CaseSensitivity sensitivity =
        caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int position = 0; position < int(m_view.size()); ++position) {
        const Row& row = m_rows[size_t(m_view[size_t(position)])];
        bool matches = true;
        for (int i = 0; i < fields.size() && matches; ++i) {
            const Field& field = *fields[i];
            const QVariant value = field.fromStored(cell(row, field.m_column));
            if (field.IsText() && !wanted[i].isNull())
                matches = !value.isNull() &&
                          value.toString().startsWith(wanted[i].toString(), sensitivity);
            else
                matches = locateKey(field, value, caseInsensitive) ==
                          locateKey(field, wanted[i], caseInsensitive);
        }
        if (matches)
            return position;
    }
    return -1;
}

bool Dataset::Locate(const QString& fields, const QVariant& values, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int position = findRow(fields, values, options);
    if (position < 0)
        return false;
    moveTo(position, false, false);
    return true;
}

QVariant Dataset::Lookup(const QString& fields, const QVariant& values, const QString& resultField,
                         LocateOptions options) const
{
    const int position = findRow(fields, values, options);
    if (position < 0)
        return QVariant();
    const Field& field = FieldByName(resultField);
    return field.fromStored(cell(m_rows[size_t(m_view[size_t(position)])], field.m_column));
}

Bookmark Dataset::GetBookmark() const
{
    const Row* row = currentRowData();
    return row ? row->id : 0;
}

int Dataset::positionOf(Bookmark bookmark) const
{
    for (int position = 0; position < int(m_view.size()); ++position)
        if (m_rows[size_t(m_view[size_t(position)])].id == bookmark)
            return position;
    return -1;
}

bool Dataset::BookmarkValid(Bookmark bookmark) const
{
    return bookmark != 0 && positionOf(bookmark) >= 0;
}

void Dataset::GotoBookmark(Bookmark bookmark)
{
    checkActive();
    CheckBrowseMode();
    const int position = positionOf(bookmark);
    if (position < 0)
        throw DbError(QStringLiteral("Запис не знайдено."));
    moveTo(position, false, false);
}

// --- editing ------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!Active())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 закритий.").arg(objectName()));
}

void Dataset::checkWritable() const
{
    checkActive();
    if (m_readOnly)
        throw DbError(
            QStringLiteral("Набір даних %1 лише для читання: зміни неможливі.").arg(objectName()));
}

void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(StateEvent);
}

void Dataset::discardBuffer()
{
    m_buffer.clear();
    m_original.clear();
    m_originalId = 0;
    m_insertAt = -1;
    m_modified = false;
}

void Dataset::Append()
{
    startInsert(true);
}

void Dataset::Insert()
{
    startInsert(false);
}

void Dataset::startInsert(bool append)
{
    checkWritable();
    CheckBrowseMode();
    fire(BeforeInsert);
    m_buffer = QVariantList(qsizetype(m_fieldOrder.size()));
    m_insertAt = append || m_cursor < 0 ? int(m_view.size()) : m_cursor;
    setState(DatasetState::Insert);
    try {
        fillLinkFields();
        fire(OnNewRecord);
        calculateBuffer();
    } catch (...) {
        discardBuffer();
        setState(DatasetState::Browse);
        throw;
    }
    m_modified = false;
    notify(RecordEvent);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::fillLinkFields()
{
    if (!m_masterSource)
        return;
    const QVariantList values = masterLinkValues();
    for (int i = 0; i < m_detailFieldList.size(); ++i)
        if (const Field* field = FindField(m_detailFieldList[i]); field && field->m_column >= 0)
            m_buffer[field->m_column] = field->converted(values.value(i));
}

void Dataset::Edit()
{
    checkWritable();
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return;
    if (m_view.empty())
        return Insert();
    fire(BeforeEdit);
    const Row& current = *currentRowData();
    m_original.clear();
    for (int column = 0; column < int(m_fieldOrder.size()); ++column)
        m_original.append(cell(current, column));
    m_originalId = current.id;
    m_buffer = m_original;
    m_modified = false;
    setState(DatasetState::Edit);
}

void Dataset::CheckBrowseMode()
{
    checkActive();
    for (const QPointer<DataSource>& source : std::as_const(m_sources))
        if (source)
            source->checkBrowseMode();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void Dataset::Post()
{
    checkActive();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    for (const QPointer<DataSource>& source : std::as_const(m_sources))
        if (source)
            source->checkBrowseMode();
    Transaction transaction(*m_connection);
    fire(BeforePost);
    checkRequired();
    // A failed write keeps the buffer as it was: no identity key of a rolled-back row.
    const QVariantList unwritten = m_buffer;
    try {
        if (m_state == DatasetState::Insert)
            writeInsert();
        else
            writeUpdate();
        fire(AfterWrite);
        transaction.commit();
    } catch (...) {
        m_buffer = unwritten;
        throw;
    }

    calculateBuffer();
    if (m_state == DatasetState::Insert) {
        m_rows.push_back(packBuffer(m_nextId++));
        m_insertAt = qBound(0, m_insertAt, int(m_view.size()));
        m_view.insert(m_view.begin() + m_insertAt, int(m_rows.size()) - 1);
        m_cursor = m_insertAt;
        addToIndexes(m_insertAt);
    } else {
        m_rows[size_t(m_view[size_t(m_cursor)])] = packBuffer(m_originalId);
        invalidateIndexes();
    }
    m_eof = m_bof = false;
    discardBuffer();
    setState(DatasetState::Browse);
    notify(DataEvent);
    fire(AfterPost);
}

void Dataset::Cancel()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    discardBuffer();
    setState(DatasetState::Browse);
    notify(RecordEvent);
    fire(AfterCancel);
}

void Dataset::Delete()
{
    checkActive();
    if (m_state == DatasetState::Insert)
        return Cancel();
    if (m_view.empty())
        throw DbError(
            QStringLiteral("Операція неможлива: набір даних %1 порожній.").arg(objectName()));
    checkWritable();
    if (m_state == DatasetState::Edit) {
        discardBuffer();
        setState(DatasetState::Browse);
    }
    Transaction transaction(*m_connection);
    fire(BeforeDelete);
    // A Before handler may have moved this dataset (a cascade); delete the row it is on.
    if (m_view.empty())
        return transaction.commit();
    writeDelete(*currentRowData());
    fire(AfterWrite);
    transaction.commit();

    const int rowIndex = m_view[size_t(m_cursor)];
    m_rows.erase(m_rows.begin() + rowIndex);
    m_view.erase(m_view.begin() + m_cursor);
    for (int& index : m_view)
        if (index > rowIndex)
            --index;
    invalidateIndexes();
    // Deleting the last row leaves the cursor on the new last one, at the end.
    const bool wasLast = m_cursor >= int(m_view.size());
    if (wasLast)
        m_cursor = int(m_view.size()) - 1;
    m_bof = m_cursor <= 0;
    m_eof = wasLast;
    notify(DataEvent);
    fire(AfterDelete);
    notify(ScrollEvent);
    fire(AfterScroll);
}

void Dataset::checkRequired() const
{
    for (const Field* field : m_fieldOrder)
        if (field->Required() && !field->m_calculated && m_buffer.value(field->m_column).isNull())
            throw DbError(QStringLiteral("Поле '%1' має бути заповнене.").arg(field->FieldName()));
}

QVariantList Dataset::keyValues(const Row& row) const
{
    QVariantList key;
    for (const QString& name : KeyFields()) {
        const Field& field = FieldByName(name);
        key.append(field.fromStored(cell(row, field.m_column)));
    }
    return key;
}

QVariantList Dataset::bufferKeyValues(const QVariantList& values) const
{
    QVariantList key;
    for (const QString& name : KeyFields()) {
        const Field& field = FieldByName(name);
        key.append(field.fromStored(values.value(field.m_column)));
    }
    return key;
}

int Dataset::findByKey(const QVariantList& key) const
{
    for (int position = 0; position < int(m_view.size()); ++position) {
        const QVariantList candidate = keyValues(m_rows[size_t(m_view[size_t(position)])]);
        if (candidate == key)
            return position;
    }
    return -1;
}

QString Dataset::writeTable() const
{
    const QString table = effectiveUpdateTable();
    if (table.isEmpty())
        throw DbError(
            QStringLiteral("Набір даних %1 не має таблиці для запису.").arg(objectName()));
    return m_connection->dialect().quoteName(table);
}

QString Dataset::keyCondition(QVariantList& binds, const QVariantList& key) const
{
    const QStringList keys = KeyFields();
    if (keys.isEmpty())
        throw DbError(QStringLiteral("Набір даних %1 не має ключа для запису.").arg(objectName()));
    const SqlDialect& dialect = m_connection->dialect();
    QStringList conditions;
    for (int i = 0; i < keys.size(); ++i) {
        conditions.append(dialect.quoteName(keys[i]) + QStringLiteral(" = ?"));
        binds.append(key[i]);
    }
    return conditions.join(QStringLiteral(" AND "));
}

bool Dataset::isUpdatable(const Field& field) const
{
    return !field.m_calculated && field.m_column >= 0 && !field.m_outsideUpdateTable;
}

void Dataset::writeInsert()
{
    const QString table = writeTable();
    const SqlDialect& dialect = m_connection->dialect();
    QStringList columns, marks;
    QVariantList binds;
    Field* identity =
        m_impl->identityColumn.isEmpty() ? nullptr : FindField(m_impl->identityColumn);
    for (const Field* field : m_fieldOrder) {
        const QVariant value = m_buffer.value(field->m_column);
        if (!isUpdatable(*field) || value.isNull())
            continue;
        columns.append(dialect.quoteName(field->FieldName()));
        marks.append(QStringLiteral("?"));
        binds.append(field->fromStored(value));
    }
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (identity && identity->m_column >= 0 && m_buffer[identity->m_column].isNull()) {
        const QVariant key = m_connection->insertReturningKey(sql, binds, identity->FieldName());
        m_buffer[identity->m_column] = identity->fromStored(key);
    } else {
        m_connection->exec(sql, binds);
    }
}

void Dataset::writeUpdate()
{
    const QString table = writeTable();
    const SqlDialect& dialect = m_connection->dialect();
    QStringList assignments;
    QVariantList binds;
    for (const Field* field : m_fieldOrder) {
        if (!isUpdatable(*field))
            continue;
        const QVariant value = m_buffer.value(field->m_column);
        if (sameValue(*field, value, m_original.value(field->m_column)))
            continue;
        assignments.append(dialect.quoteName(field->FieldName()) + QStringLiteral(" = ?"));
        binds.append(field->fromStored(value));
    }
    if (assignments.isEmpty())
        return;
    const QString where = keyCondition(binds, bufferKeyValues(m_original));
    const int changed =
        m_connection->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(table, assignments.join(QStringLiteral(", ")), where),
                           binds);
    if (changed == 0)
        throw DbError(QStringLiteral("Запис не знайдено: можливо, його вилучив інший "
                                     "користувач."));
}

void Dataset::writeDelete(const Row& row)
{
    const QString table = writeTable();
    QVariantList binds;
    const QString where = keyCondition(binds, keyValues(row));
    m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), binds);
}

// --- field values ---------------------------------------------------------------

const Dataset::Row* Dataset::currentRowData() const
{
    if (m_cursor < 0 || m_cursor >= int(m_view.size()))
        return nullptr;
    return &m_rows[size_t(m_view[size_t(m_cursor)])];
}

QVariant Dataset::fieldValue(const Field& field) const
{
    if (field.m_column < 0)
        throw DbError(QStringLiteral("Поле '%1' відсутнє у наборі даних %2.")
                          .arg(field.FieldName(), objectName()));
    QVariant stored;
    switch (m_state) {
    case DatasetState::CalcFields:
        stored = m_calcRow ? cell(*m_calcRow, field.m_column) : m_calcBuffer->value(field.m_column);
        break;
    case DatasetState::Edit:
    case DatasetState::Insert:
        stored = m_buffer.value(field.m_column);
        break;
    case DatasetState::Browse:
        if (const Row* row = currentRowData())
            stored = cell(*row, field.m_column);
        break;
    case DatasetState::Inactive:
        break;
    }
    return field.fromStored(stored);
}

QVariant Dataset::oldFieldValue(const Field& field) const
{
    if (m_state == DatasetState::Edit)
        return field.fromStored(m_original.value(field.m_column));
    if (m_state == DatasetState::Insert)
        return QVariant();
    return fieldValue(field);
}

void Dataset::setFieldValue(Field& field, const QVariant& value)
{
    if (field.m_column < 0)
        throw DbError(QStringLiteral("Поле '%1' відсутнє у наборі даних %2.")
                          .arg(field.FieldName(), objectName()));
    if (m_state == DatasetState::CalcFields) {
        if (!field.m_calculated)
            throw DbError(QStringLiteral("Поле '%1' не можна змінити.").arg(field.FieldName()));
        if (m_calcRow)
            m_calcRow->calc[field.m_column - m_storedColumns] = field.converted(value);
        else
            (*m_calcBuffer)[field.m_column] = field.converted(value);
        return;
    }
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DbError(QStringLiteral("Набір даних %1 не в режимі вставки або редагування.")
                          .arg(objectName()));
    if (field.ReadOnly() && !field.m_calculated)
        throw DbError(QStringLiteral("Поле '%1' не можна змінити.").arg(field.FieldName()));
    m_buffer[field.m_column] = field.converted(value);
    m_modified = true;
    if (!field.m_calculated)
        calculateBuffer();
    notify(RecordEvent, &field);
}

// --- views --------------------------------------------------------------------

void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0 || !m_pendingNotify)
        return;
    m_pendingNotify = false;
    if (Active()) {
        notify(DataEvent);
        notify(ScrollEvent);
    } else {
        notify(ActiveEvent);
    }
}

QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    const Field& field = *m_fieldOrder[size_t(fieldIndex)];
    return field.fromStored(cell(m_rows[size_t(m_view[size_t(row)])], field.m_column));
}

int Dataset::pendingInsertRow() const
{
    return m_state == DatasetState::Insert ? m_insertAt : -1;
}

void Dataset::notify(int event, Field* field)
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource>& source : sources)
        if (source)
            source->notify(DataSource::Event(event), field);
}

void Dataset::fire(const Handler& handler)
{
    if (handler)
        handler(*this);
}
