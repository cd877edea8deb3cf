// The SQL dialect's test class and what its files share; the tests live in
// tst_sqldialect*.cpp by subject.
#pragma once

#include "DbFixture.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqlOrder.h"
#include "platform/db/SqlScan.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimeZone>

#include <optional>

using TestSupport::currentEngine;

// A PostgreSQL database of the test server whose locale is C (its lower()
// folds no Cyrillic), dropped at the end.
class CLocaleDatabase
{
public:
    // The name ends in a random 32-bit value written as eight zero-padded hex digits: a value of
    // 255 gives vorn_t_c_000000ff.
    CLocaleDatabase()
        : m_name(QStringLiteral("vorn_t_c_%1")
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
    {
        // The maintenance connection goes to the server's own database and stays open, because
        // PostgreSQL cannot drop the database a session is connected to.
        Connection::Params params = TestSupport::TestDatabase::serverParams();
        m_maintenance = Connection::open(params);
        // PostgreSQL takes a locale other than template1's only when the copy is made from
        // template0.
        m_maintenance->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' "
                                           "LC_CTYPE 'C' TEMPLATE template0")
                                .arg(m_name));
        // Only the database name changes, so the second connection uses the same server and login
        // as the maintenance one.
        params.database = m_name;
        m_connection = Connection::open(params);
    }
    ~CLocaleDatabase()
    {
        // The test's own session is closed before the drop. WITH (FORCE) ends any session still
        // connected to the database.
        m_connection.reset();
        m_maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    // A copy would drop the same database a second time when it is destroyed.
    CLocaleDatabase(const CLocaleDatabase&) = delete;
    CLocaleDatabase& operator=(const CLocaleDatabase&) = delete;
    Connection& connection() { return *m_connection; }

private:
    QString m_name;
    // Both connections are owned here, and the destructor releases them in its own order.
    std::unique_ptr<Connection> m_maintenance, m_connection;
};

// QtTest runs each private slot as a test. A slot whose name ends in _data supplies the rows that
// the slot of the same name reads with QFETCH.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    void splitScript_data();
    void splitScript();
    void positionalParams_data();
    void positionalParams();
    void quoteName_data();
    void quoteName();
    void likeMatches_data();
    void likeMatches();
    void ignoredStatements();
    void dateOrderIsReadIntoTheStatement_data();
    void dateOrderIsReadIntoTheStatement();
    void dateOrderRefusesWhatNamesNoDay_data();
    void dateOrderRefusesWhatNamesNoDay();
    void rowsWritten_data();
    void rowsWritten();
    void dateTimeText_data();
    void dateTimeText();

    void tableAndColumnExistence();
    void catalogueSnapshotAnswersAsTheServer();
    void catalogueSnapshotSeesItsOwnChanges();
    void catalogueSnapshotAndAnotherWorkstation();
    void compositeKeyAndReservedNames();
    void datesAndDayArithmetic();
    void caseInsensitiveComparisonFoldsCyrillic_data();
    void caseInsensitiveComparisonFoldsCyrillic();
    void typedTextInLike_data();
    void typedTextInLike();
    void ukrainianCollationOrder();
    void collationOverEveryCharacterWidth();
    void expressionHelpers();
    void runScriptRunsEachStatement();
    void runScriptNamesFailingStatement();

    void orderedAlike_data();
    void orderedAlike();
    void nullOrderOnlyWhereAColumnMayBeEmpty_data();
    void nullOrderOnlyWhereAColumnMayBeEmpty();
    void emptyValuesOrderedAlike_data();
    void emptyValuesOrderedAlike();
    void cyrillicMatchingWhateverTheDatabaseLocale_data();
    void cyrillicMatchingWhateverTheDatabaseLocale();
    void databaseCreatedWithCyrillicLocale();
    void serverWithoutIcuCollation_data();
    void serverWithoutIcuCollation();
};
