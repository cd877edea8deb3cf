/*
 * Tests the program's start: the TAbout splash, which checks the work folder's path, writes a
 * Windows-1251 startup log and unpacks a report archive, and the StartUp driver, which logs in,
 * builds the data modules and shows TMain. Each test builds a StartupFixture and moves into a
 * fresh subfolder with enterFolder, because the splash works from the current folder. Dialog
 * answers are queued on a DialogScript before show() or run(), since the dialogs appear inside
 * those calls. Failing starts are provoked by first starting normally, so the catalogue exists,
 * and then changing the catalogue over a separate connection.
 */
#include "data/StartupFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "platform/text/DelphiFormat.h"
#include "platform/text/WorkstationLocale.h"

#include "data/Data2.h"
#include "data/FPassword.h"
#include "data/FSetup.h"
#include "platform/db/CatalogFiles.h"
#include "platform/db/Connection.h"
#include "platform/text/CodePage.h"
#include "shell/FAbout.h"
#include "shell/FMain.h"
#include "shell/ReportArchive.h"
#include "shell/StartUp.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <zip.h>

namespace {

// A folder below the fixture's work folder, made the current folder.
QString enterFolder(const StartupFixture& fixture, const QString& name)
{
    const QString path = fixture.work.filePath(name);
    QDir().mkpath(path);
    QDir::setCurrent(path);
    // Returns the path as Qt reports it after the change, which is the form the code under test
    // reads and writes into the log.
    return QDir::currentPath();
}

QStringList logLines(const QString& folder)
{
    QString text;
    CodePage::readFile1251(TAbout::logFileName(folder), text);
    // The final CRLF leaves an empty last piece, which is dropped so last() is the last written
    // line. For example, "a\r\nb\r\n" splits to a, b and an empty piece, and a and b are kept.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A zip archive of the given entries.
bool makeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        // With the free flag at 0 the source only points at the bytes, which live in entries until
        // zip_close writes them. That is why the archive is closed before returning.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add refused still belongs to the caller and is freed here.
            // zip_discard drops the archive without writing a partial file.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

std::function<int(QDialog&)> pressLogin(bool ok)
{
    return [ok](QDialog& form) {
        // dynamic_cast to a reference throws std::bad_cast when the open dialog is not the
        // password dialog, so scripts out of order fail loudly.
        auto& dlg = dynamic_cast<TPasswordDlg&>(form);
        (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        return 0;
    };
}

// Starts once in a new folder below the fixture's work folder and logs in,
// so that the catalogue is there; then changes it with `statement` behind the
// program's back. Whether that first start went through.
bool startThenChangeCatalogue(const StartupFixture& fixture, const QString& folder,
                              const QString& statement)
{
    enterFolder(fixture, folder);
    {
        // The inner scope destroys the script and the StartUp before the catalogue is changed, so
        // the program's objects are gone when the statement runs.
        DialogScript script;
        script->modal(pressLogin(true));
        StartUp start;
        if (!start.run())
            return false;
    }
    // Connects to the local server with empty user and password strings, outside the program.
    auto connection = Connection::open(CatalogFiles::catalogParams(
        QStringLiteral("(local)"), QStringLiteral("Tarn"), QString(), QString()));
    connection->exec(statement);
    return true;
}

} // namespace

class TestStartupShell : public QObject
{
    Q_OBJECT
private slots:
    void startFolderChecks_data();
    void startFolderChecks();
    void logHeaderAndSteps();
    void logTableOpenTexts_data();
    void logTableOpenTexts();
    void gaugeStopsAtItsEnd();
    void missingPictureIsNoError();
    void archiveUnpackedOnce();
    void archiveEntriesStayInside();
    void mainWindowFolders_data();
    void mainWindowFolders();
    void startReachesMainWindow();
    void cancelledStartEnds();
    void failedCheckStopsBeforeConnecting();
    void failedDataModuleEndsStart();
    void catalogueLackingASharedTableEndsStart();
    void missingRunRightEndsStart();
};

void TestStartupShell::startFolderChecks_data()
{
    QTest::addColumn<int>("length"); // 0: as the name is
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    const QString advice =
        QStringLiteral("Пропоную Вам скорегувати найменування папок або перенести робочу папку "
                       "в іншу папку !");
    // The limit is 100 characters: 100 passes and 101 warns. Ї, і and the apostrophe are refused
    // while є passes. With both faults, the long-path warning comes before the letter warning.
    QTest::newRow("100 characters") << 100 << "" << QStringList();
    QTest::newRow("101 characters") << 101 << "" << QStringList{TAbout::longPathText()};
    QTest::newRow("capital Ї") << 0 << "Їжак" << QStringList{TAbout::badLettersText()};
    QTest::newRow("і") << 0 << "дім" << QStringList{TAbout::badLettersText()};
    QTest::newRow("apostrophe") << 0 << "o'clock" << QStringList{TAbout::badLettersText()};
    QTest::newRow("є passes") << 0 << "Європа" << QStringList();
    QTest::newRow("both checks") << 120 << "ї"
                                 << QStringList{TAbout::longPathText(), TAbout::badLettersText()};
    QVERIFY(TAbout::badLettersText().endsWith(advice));
}

void TestStartupShell::startFolderChecks()
{
    QFETCH(int, length);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    StartupFixture fixture;
    QString folderName = name;
    if (length > 0) {
        // Padding makes the whole path exactly length characters. For example, with a 40-character
        // work path and the name "ї", base is 42 and 78 'd' letters are added to reach 120.
        const int base = fixture.work.path().length() + 1 + name.length();
        QVERIFY(length > base);
        folderName += QString(length - base, QLatin1Char('d'));
    }
    const QString folder = enterFolder(fixture, folderName);
    if (length > 0)
        QCOMPARE(folder.length(), length);

    DialogScript script;
    // One OK per expected warning. An unexpected extra message would find no queued answer.
    for (int i = 0; i < messages.size(); ++i)
        script->answer(mrOk);
    TAbout about;
    about.show();
    QCOMPARE(script->shownTexts(), messages);
    // StopStart is set exactly when at least one warning was shown.
    QCOMPARE(about.StopStart, !messages.isEmpty());
    // The log is written in any case.
    QCOMPARE(logLines(folder).value(6), QStringLiteral("Путь ") + folder);
}

void TestStartupShell::logHeaderAndSteps()
{
    StartupFixture fixture;
    const QString folder = enterFolder(fixture, QStringLiteral("run"));
    // A line from an earlier run proves the log is appended to, not replaced.
    QVERIFY(TestSupport::writeFile(TAbout::logFileName(folder), "earlier run\r\n"));
    DialogScript script;
    {
        TAbout about;
        about.show();
        QVERIFY(about.logOpen());
        QCOMPARE(about.VersionText, QStringLiteral("2.0.4.3"));
        // The first text is kept as given, while "dbo.Region" is logged without its prefix.
        about.LogTableOpen(QStringLiteral("Связь MS SQL 2000 базой Tarn"));
        about.LogTableOpen(QStringLiteral("dbo.Region"));
        // CloseLog ends the log with a single-space line. Later LogTableOpen calls only update the
        // splash label.
        about.CloseLog();
        about.LogTableOpen(QStringLiteral("TypeWorking")); // after the end: splash only
        QCOMPARE(about.LabelLoad->text(), QStringLiteral("Открытие таблицы TypeWorking"));
    }
    const QStringList lines = logLines(folder);
    // One earlier line, an eight-line header ending in " ", then the two opened names and the
    // closing " ".
    QCOMPARE(lines.size(), 1 + 8 + 3);
    QCOMPARE(lines[0], QStringLiteral("earlier run"));
    QCOMPARE(lines[1],
             QLatin1Char('!') + QCoreApplication::applicationName() + QStringLiteral(" 2.0.4.3"));
    QVERIFY(QDateTime::fromString(lines[2], QStringLiteral("dd.MM.yyyy hh:mm:ss")).isValid());
    QVERIFY(lines[4].startsWith(QStringLiteral("Экран ")));
    QVERIFY(lines[4].contains(QChar(0x0445)));
    QVERIFY(lines[5].startsWith(QStringLiteral("Компьютер ")));
    QVERIFY(lines[6].startsWith(QStringLiteral("BDE ")));
    // After the four characters "BDE " comes a positive number.
    QVERIFY(lines[6].mid(4).toInt() > 0);
    QCOMPARE(lines[7], QStringLiteral("Путь ") + folder);
    QCOMPARE(lines[8], QStringLiteral(" "));
    QCOMPARE(lines.mid(9), (QStringList{QStringLiteral("Связь MS SQL 2000 базой Tarn"),
                                        QStringLiteral("Region"), QStringLiteral(" ")}));
    // The log is Windows-1251: "Экран" and the Cyrillic х (code 0xF5) of the screen line.
    const QByteArray bytes = TestSupport::readFile(TAbout::logFileName(folder));
    QVERIFY(bytes.contains("\xDD\xEA\xF0\xE0\xED "));
    QVERIFY(bytes.contains('\xF5'));
}

void TestStartupShell::logTableOpenTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("shown");
    // Only a lowercase "dbo." at the very start is stripped. The label puts "Открытие таблицы "
    // before a table name, but the sentence row shows that some texts are displayed unchanged.
    QTest::newRow("engine table") << "dbo.Region"
                                  << "Region"
                                  << "Открытие таблицы Region";
    QTest::newRow("dbo. inside") << "Xdbo.Region"
                                 << "Xdbo.Region"
                                 << "Открытие таблицы Xdbo.Region";
    QTest::newRow("capital DBO.") << "DBO.Region"
                                  << "DBO.Region"
                                  << "Открытие таблицы DBO.Region";
    QTest::newRow("sentence") << "Открытие таблиц общего назначения:"
                              << "Открытие таблиц общего назначения:"
                              << "Открытие таблиц общего назначения:";
}

void TestStartupShell::logTableOpenTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    StartupFixture fixture;
    const QString folder = enterFolder(fixture, QStringLiteral("texts"));
    DialogScript script;
    {
        TAbout about;
        about.show();
        about.LogTableOpen(name);
        QCOMPARE(about.LabelLoad->text(), shown);
    }
    // Read after the splash has been destroyed at the end of the scope.
    QCOMPARE(logLines(folder).last(), logged);
}

