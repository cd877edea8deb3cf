// A test program whose second run fails as a run of a suite can fail, for
// tst_runner: FAILING_RUN names how. "exception": initTestCase throws (Qt
// Test throws it again out of the run); "abort": a test function aborts.
#include "support/TestSupport.h"

#include <stdexcept>

class FailingRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (++m_runs == 2 && qEnvironmentVariable("FAILING_RUN") == QLatin1String("exception"))
            throw std::runtime_error("the catalogue could not be created");
    }
    void works()
    {
        if (m_runs == 2 && qEnvironmentVariable("FAILING_RUN") == QLatin1String("abort"))
            qFatal("a rule of the test was broken");
    }

private:
    int m_runs = 0;
};

namespace {

// Two runs, as a suite run once per engine has.
int runTwice(QObject& tests, int argc, char** argv)
{
    const int failures = TestSupport::runOnce(tests, argc, argv);
    return failures + TestSupport::runOnce(tests, argc, argv);
}

} // namespace

VORN_TEST_MAIN_RUNNING(FailingRun, runTwice)
#include "failing_run.moc"
