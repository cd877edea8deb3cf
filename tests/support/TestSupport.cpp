/*
 * Prepares each test process and provides small helpers for the suites. scratchRoot is one
 * temporary folder per process, made on first use; prepareProcess, TempFolder and TestDatabase
 * create their folders under it. runOnce wraps QTest::qExec, turning an escaping exception into
 * one failure and putting back the fatal-signal handlers the run replaced. The rest cover typing,
 * files, conversion errors and a scoped TZ.
 */
#include "TestSupport.h"

#include "platform/db/Transaction.h"
#include "platform/text/AppError.h"
#include "platform/text/WorkstationLocale.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <csignal>
#include <ctime>
#include <exception>
#include <iterator>

namespace TestSupport {

namespace {
QTemporaryDir& processRoot()
{
    // A function-local static, so every caller shares one path, removed when the process exits
    // normally.
    static QTemporaryDir root(QDir::tempPath() + QLatin1String("/vorn-test-XXXXXX"));
    return root;
}
} // namespace

QString scratchRoot()
{
    return processRoot().path();
}

namespace {

// The signals Qt Test's crash handler takes while a run lasts.
constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGILL,
                                 SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};

// What handled each fatal signal before a run (the default, or the
// sanitizer's), put back when it ends: Qt Test leaves its handler in place of
// a default one, and the handler of the next run then calls it for ever.
class FatalSignalActions
{
public:
    FatalSignalActions()
    {
        // A null new action only reads each current handler.
        for (size_t i = 0; i < std::size(kFatalSignals); ++i)
            sigaction(kFatalSignals[i], nullptr, &m_actions[i]);
    }
    // Runs whether qExec returns or throws, because it is a destructor.
    ~FatalSignalActions()
    {
        for (size_t i = 0; i < std::size(kFatalSignals); ++i)
            sigaction(kFatalSignals[i], &m_actions[i], nullptr);
    }
    FatalSignalActions(const FatalSignalActions&) = delete;
    FatalSignalActions& operator=(const FatalSignalActions&) = delete;

private:
    struct sigaction m_actions[std::size(kFatalSignals)];
};

} // namespace

int runOnce(QObject& tests, int argc, char** argv)
{
    const FatalSignalActions restored;
    try {
        return QTest::qExec(&tests, argc, argv);
    } catch (const std::exception& e) {
        qCritical("the run ended on an exception: %s", e.what());
    } catch (...) {
        qCritical("the run ended on an exception");
    }
    // Reached only after an exception, which counts as one failure.
    return 1;
}

// Must run before the application object exists, since Qt reads QT_QPA_PLATFORM when it starts.
void prepareProcess()
{
    const QString root = scratchRoot();
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
    qputenv("XDG_CONFIG_HOME", (root + QLatin1String("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QLatin1String("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QLatin1String("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QLatin1String("/runtime")).toUtf8());
    // The runtime folder is owner-only, as XDG requires of a runtime directory.
    QFile::setPermissions(root + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WorkstationLocale::setCurrent(WorkstationLocale::ukrainian());
}

void watchWriteLock()
{
    // awake is emitted each time the event loop wakes to process events, so any event handled
    // inside a write transaction stops the process.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [] {
        if (Transaction::openOnThisThread() > 0)
            qFatal("window events processed while a write transaction is open: the write lock "
                   "would wait for the user");
    });
}

TempFolder::TempFolder() : m_dir(scratchRoot() + QLatin1String("/work-XXXXXX")) {}

void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // Key_unknown with the character as text delivers any character without needing a key
        // code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

QString conversionErrorOf(const std::function<void()>& work)
{
    try {
        // Only ConversionError is caught; any other exception passes on to the test.
        work();
    } catch (const ConversionError& error) {
        return error.text();
    }
    return QStringLiteral("(no error)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both the value and whether TZ was set are kept, so an unset TZ is restored as unset, not as
// empty.
ScopedTimeZone::ScopedTimeZone(const QByteArray& zone)
    : m_previous(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // tzset makes the C library reread TZ, which otherwise it would not see.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_wasSet)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace TestSupport