void TestStartupShell::gaugeStopsAtItsEnd()
{
    StartupFixture fixture;
    enterFolder(fixture, QStringLiteral("gauge"));
    DialogScript script;
    TAbout about;
    about.show();
    // The gauge holds 80 steps. The 85 calls below push it past that, and the value stays at its
    // maximum instead of overflowing.
    QCOMPARE(about.GreedLoad->maximum(), 80);
    for (int i = 0; i < 85; ++i)
        about.LogTableOpen(QStringLiteral("T"));
    QCOMPARE(about.GreedLoad->value(), 80);
}

void TestStartupShell::missingPictureIsNoError()
{
    StartupFixture fixture;
    enterFolder(fixture, QStringLiteral("plain"));
    DialogScript script;
    TAbout about;
    about.show();
    // The fresh folder holds no picture, so the splash shows none and the start is not stopped.
    QVERIFY(about.Image1->pixmap().isNull());
    QVERIFY(!about.StopStart);
}

void TestStartupShell::archiveUnpackedOnce()
{
    StartupFixture fixture;
    const QString folder = enterFolder(fixture, QStringLiteral("unpack"));
    const QString reports = folder + QStringLiteral("/Reports");
    QDir().mkpath(reports);
    // No archive: nothing happens.
    QVERIFY(!ReportArchive::unpackIfNeeded(reports));
    QVERIFY(QFile::copy(QStringLiteral(VORN_SHIPPED_ARCHIVE), ReportArchive::archiveFile(reports)));
    DialogScript script;
    {
        TAbout about;
        about.show();
    }
    // The first show unpacks the archive and leaves a marker file next to the reports.
    QVERIFY(QFile::exists(ReportArchive::markerFile(reports)));
    QVERIFY(QFile::exists(reports + QStringLiteral("/README.txt")));
    // With the marker in place a later start leaves the folder as it is.
    QVERIFY(TestSupport::writeFile(reports + QStringLiteral("/README.txt"), "edited"));
    {
        TAbout about;
        about.show();
    }
    QCOMPARE(TestSupport::readFile(reports + QStringLiteral("/README.txt")), QByteArray("edited"));
}

