/*
 * Sets up a PostgreSQL session for the connection and runs statements on it through libpq.
 * preparePostgres reads the session's lock timeout and applies keepalive and idle-transaction
 * settings in one query. It then picks a text collation: the ICU Ukrainian one if it exists or can
 * be created, otherwise a server collation whose lower() folds Cyrillic capitals. When it falls
 * back, it records a user-facing text in m_shortcoming. runOnServer and sendKeptRead go through
 * m_serverStatements with the dialect's parameters and turn a refused result into fail().
 * postgresHandle yields the raw libpq handle only when the Qt driver hands one out under a
 * matching type name.
 */
#include "platform/db/ConnectionImpl.h"

#include <libpq-fe.h>

#include <QSqlDriver>

using namespace ConnectionDetail;

namespace {

// Quotes an identifier by doubling each double quote and wrapping the result, so a"b becomes
// "a""b".
QString quotedName(QString name)
{
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

// The server probes the workstation the same way, so that a workstation cut
// off while holding the write lock frees it within a minute.
const QList<std::pair<QString, QString>> kServerKeepalives = {
    {QStringLiteral("tcp_keepalives_idle"), QStringLiteral("20")},
    {QStringLiteral("tcp_keepalives_interval"), QStringLiteral("10")},
    {QStringLiteral("tcp_keepalives_count"), QStringLiteral("3")}};

} // namespace

void Connection::preparePostgres()
{
    // The session's own lock wait, which a write transaction's wait for the
    // write lock replaces for that one statement; a transaction left idle
    // by its workstation is ended by the server.
    QString settings = QStringLiteral("SELECT current_setting('lock_timeout')");
    QVariantList values;
    // Each keepalive adds a set_config whose name and value are bound, so every setting travels
    // with the lock_timeout read in one round trip. Passing false keeps the settings for the whole
    // session rather than one transaction.
    for (const auto& [name, value] : kServerKeepalives) {
        settings += QStringLiteral(", set_config(?, ?, false)");
        values << name << value;
    }
    // idle_in_transaction_session_timeout exists only from server 9.6 on (90600 in
    // PQserverVersion's numbering). Naming it on an older server would make the whole query fail.
    if (PQserverVersion(postgresHandle()) >= 90600) {
        settings += QStringLiteral(", set_config(?, ?, false)");
        values << QStringLiteral("idle_in_transaction_session_timeout")
               << QString::number(m_params.idleTransactionMs);
    }
    // The first column is the session's own lock_timeout, read before anything changes it, so that
    // beginWrite can hand it back after its bounded wait.
    m_sessionLockTimeout = scalar(settings, values).toString();
    exec(QStringLiteral("SET standard_conforming_strings = on"));
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    chooseCollation();
}

// The Ukrainian ICU collation orders and folds text alike whatever the
// database's locale. Without it every statement naming it would fail: the
// connection compares text by another collation and says so.
void Connection::chooseCollation()
{
    const auto hasIcu = [this] {
        return scalar(QStringLiteral("SELECT to_regcollation('\"uk-x-icu\"') IS NOT NULL"))
            .toBool();
    };
    // The creation runs on its own QSqlQuery, which reports failure without throwing, so a server
    // without ICU or a login without rights goes on. The second check decides.
    if (!hasIcu()) {
        // Declared where the server has ICU and the login may create it.
        QSqlQuery create(m_db);
        create.exec(QStringLiteral(
            "CREATE COLLATION IF NOT EXISTS \"uk-x-icu\" (provider = icu, locale = 'uk')"));
    }
    if (hasIcu())
        return;
    // Fallback order: the database default if its lower() folds Cyrillic, then the first server
    // collation that does, then the default with a warning. Each branch completes the
    // m_shortcoming text.
    QString collation = QStringLiteral("\"default\"");
    m_shortcoming = QStringLiteral("Сервер бази даних не має українського порівняння тексту ICU "
                                   "(\"uk-x-icu\"), і програма не може його створити. ");
    if (lowersCyrillic(collation)) {
        m_shortcoming += QStringLiteral("Списки впорядковуються, а пошук без урахування великих і "
                                        "малих літер іде за правилами самої бази даних.");
    } else if (const auto [name, locale] = cyrillicCollation(); !name.isEmpty()) {
        collation = quotedName(name);
        m_shortcoming += QStringLiteral("Списки впорядковуються, а пошук без урахування великих і "
                                        "малих літер іде за правилами мови сервера %1.")
                             .arg(locale);
    } else {
        m_shortcoming += QStringLiteral("Пошук без урахування великих і малих літер розрізняє "
                                        "великі й малі кириличні літери: ні база даних, ні "
                                        "сервер їх не знають.");
    }
    // m_dialect points into m_ownDialect, so this connection's statements name the chosen
    // collation from here on. m_ordered is emptied at the same switch.
    m_ownDialect = SqlDialect::postgresWithCollation(collation);
    m_dialect = m_ownDialect.get();
    m_ordered.clear();
}

bool Connection::lowersCyrillic(const QString& collation)
{
    // Passes only when lower() turns the capitals ҐЄІЇЁЪ into exactly ґєіїёъ; a collation that
    // leaves any of them unchanged fails.
    static const QString capitals = QStringLiteral("ҐЄІЇЁЪ"), small = QStringLiteral("ґєіїёъ");
    return scalar(QStringLiteral("SELECT lower(CAST(? AS text) COLLATE %1)").arg(collation),
                  {capitals})
               .toString() == small;
}

PostgresCall::Result Connection::runOnServer(const QString& sql, const QVariantList& binds)
{
    // Writes are counted before the statement is sent, so the counters rise even when the server
    // then refuses it.
    noteWrites(sql);
    pg_conn* handle = postgresHandle();
    // A null handle, meaning no live PostgreSQL driver handle, is reported as a lost connection.
    if (!handle)
        throw DbError(lostText(), DbError::Cause::ConnectionLost);
    PostgresCall::Result result =
        m_serverStatements.run(handle, orderedAlike(sql), PostgresCall::Params(binds, *m_dialect));
    if (!PostgresCall::succeeded(result.get()))
        fail(PostgresCall::reasonOf(handle, result.get()), PostgresCall::codeOf(result.get()));
    return result;
}

void Connection::sendKeptRead(const QString& sql, const QVariantList& binds)
{
    pg_conn* handle = postgresHandle();
    if (!handle)
        throw DbError(lostText(), DbError::Cause::ConnectionLost);
    // Unlike runOnServer, this neither counts writes nor rewrites the text with orderedAlike. A
    // refused send fills refused, whose reason and code go to fail.
    PostgresCall::Result refused;
    if (!m_serverStatements.send(handle, sql, PostgresCall::Params(binds, *m_dialect), refused))
        fail(PostgresCall::reasonOf(handle, refused.get()), PostgresCall::codeOf(refused.get()));
}

bool Connection::keptReadFailed(const QString& sql, const QString& code)
{
    return m_serverStatements.failed(sql, code);
}

QString Connection::cyrillicLocale()
{
    return cyrillicCollation().second;
}

// Returns (collation name, locale), or an empty pair when no candidate folds Cyrillic.
std::pair<QString, QString> Connection::cyrillicCollation()
{
    // Ukrainian first, then other languages written in Cyrillic, then the
    // neutral UTF-8 locales (glibc's C.UTF-8 knows every letter's case).
    QSqlQuery candidates = query(QStringLiteral(
        "SELECT collname, collctype FROM pg_collation WHERE collprovider = 'c' "
        "AND collencoding IN (-1, pg_char_to_encoding('UTF8')) AND collcollate = collctype "
        "AND collctype ~* '[.]utf-?8$' ORDER BY CASE WHEN collctype ~* '^uk_' THEN 0 "
        "WHEN collctype ~* '^(ru|be|bg)_' THEN 1 WHEN collctype ~* '^(c|en_us)[.]' THEN 2 "
        "ELSE 3 END, collctype"));
    // The rows are collected first so the candidate query is finished before each lowersCyrillic
    // test runs its own query. Candidates are tried in the ranked order, and the first to pass
    // wins.
    QList<std::pair<QString, QString>> found;
    while (candidates.next())
        found.append({candidates.value(0).toString(), candidates.value(1).toString()});
    for (const auto& candidate : std::as_const(found))
        if (lowersCyrillic(quotedName(candidate.first)))
            return candidate;
    return {};
}

void Connection::createDatabase(const QString& name)
{
    if (engine() != Engine::PostgreSQL)
        throw DbError(QStringLiteral("Бази даних створюються лише на сервері PostgreSQL."));
    // Doubles the quote character and wraps the text, making an identifier with '"' and a string
    // literal with '\''.
    const auto literal = [](QString text, QChar quote) {
        text.replace(quote, QString(2, quote));
        return quote + text + quote;
    };
    // template0 is required because the encoding and locale may differ from those of the server's
    // usual template.
    QString sql = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                      .arg(literal(name, u'"'));
    const QString locale = cyrillicLocale();
    // With no Cyrillic-capable locale, the server's default collation and ctype apply.
    if (!locale.isEmpty())
        sql += QStringLiteral(" LC_COLLATE %1 LC_CTYPE %1").arg(literal(locale, u'\''));
    exec(sql);
}

pg_conn* Connection::postgresHandle() const
{
    if (engine() != Engine::PostgreSQL)
        return nullptr;
    const QVariant handle = m_db.driver()->handle();
    // Qt's PostgreSQL driver hands the connection over as a pointer in the QVariant. Both
    // spellings of its type name are accepted, and anything else yields nullptr.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}
