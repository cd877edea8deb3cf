#include "platform/db/ConnectionImpl.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QStringEncoder>

#include <array>

sqlite3_stmt* Connection::keptSqliteStatement(const QByteArray& text)
{
    constexpr size_t kKept = 128;
    sqlite3* handle = sqliteHandle();
    if (!m_sqlite || !handle)
        return nullptr;
    auto& statements = m_sqlite->statements;
    if (const auto kept = statements.find(text); kept != statements.end())
        return sqlite3_stmt_busy(kept->second) ? nullptr : kept->second;
    if (statements.size() >= kKept) {
        forgetSqliteWrites();
        m_sqlite->finalizeStatements();
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    statements.emplace(text, statement);
    return statement;
}

void Connection::prepareSqlite()
{
    sqlite3* handle = driverSqliteHandle();
    if (!handle)
        throw DbError(QStringLiteral("Драйвер SQLite не дає доступу до файлу бази даних."));
    m_sqlite = std::make_unique<SqliteExtras>();
    m_sqlite->handle = handle;
    m_sqlite->functions.registerOn(handle);
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    query(QStringLiteral("PRAGMA journal_mode = WAL"));
}

namespace {

// Room for the texts of one run of a statement, held until the statement is
// reset: a text that fits is bound where it lies, without memory of its own
// (SQLite's allocator takes a lock and keeps counts for every piece).
class TextRoom
{
public:
    // Where up to `size` bytes go; nullptr when they do not fit.
    char* spaceFor(qsizetype size)
    {
        return size < qsizetype(m_bytes.size()) - m_used ? m_bytes.data() + m_used : nullptr;
    }
    void took(const char* end) { m_used = end - m_bytes.data(); }

private:
    std::array<char, 4096> m_bytes;
    qsizetype m_used = 0;
};

// A text bound in UTF-8, as the catalogue keeps it (SQLite's own conversion
// of a UTF-16 text costs several times Qt's): in the run's room when it
// fits, else written straight into memory the statement takes over.
void bindUtf8(sqlite3_stmt* statement, int position, const QString& text, TextRoom* room)
{
    thread_local QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype size = utf8.requiredSpace(text.size());
    if (char* bytes = room ? room->spaceFor(size) : nullptr) {
        const char* end = utf8.appendToBuffer(bytes, text);
        room->took(end);
        sqlite3_bind_text64(statement, position, bytes, sqlite3_uint64(end - bytes), SQLITE_STATIC,
                            SQLITE_UTF8);
        return;
    }
    auto* bytes = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(size) + 1));
    if (!bytes) {
        const QByteArray copied = text.toUtf8();
        sqlite3_bind_text64(statement, position, copied.constData(), sqlite3_uint64(copied.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const char* end = utf8.appendToBuffer(bytes, text);
    sqlite3_bind_text64(statement, position, bytes, sqlite3_uint64(end - bytes), sqlite3_free,
                        SQLITE_UTF8);
}

// A date and time bound as the text the catalogue keeps, written straight
// into the room; false when there is no room or the value is one the
// dialect makes ready otherwise (SqlDialect::bindValue).
bool bindMoment(sqlite3_stmt* statement, int position, const QDateTime& moment, TextRoom* room)
{
    constexpr qsizetype kSize = SqlDialect::kIsoDateTimeSize;
    char* bytes = room ? room->spaceFor(kSize) : nullptr;
    if (!bytes || !SqlDialect::writeIsoDateTime(moment, bytes))
        return false;
    room->took(bytes + kSize);
    sqlite3_bind_text64(statement, position, bytes, kSize, SQLITE_STATIC, SQLITE_UTF8);
    return true;
}

// Binds the values, what a row mostly holds as it stands and the rest as
// the dialect makes it ready; texts go into the room when one is given.
void bindValues(sqlite3_stmt* statement, const QVariantList& binds, const SqlDialect& dialect,
                TextRoom* room)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& bind = binds[i];
        switch (bind.isNull() ? QMetaType::UnknownType : bind.typeId()) {
        case QMetaType::Int:
            sqlite3_bind_int64(statement, i + 1, *static_cast<const int*>(bind.constData()));
            continue;
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, i + 1, *static_cast<const qint64*>(bind.constData()));
            continue;
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, *static_cast<const double*>(bind.constData()));
            continue;
        case QMetaType::QString:
            if (const auto& text = *static_cast<const QString*>(bind.constData());
                !text.contains(QChar(u'\0'))) {
                bindUtf8(statement, i + 1, text, room);
                continue;
            }
            break;
        case QMetaType::QDateTime:
            if (bindMoment(statement, i + 1, *static_cast<const QDateTime*>(bind.constData()),
                           room))
                continue;
            break;
        default:
            break;
        }
        const QVariant value = dialect.bindValue(bind);
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default:
            bindUtf8(statement, i + 1, value.toString(), room);
        }
    }
}

} // namespace

// A read's statement is reset by the reader once its rows are read: the
// statement holds texts of its own.
void Connection::bindSqlite(sqlite3_stmt* statement, const QVariantList& binds) const
{
    bindValues(statement, binds, *m_dialect, nullptr);
}

Connection::SqliteWrite Connection::runOnSqlite(const QString& sql, const QVariantList& binds)
{
    sqlite3* handle = sqliteHandle();
    WriteScan& scan = writeScan(sql);
    if (!scan.sqliteStatement || sqlite3_stmt_busy(scan.sqliteStatement))
        scan.sqliteStatement = keptSqliteStatement(orderedAlike(sql).toUtf8());
    sqlite3_stmt* statement = scan.sqliteStatement;
    // The kept statement is in use (a read of the same text not yet done),
    // or the text does not prepare: it is prepared apart, for this run or
    // for the failure's reason.
    sqlite3_stmt* own = nullptr;
    const auto finalize = qScopeGuard([&own] { sqlite3_finalize(own); });
    if (!statement) {
        const QByteArray text = orderedAlike(sql).toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &own, nullptr) !=
            SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(handle)),
                 QString::number(sqlite3_extended_errcode(handle)));
        if (!own) // nothing but blanks and comments
            return SqliteWrite{0, sqlite3_last_insert_rowid(handle)};
        statement = own;
    }
    noteWrites(scan);
    // The room outlives the run: the statement forgets its texts as it is reset.
    TextRoom room;
    const auto reset = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    bindValues(statement, binds, *m_dialect, &room);
    int step = sqlite3_step(statement);
    while (step == SQLITE_ROW)
        step = sqlite3_step(statement);
    if (step != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)),
             QString::number(sqlite3_extended_errcode(handle)));
    return SqliteWrite{sqlite3_changes(handle), sqlite3_last_insert_rowid(handle)};
}

sqlite3* Connection::sqliteHandle() const
{
    return m_sqlite ? m_sqlite->handle : nullptr;
}

sqlite3* Connection::driverSqliteHandle() const
{
    if (engine() != Engine::SQLite)
        return nullptr;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