void TestStartupShell::archiveEntriesStayInside()
{
    TestSupport::TempFolder folder;
    const QString reports = folder.file(QStringLiteral("Reports"));
    QDir().mkpath(reports);
    const QString archive = ReportArchive::archiveFile(reports);
    // Two entries aim outside the folder, one above it and one by an absolute path. Extraction
    // still reports success, writes nothing beside the folder and unpacks the legitimate entry.
    QVERIFY(makeZip(archive, {{QStringLiteral("../outside.txt"), "x"},
                              {QStringLiteral("/abs.txt"), "x"},
                              {QStringLiteral("sub/inside.fr3"), "ok"}}));
    QVERIFY(ReportArchive::extract(archive, reports));
    QVERIFY(!QFile::exists(folder.file(QStringLiteral("outside.txt"))));
    QCOMPARE(TestSupport::readFile(reports + QStringLiteral("/sub/inside.fr3")), QByteArray("ok"));
    // An archive that does not exist reports false.
    QVERIFY(!ReportArchive::extract(folder.file(QStringLiteral("none.zip")), reports));
}

void TestStartupShell::mainWindowFolders_data()
{
    QTest::addColumn<QVariant>("work");     // Null: value missing
    QTest::addColumn<QVariant>("reports");  // Null: value missing
    QTest::addColumn<QString>("startPath"); // "<cwd>" stands for the current folder
    QTest::addColumn<QString>("reportPath");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << "<cwd>"
                                    << "<cwd>/Reports";
    // The stored report folder is trimmed of spaces and its trailing slash, so " /srv/r/ " becomes
    // "/srv/r".
    QTest::newRow("stored folders") << QVariant("/srv/w") << QVariant(" /srv/r/ ") << "/srv/w"
                                    << "/srv/r";
    // Empty stored strings count as values, not as missing ones. The start path stays empty and
    // the report path becomes "/Reports", the work path plus the subfolder.
    QTest::newRow("empty work folder") << QVariant("") << QVariant("") << ""
                                       << "/Reports";
}

