// The test programs' own runner: a run that fails ends at once.
#include "support/TestSupport.h"

#include <QProcess>

class TestRunner : public QObject
{
    Q_OBJECT

private slots:
    void failingRunEndsAtOnce_data();
    void failingRunEndsAtOnce();
};

void TestRunner::failingRunEndsAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("exception out of initTestCase")
        << "exception"
        << "the run ended on an exception: the catalogue could not be created";
    QTest::newRow("abort in a test function") << "abort"
                                              << "a rule of the test was broken";
}

// The second run of a program fails: the program ends with a failure and
// says why, once. The crash handler that Qt Test leaves behind after a run
// no longer calls itself for ever (each time attaching a debugger, where
// one is installed), so that the program sat until ctest gave up on it.
void TestRunner::failingRunEndsAtOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FAILING_RUN", how);
    // Qt Test's own handler of the abort, not the sanitizer's.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0:handle_abort=0");
    environment.insert("QTEST_DISABLE_STACK_DUMP", "1");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(VORN_TEST_FAILING_RUN, QStringList());
    QVERIFY(program.waitForStarted(120000));
    const bool ended = program.waitForFinished(120000);
    if (!ended) {
        program.kill();
        program.waitForFinished(30000);
    }
    const QString output = QString::fromUtf8(program.readAll());
    QVERIFY2(ended, qPrintable(output.right(2000)));
    QVERIFY(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
    QVERIFY2(output.contains(said), qPrintable(output.right(2000)));
    QVERIFY2(output.count("Received signal") <= 1, qPrintable(output.right(2000)));
}

VORN_TEST_MAIN(TestRunner)
#include "tst_runner.moc"
