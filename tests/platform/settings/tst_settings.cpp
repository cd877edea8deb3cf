/*
 * Exercises the Registry store and the IniFile class through Qt Test slots. Registry keys and
 * values are written under a root, read back with defaults, matched without regard to case, and
 * deleted along with their subkeys. They live in a store file under Registry::storeFolder(), which
 * init() wipes before each slot so every Registry test starts with no keys at all. Each IniFile
 * test works in its own TestSupport::TempFolder and covers Cyrillic round trips, typed reads,
 * removing keys and sections, seeing another instance's writes, replacing the whole file on a
 * rewrite, and refusing values that hold line breaks.
 */
#include "support/TestSupport.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Qt Test runs each private slot as one test function and calls init() before every one; a slot
// ending in _data only adds rows, and the slot of the same name without the suffix runs once for
// each row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void registryStoreLivesInConfigFolder();
    void registryDefaultsOnMissingKeyOrValue();
    void registryCreatesKeysAndIgnoresCase();
    void registryRootsKeptApart();
    void registryValuesKeepAnyText_data();
    void registryValuesKeepAnyText();
    void registryDeleteKeyTakesSubkeys();
    void registryReportsUnwritableStore();
    void iniCyrillicSectionsAndKeysRoundTrip();
    void iniTypedValues_data();
    void iniTypedValues();
    void iniSectionsEraseAndDelete();
    void iniSeesWritesOfAnotherInstance();
    void iniRewriteIsAtomic();
    void iniRefusesLineBreaks();
};

void TestSettings::init()
{
    // Removing the whole folder, not single keys, empties both roots at once, so no slot sees keys
    // or a blocking directory left by an earlier one.
    QDir(Registry::storeFolder()).removeRecursively();
}

void TestSettings::registryStoreLivesInConfigFolder()
{
    // The store folder must lie under the scratch root set up by the test support, so the writes
    // these slots make stay inside that area.
    QVERIFY(Registry::storeFolder().startsWith(TestSupport::scratchRoot()));
    Registry machine(Registry::Root::LocalMachine);
    QVERIFY(machine.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Path"),
                                QStringLiteral("x")));
    // init() removed the folder, so the file existing now shows that the first write created it.
    QVERIFY(QFile::exists(machine.storeFile()));
}

void TestSettings::registryDefaultsOnMissingKeyOrValue()
{
    Registry reg;
    // The store is empty here, so the read finds neither key nor value and returns the supplied
    // default.
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Server"),
                            QStringLiteral("(local)")),
             QStringLiteral("(local)"));
    // The failed read above must not have created the key as a side effect.
    QVERIFY(!reg.keyExists(QStringLiteral("\\SOFTWARE\\Vorn2")));
    QVERIFY(reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Other"),
                            QStringLiteral("1")));
    // The key now exists because of the write above, yet a value name it lacks still yields the
    // default.
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Server"),
                            QStringLiteral("def")),
             QStringLiteral("def"));
    // An empty stored value is a value, not a missing one.
    QVERIFY(
        reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Empty"), QString()));
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Empty"),
                            QStringLiteral("def")),
             QString());
}

void TestSettings::registryCreatesKeysAndIgnoresCase()
{
    Registry reg;
    // One write to a four-level path creates every missing key along it; no createKey call is
    // needed first.
    QVERIFY(reg.writeString(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2"),
                            QStringLiteral("Server"), QStringLiteral("db1")));
    QVERIFY(reg.keyExists(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Vorn2")));
    // The parent is named in other letter case than written, and still it is found.
    QVERIFY(reg.keyExists(QStringLiteral("\\SOFTWARE\\odbc"))); // a parent key exists too
    // Here the path has no leading backslash but has a trailing one, and the letter case differs
    // in path and value name; all of it resolves to the value written above.
    QCOMPARE(reg.readString(QStringLiteral("SOFTWARE\\ODBC\\odbc.ini\\VORN2\\"),
                            QStringLiteral("server")),
             QStringLiteral("db1"));
    // Subkey names come back spelled as first written, "ODBC.INI", not as the queried path spells
    // its parents.
    QCOMPARE(reg.subKeys(QStringLiteral("\\Software\\ODBC")),
             QStringList{QStringLiteral("ODBC.INI")});
    // createKey makes a key that holds no values, which keyExists still reports.
    QVERIFY(reg.createKey(QStringLiteral("\\SOFTWARE\\Empty")));
    QVERIFY(reg.keyExists(QStringLiteral("\\SOFTWARE\\Empty")));
    QVERIFY(reg.valueNames(QStringLiteral("\\SOFTWARE\\Empty")).isEmpty());
}

void TestSettings::registryRootsKeptApart()
{
    // Two Registry objects with different roots share one store folder; their keys and values of
    // the same name must not mix.
    Registry machine(Registry::Root::LocalMachine);
    Registry user(Registry::Root::CurrentUser);
    QVERIFY(machine.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Login"),
                                QStringLiteral("m")));
    QVERIFY(user.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Login"),
                             QStringLiteral("u")));
    QCOMPARE(machine.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Login")),
             QStringLiteral("m"));
    QCOMPARE(user.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Login")),
             QStringLiteral("u"));
    // Deleting the key under one root must leave the same path under the other root in place.
    QVERIFY(user.deleteKey(QStringLiteral("\\SOFTWARE\\Vorn2")));
    QVERIFY(!user.keyExists(QStringLiteral("\\SOFTWARE\\Vorn2")));
    QVERIFY(machine.keyExists(QStringLiteral("\\SOFTWARE\\Vorn2")));
}