void TestStartupShell::mainWindowFolders()
{
    QFETCH(QVariant, work);
    QFETCH(QVariant, reports);
    QFETCH(QString, startPath);
    QFETCH(QString, reportPath);
    StartupFixture fixture;
    if (!work.isNull())
        StartupFixture::setMachineValue(QStringLiteral("PathWorkFiles"), work.toString());
    if (!reports.isNull())
        StartupFixture::setMachineValue(QStringLiteral("PathReports"), reports.toString());
    startPath.replace(QStringLiteral("<cwd>"), QDir::currentPath());
    reportPath.replace(QStringLiteral("<cwd>"), QDir::currentPath());
    TMain main;
    QCOMPARE(main.StartPath, startPath);
    QCOMPARE(main.WorkPath, startPath);
    QCOMPARE(main.ReportPath, reportPath);
    // Creating a TMain makes it the instance that MainFolders::current() returns.
    QCOMPARE(&MainFolders::current(), static_cast<MainFolders*>(&main));
}

void TestStartupShell::startReachesMainWindow()
{
    StartupFixture fixture;
    StartProgress::install(nullptr);
    const QString folder = enterFolder(fixture, QStringLiteral("start"));
    DialogScript script;
    script->modal(pressLogin(true));
    // A machine left at the C locale: the program still speaks Ukrainian.
    QLocale::setDefault(QLocale::c());
    WorkstationLocale::setCurrent(WorkstationLocale::fromLocale(QLocale::c()));
    {
        StartUp start;
        QVERIFY(start.run());
        QCOMPARE(WorkstationLocale::current().decimalSeparator, QLatin1Char(','));
        // In that locale the comma is the decimal separator and a no-break space groups thousands:
        // 2575 becomes "2 575,00".
        QCOMPARE(DelphiFormat::formatFloat(QStringLiteral("#,##0.00"), 2575),
                 QStringLiteral("2\u00A0575,00"));
        QCOMPARE(QLocale().standaloneMonthName(12), QStringLiteral("грудень"));
        QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));
        QVERIFY(start.mainWindow()->isVisible());
        QVERIFY(start.splash()->isHidden());
        QVERIFY(start.splash()->DM2Created);
        QVERIFY(!start.splash()->StopStart);
        QVERIFY(start.dataModule()->Connected());
        QVERIFY(start.splash()->DM1Created);
        QVERIFY(start.journalModule());
        QVERIFY(start.catalogueModule());
        QVERIFY(FormRegistry::exists<TSetup>());
        QCOMPARE(start.mainWindow()->VersionText, QStringLiteral("2.0.4.3"));
        QCOMPARE(Main(), start.mainWindow());
        QCOMPARE(DM2(), start.dataModule());
    }
    const QStringList lines = logLines(folder);
    QVERIFY(lines.contains(QStringLiteral("Связь MS SQL 2000 базой Tarn")));
    QVERIFY(lines.contains(QStringLiteral("Region")));
    QVERIFY(lines.contains(QStringLiteral("Agreement")));
    // The last module to load writes the closing single-space line.
    QCOMPARE(lines.last(), QStringLiteral(" ")); // the last module ended the log
    QVERIFY(script->finished());
}

