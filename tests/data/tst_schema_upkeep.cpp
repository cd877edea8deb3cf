#include "support/TcpProxy.h"
#include "support/TestDatabase.h"
#include "support/TestSupport.h"

#include "data/SchemaInstaller.h"

#include "platform/db/Connection.h"

#include <QTest>

// How the schema's upkeep fails when the connection does: in the
// connection's words, never as a table that cannot be made.
class TestSchemaUpkeep : public QObject
{
    Q_OBJECT
private slots:
    void tableMadeOverALostConnection();

private:
    TestSupport::TempFolder m_work;
};

namespace {

const QString kLost = QStringLiteral("З'єднання з базою даних втрачено");

} // namespace

// The connection is cut as the statement that creates a missing table goes
// out: the failure says the connection was lost, with nothing about the table.
void TestSchemaUpkeep::tableMadeOverALostConnection()
{
    if (qEnvironmentVariableIsEmpty("VORN_TEST_PG"))
        QSKIP("VORN_TEST_PG is not set");
    TestSupport::TestDatabase database(Engine::PostgreSQL);
    TestSupport::TcpProxy proxy(database.params());
    QVERIFY(proxy.listening());
    auto db = Connection::open(proxy.params());
    SchemaInstaller installer(*db, m_work.path());
    QVERIFY(!db->tableExists(QStringLiteral("AgrPay")));
    proxy.cutAt("CREATE TABLE AgrPay");
    try {
        installer.ensureTable(QStringLiteral("AgrPay"));
        QFAIL("the table was made over a cut connection");
    } catch (const DbError& error) {
        QVERIFY(proxy.faultDone());
        QCOMPARE(error.cause(), DbError::Cause::ConnectionLost);
        QVERIFY2(error.text().startsWith(kLost), qPrintable(error.text()));
        QVERIFY2(!error.text().contains(QStringLiteral("таблиц")), qPrintable(error.text()));
    }
    // The connection is opened again, and the table made then.
    QVERIFY(installer.ensureTable(QStringLiteral("AgrPay")));
    QVERIFY(database.connection().tableExists(QStringLiteral("AgrPay")));
}

VORN_TEST_MAIN(TestSchemaUpkeep)
#include "tst_schema_upkeep.moc"