void TestSettings::registryValuesKeepAnyText_data()
{
    // Each row is text that a line-based store could misread: non-ASCII letters, backslashes, CR
    // LF with a literal backslash-n, and brackets with an equals sign and semicolon.
    QTest::addColumn<QString>("value");
    QTest::newRow("cyrillic") << QStringLiteral("Обласна рада, вул. Ґрунтова");
    QTest::newRow("windows path") << QStringLiteral("C:\\Program Files\\Vorn2\\");
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\\nthree");
    QTest::newRow("equals and brackets") << QStringLiteral("[a]=b;c");
}

void TestSettings::registryValuesKeepAnyText()
{
    QFETCH(QString, value);
    Registry reg;
    QVERIFY(
        reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("Значення"), value));
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("значення")),
             value);
}

void TestSettings::registryDeleteKeyTakesSubkeys()
{
    Registry reg;
    QVERIFY(reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2\\Sub"), QStringLiteral("a"),
                            QStringLiteral("1")));
    QVERIFY(reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("b"),
                            QStringLiteral("2")));
    QVERIFY(reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn22"), QStringLiteral("c"),
                            QStringLiteral("3")));
    // deleteValue removes only the named value; the key itself still exists for the deleteKey
    // below.
    QVERIFY(reg.deleteValue(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("b")));
    QVERIFY(!reg.valueExists(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("b")));
    // deleteKey removes the key and its "Sub" subkey, but it must match whole path segments: the
    // sibling whose name only begins with the same letters survives.
    QVERIFY(reg.deleteKey(QStringLiteral("\\SOFTWARE\\Vorn2")));
    QVERIFY(!reg.keyExists(QStringLiteral("\\SOFTWARE\\Vorn2\\Sub")));
    QVERIFY(
        reg.keyExists(QStringLiteral("\\SOFTWARE\\Vorn22"))); // a sibling with a longer name stays
}

void TestSettings::registryReportsUnwritableStore()
{
    // The folder is made first so that a directory can then be created at the store file's own
    // path.
    QVERIFY(QDir().mkpath(Registry::storeFolder()));
    Registry reg;
    // A folder where the store file should be makes every write fail.
    QVERIFY(QDir().mkpath(reg.storeFile()));
    // The blocked write must report failure, and the read after it falls back to the default, not
    // to the value it tried to write.
    QVERIFY(!reg.writeString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("x"),
                             QStringLiteral("1")));
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("x"),
                            QStringLiteral("d")),
             QStringLiteral("d"));
    // The blocking directory is removed here as well, though init() also clears the folder before
    // the next slot.
    QDir(reg.storeFile()).removeRecursively();
}

void TestSettings::iniCyrillicSectionsAndKeysRoundTrip()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("vorn2.ini"));
    {
        // The writing instance lives in its own block and is destroyed before the raw bytes are
        // read below.
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("Фільтр Договори"), QStringLiteral("Замовник"),
                                QStringLiteral("Дем'ян")));
        QVERIFY(
            ini.writeString(QStringLiteral("Main"), QStringLiteral("Top"), QStringLiteral(" 10 ")));
    }
    const QByteArray bytes = TestSupport::readFile(path);
    // The raw file must hold the section header and the key=value line as UTF-8, spelled exactly
    // as written.
    QVERIFY(bytes.contains(QStringLiteral("[Фільтр Договори]").toUtf8()));
    QVERIFY(bytes.contains(QStringLiteral("Замовник=Дем'ян").toUtf8()));
    IniFile again(path);
    // Section and key are asked for in other letter case, so Cyrillic case is ignored on lookup.
    QCOMPARE(
        again.readString(QStringLiteral("фільтр договори"), QStringLiteral("ЗАМОВНИК"), QString()),
        QStringLiteral("Дем'ян"));
    QCOMPARE(again.readSection(QStringLiteral("Фільтр Договори")),
             QStringList{QStringLiteral("Замовник")});
    QCOMPARE(again.readString(QStringLiteral("Main"), QStringLiteral("Top"), QString()),
             QStringLiteral("10"));
    // A rewrite keeps the key as first written.
    QVERIFY(again.writeString(QStringLiteral("ФІЛЬТР ДОГОВОРИ"), QStringLiteral("замовник"),
                              QStringLiteral("x")));
    // A fresh instance confirms that the rewrite changed the value while keeping the key's first
    // spelling.
    QCOMPARE(IniFile(path).readSectionValues(QStringLiteral("Фільтр Договори")),
             QStringList{QStringLiteral("Замовник=x")});
}