void TestStartupShell::cancelledStartEnds()
{
    StartupFixture fixture;
    StartProgress::install(nullptr);
    const QString folder = enterFolder(fixture, QStringLiteral("cancel"));
    DialogScript script;
    script->modal(pressLogin(false));
    StartUp start;
    QVERIFY(!start.run());
    // After a cancelled login the driver holds no splash, window or data module. The log still
    // keeps the connection line written before the login.
    QVERIFY(!start.splash());
    QVERIFY(!start.mainWindow());
    QVERIFY(!start.dataModule());
    // The log ends with the connection line: no table and no closing line.
    QCOMPARE(logLines(folder).last(), QStringLiteral("Связь MS SQL 2000 базой Tarn"));
}

void TestStartupShell::failedCheckStopsBeforeConnecting()
{
    StartupFixture fixture;
    StartProgress::install(nullptr);
    // The apostrophe in the folder name fails the letter check.
    enterFolder(fixture, QStringLiteral("it's"));
    DialogScript script;
    script->answer(mrOk); // the letter check's warning; no connection dialog follows
    StartUp start;
    QVERIFY(!start.run());
    // finished() together with the single expected text proves no login dialog was opened.
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts(), QStringList{TAbout::badLettersText()});
    QVERIFY(!start.mainWindow());
}

void TestStartupShell::failedDataModuleEndsStart()
{
    StartupFixture fixture;
    // A shared reference table the program does not create lost the column
    // its list is ordered by.
    QVERIFY(startThenChangeCatalogue(fixture, QStringLiteral("broken"),
                                     QStringLiteral("Alter Table TypeDoc Rename Column Name To "
                                                    "Title")));
    // Removing the user store shows that Server is written afresh even though this start fails.
    QFile::remove(Registry(Registry::Root::CurrentUser).storeFile());
    DialogScript script;
    // Login, then OK to the error message that ends the start; the last shown message must be of
    // error type.
    script->modal(pressLogin(true)).answer(mrOk);
    StartUp start;
    QVERIFY(!start.run());
    QVERIFY(script->finished());
    QCOMPARE(script->shown().last().type, MsgType::Error);
    QVERIFY(!start.mainWindow());
    // The connection values are written on the way out all the same.
    QCOMPARE(StartupFixture::userValue(QStringLiteral("Server")), QStringLiteral("(local)"));
}

// A shared reference table the program does not create has gone missing:
// the start says in words that the database is not prepared, naming the
// table and the utility that prepares it, and asks for the connection
// again; cancelled, the start ends without a main window.
void TestStartupShell::catalogueLackingASharedTableEndsStart()
{
    StartupFixture fixture;
    QVERIFY(startThenChangeCatalogue(fixture, QStringLiteral("unprepared"),
                                     QStringLiteral("Drop Table TypeReg")));
    QFile::remove(Registry(Registry::Root::CurrentUser).storeFile());
    DialogScript script;
    // Login, acknowledge the not-prepared message, then cancel the repeated login.
    script->modal(pressLogin(true)).acknowledge().modal(pressLogin(false));
    StartUp start;
    QVERIFY(!start.run());
    QVERIFY(script->finished());
    // The second shown text must be the not-prepared message built from the database, the server
    // and the missing table.
    QCOMPARE(script->shownTexts().value(1),
             TDM2::catalogueNotPreparedText(QStringLiteral("Tarn"), QStringLiteral("(local)"),
                                            {QStringLiteral("TypeReg")}));
    QVERIFY(!start.mainWindow());
    QVERIFY(!start.dataModule());
}

void TestStartupShell::missingRunRightEndsStart()
{
    StartupFixture fixture;
    QVERIFY(
        startThenChangeCatalogue(fixture, QStringLiteral("norights"),
                                 QStringLiteral("Delete From RoleLnk Where ID_TypeRole = 173")));
    DialogScript script;
    script->modal(pressLogin(true));
    StartUp start;
    QVERIFY(!start.run());
    QVERIFY(!start.mainWindow());
    QVERIFY(!start.dataModule());
}

VORN_TEST_MAIN(TestStartupShell)
#include "tst_startup_shell.moc"
