#pragma once

#include "platform/ui/Application.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Test process set-up: settings, data and cache folders point into a fresh
// temporary folder, the screen is offscreen, and the workstation conventions
// are those of a Ukrainian workstation (",", dd.MM.yyyy).
namespace TestSupport {

void prepareProcess();
QString scratchRoot();
// Window events processed while this thread has a write transaction open
// (the write lock held while the program could wait for the user) stop the
// test at once. Set once the application exists.
void watchWriteLock();

// A temporary work folder removed at the end of the test.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The process runs in another time zone (a TZ value; empty: none set)
// until the end of the scope, whatever zone the test was started in.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray& zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray m_previous;
    bool m_wasSet;
};

// Types text into a widget key by key as a user would; unlike
// QTest::keyClicks it takes any letter, Cyrillic included.
void typeText(QWidget* widget, const QString& text);

// The text of the conversion error that `work` raises, or "(no error)".
QString conversionErrorOf(const std::function<void()>& work);

// Writes a file whole (UTF-8 or raw bytes); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Runs a test object once, as QTest::qExec does, and returns the number of
// failures. A run that fails ends at once: an exception that escapes the
// run (Qt Test throws again what initTestCase or cleanupTestCase threw)
// counts as one failure more, and the handlers of fatal signals the run
// leaves behind are taken down, so that a later abort ends the process
// rather than calling a handler of a run that is over, again and again.
int runOnce(QObject& tests, int argc, char** argv);

} // namespace TestSupport

// The main function of a test program: the process prepared as every test
// program wants it, then the test object run by `runTests(object, argc, argv)`.
#define VORN_TEST_MAIN_RUNNING(TestObject, runTests)                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestSupport::prepareProcess();                                                             \
        Application app(argc, argv);                                                               \
        TestSupport::watchWriteLock();                                                             \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return runTests(tc, argc, argv);                                                           \
    }

#define VORN_TEST_MAIN(TestObject) VORN_TEST_MAIN_RUNNING(TestObject, TestSupport::runOnce)