void TestSettings::iniTypedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<bool>("asBool");
    QTest::newRow("one") << "1" << 1 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("negative") << "-5" << -5 << true;
    // A 0x prefix is read as hex: 0x1F gives 31, and as a bool it is true like any nonzero
    // integer, including -5.
    QTest::newRow("hex") << "0x1F" << 31 << true;
    QTest::newRow("not a number") << "abc" << 77 << true; // defaults: 77, true
    // Text that is not a number, or is empty, falls back to the defaults passed to readInteger and
    // readBool (77 and true).
    QTest::newRow("empty") << "" << 77 << true;
}

void TestSettings::iniTypedValues()
{
    QFETCH(QString, stored);
    QFETCH(int, asInteger);
    QFETCH(bool, asBool);
    TestSupport::TempFolder folder;
    IniFile ini(folder.file(QStringLiteral("t.ini")));
    QVERIFY(ini.writeString(QStringLiteral("S"), QStringLiteral("K"), stored));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 77), asInteger);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), asBool);
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("Missing"), 77), 77);
    // writeBool stores false as the text "0", as readString shows.
    QVERIFY(ini.writeBool(QStringLiteral("S"), QStringLiteral("B"), false));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("B"), QString()),
             QStringLiteral("0"));
}

void TestSettings::iniSectionsEraseAndDelete()
{
    TestSupport::TempFolder folder;
    IniFile ini(folder.file(QStringLiteral("t.ini")));
    QVERIFY(ini.writeInteger(QStringLiteral("A"), QStringLiteral("x"), 1));
    QVERIFY(ini.writeInteger(QStringLiteral("A"), QStringLiteral("y"), 2));
    QVERIFY(ini.writeInteger(QStringLiteral("B"), QStringLiteral("z"), 3));
    // Sections are listed in the order they were first written.
    QCOMPARE(ini.readSections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // deleteKey is given the section in lower case and the key in upper case, and still removes x
    // from A.
    QVERIFY(ini.deleteKey(QStringLiteral("a"), QStringLiteral("X")));
    QCOMPARE(ini.readSection(QStringLiteral("A")), QStringList{QStringLiteral("y")});
    // eraseSection also matches the section name without case and removes every key in it.
    QVERIFY(ini.eraseSection(QStringLiteral("b")));
    QVERIFY(!ini.sectionExists(QStringLiteral("B")));
    // A new instance on the same file confirms the erase reached the file, not only the first
    // instance.
    QVERIFY(!IniFile(ini.fileName()).sectionExists(QStringLiteral("B")));
}

void TestSettings::iniSeesWritesOfAnotherInstance()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.ini"));
    IniFile first(path);
    IniFile second(path);
    // Both instances write to the same path, one after the other.
    QVERIFY(first.writeString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(second.writeString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("22")));
    // first reads b, which second wrote after first's own write, so an instance does not answer
    // from the file as it last saw it.
    QCOMPARE(first.readString(QStringLiteral("S"), QStringLiteral("b"), QString()),
             QStringLiteral("22"));
    // second's write kept a from first: each write starts from the file's current content, not
    // from what that instance loaded earlier.
    QCOMPARE(IniFile(path).readSection(QStringLiteral("S")),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void TestSettings::iniRewriteIsAtomic()
{
    TestSupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.ini"));
    IniFile ini(path);
    QVERIFY(ini.writeString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1")));
    const QByteArray before = TestSupport::readFile(path);
    {
        // The new text goes to a new file that replaces the old one: a reader
        // of the old file never sees it truncated or half-written.
        QFile reader(path);
        // The reader opens the old file before the rewrite and keeps it open across it.
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(ini.writeString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("3")));
        // The open reader still gets the exact bytes from before the write, while a new read of
        // the path sees c=3.
        QCOMPARE(reader.readAll(), before);
        QVERIFY(TestSupport::readFile(path).contains("c=3"));
    }
    // With the folder read-only the temporary file cannot be made: the write
    // fails and the old file stays whole.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote =
        ini.writeString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    // Permissions are restored before anything is checked, so a failed check cannot leave the
    // folder locked for TempFolder's cleanup.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Some users can write into read-only folders anyway; if the write succeeded, the failure case
    // cannot be tested here.
    if (wrote)
        QSKIP("running as a user who can write into read-only folders");
    QVERIFY(!TestSupport::readFile(path).contains("b=2"));
    // No temporary files are left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});
}

void TestSettings::iniRefusesLineBreaks()
{
    TestSupport::TempFolder folder;
    IniFile ini(folder.file(QStringLiteral("t.ini")));
    // A value whose line breaks would begin a new section line in the file is refused outright.
    QVERIFY(!ini.writeString(QStringLiteral("S"), QStringLiteral("a"),
                             QStringLiteral("x\n[Evil]\ny=1")));
    // Nothing of the refused value reached the file, so no section of that name appears.
    QVERIFY(!ini.sectionExists(QStringLiteral("Evil")));
}

VORN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
