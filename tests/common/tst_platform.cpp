/*
 * Qt tests for three areas: registry-style string settings, language files applied to a form's
 * controls, and the HTML view. Each language test rewrites a registry key that sets the language
 * code and points the program directory at a temporary folder. It then builds a LanguageTestDlg,
 * calls LoadFormLanguage with a section name and reads back one text per control through shown().
 * The only language file written is Ukrainian, in code page 1251, by initTestCase. HTML tests give
 * text or URLs to HtmlView and check the plain text or whether a resource loads.
 */
#include "support/TestSupport.h"

#include "common/FormLanguage.h"
#include "common/HtmlView.h"
#include "common/StringSettings.h"
#include "platform/text/CodePage.h"
#include "platform/ui/TForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// A label class of its own: its texts are not translated.
class CaptionLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A dialog with one control of every translated kind.
class LanguageTestDlg : public TForm
{
    Q_OBJECT
public:
    LanguageTestDlg()
    {
        // The form's object name matches the [PasswordDlg] section of the language file and the
        // name the tests pass to LoadFormLanguage.
        setObjectName("PasswordDlg");
        setWindowTitle("Параметри доступу");
        auto* layout = new QVBoxLayout(this);
        add(layout, new QLabel("Ім'я серверу:"), "lbServer");
        add(layout, new QPushButton("Вхід"), "OKBtn");
        add(layout, new QPushButton("Відміна"), "CancelBtn");
        add(layout, new QLineEdit("sa"), "edUserName");
        add(layout, new QCheckBox("Зберегти"), "cbSave");
        add(layout, new CaptionLabel("Свій"), "lbOwn");
        // Each control's object name equals a key prefix in the language file, so a row in
        // languageApplied_data can find the control and its translated text.
        auto* speed = new QToolButton;
        speed->setText("?");
        speed->setToolTip("Help");
        add(layout, speed, "sbHelp");
        auto* toolBar = new QToolBar;
        auto* toolButton = new QToolButton;
        toolButton->setText("Open");
        toolButton->setToolTip("Open");
        toolBar->addWidget(toolButton);
        // The tool button sits inside the toolbar rather than directly in the layout, yet shown()
        // still finds it because findChild searches recursively.
        toolButton->setObjectName("tbOpen");
        layout->addWidget(toolBar);
        // The page, not the tab widget, carries the name tsMain; shown() reaches pages like it
        // through its final fallback, which asks the tab widget for that page's tab text.
        auto* pages = new QTabWidget;
        auto* page = new QWidget;
        page->setObjectName("tsMain");
        pages->addTab(page, "Main");
        layout->addWidget(pages);
        auto* tabs = new QTabBar;
        tabs->addTab("One");
        tabs->addTab("Two");
        add(layout, tabs, "tcPages");
        auto* status = new QStatusBar;
        status->addWidget(new QLabel("Ready"));
        status->addWidget(new QLabel("Idle"));
        add(layout, status, "sbStatus");
        auto* grid = new QTableView;
        // The model has zero rows and two columns, so only the horizontal header labels exist, and
        // the Columns[n].Title.Caption key targets them.
        auto* model = new QStandardItemModel(0, 2, grid);
        model->setHorizontalHeaderLabels({"Code", "Name"});
        grid->setModel(model);
        add(layout, grid, "grList");
        auto* group = new QGroupBox("Kind");
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(new QRadioButton("Person"));
        groupLayout->addWidget(new QRadioButton("Firm"));
        add(layout, group, "rgKind");
        // The action is parented to the dialog but added to no widget; it is still a child object,
        // so findChild locates it by name.
        auto* action = new QAction("Save", this);
        action->setObjectName("acSave");
    }

    // One text of a control, named "<control>" or "<control>.<aspect>".
    QString shown(const QString& what) const
    {
        // For "sbStatus.1" name is "sbStatus" and aspect is "1"; for "lbServer" aspect is empty;
        // for "" the name is empty and the window title is returned.
        const QString name = what.section('.', 0, 0);
        const QString aspect = what.section('.', 1);
        if (name.isEmpty())
            return windowTitle();
        QObject* object = findChild<QObject*>(name);
        // "hint" is tested before any type cast, so "sbHelp.hint" returns the tooltip while plain
        // "sbHelp" falls through to the button text.
        if (aspect == "hint")
            return static_cast<QWidget*>(object)->toolTip();
        if (auto* label = qobject_cast<QLabel*>(object))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return edit->text();
        if (auto* action = qobject_cast<QAction*>(object))
            return action->text();
        // The aspect is a zero-based index: "tcPages.1" reads the second tab, and an empty aspect
        // converts to 0.
        if (auto* tabs = qobject_cast<QTabBar*>(object))
            return tabs->tabText(aspect.toInt());
        // Only labels directly under the status bar are counted, in child order, so index 0 is
        // "Ready" and 1 is "Idle".
        if (auto* status = qobject_cast<QStatusBar*>(object))
            return status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)
                .at(aspect.toInt())
                ->text();
        if (auto* grid = qobject_cast<QTableView*>(object))
            return grid->model()->headerData(aspect.toInt(), Qt::Horizontal).toString();
        if (auto* group = qobject_cast<QGroupBox*>(object))
            return group->findChildren<QRadioButton*>().at(aspect.toInt())->text();
        // Every name not matched above is treated as a tab page: its index in the dialog's single
        // tab widget selects the tab text.
        auto* pages = findChild<QTabWidget*>();
        return pages->tabText(pages->indexOf(static_cast<QWidget*>(object)));
    }

private:
    // Adding the widget to the layout makes it a child of the dialog, which is what lets findChild
    // in shown() reach it by the name set here.
    static void add(QVBoxLayout* layout, QWidget* widget, const QString& name)
    {
        widget->setObjectName(name);
        layout->addWidget(widget);
    }
};

// A dialog two steps below the form base: its own caption stays.
class DerivedTestDlg : public LanguageTestDlg
{
    Q_OBJECT
};

// String settings, language files applied to a form, and the HTML view.
class TestPlatform : public QObject
{
    Q_OBJECT

    const QString kLanguageKey = QStringLiteral("\\SOFTWARE\\Pelora 2");
    // Holds the language files and note.html, and serves as ProgramDirectory in the settings.
    TestSupport::TempFolder m_folder;

    void chooseLanguage(const QString& language)
    {
        // The key is deleted first so that a Language value from an earlier test or data row
        // cannot carry over; with an empty language the value stays absent.
        Registry(Registry::Root::LocalMachine).deleteKey(kLanguageKey);
        if (!language.isEmpty())
            WriteRegString(Registry::Root::LocalMachine, kLanguageKey, "Language", language);
        WriteRegString(Registry::Root::LocalMachine, kLanguageKey, "ProgramDirectory",
                       m_folder.path() + "\\");
    }

    // The file name is built from the code, e.g. "ukr" gives "Pelora2_ukr.lng", and its text is
    // stored in code page 1251.
    void writeLanguageFile(const QString& language, const QString& text)
    {
        QVERIFY(CodePage::writeFile1251(m_folder.file("Pelora2_" + language + ".lng"), text));
    }

private slots:
    void initTestCase()
    {
        // The OtherDlg section also has an lbServer key, and its value must never reach
        // PasswordDlg. Several keys here have rows expecting the original text to stay, covering
        // check boxes, descendant label classes and tool button captions.
        writeLanguageFile("ukr", "[OtherDlg]\r\n"
                                 "lbServer.Caption=Чужий\r\n"
                                 "[PasswordDlg]\r\n"
                                 "Caption=Доступ до бази\r\n"
                                 "lbServer.Caption=Сервер:\r\n"
                                 "OKBtn.Caption=Увійти\r\n"
                                 "edUserName.Text=гість\r\n"
                                 "cbSave.Caption=Не змінюється\r\n"
                                 "lbOwn.Caption=Не змінюється\r\n"
                                 "sbHelp.Hint=Довідка\r\n"
                                 "tbOpen.Hint=Відкрити файл\r\n"
                                 "tbOpen.Caption=Не змінюється\r\n"
                                 "tsMain.Caption=Головна\r\n"
                                 "tcPages.Tabs[1]=Друга\r\n"
                                 "sbStatus.Panels[1].Text=Очікування\r\n"
                                 "grList.Columns[1].Title.Caption=Назва\r\n"
                                 "rgKind.Items[1]=Фірма\r\n"
                                 "acSave.Caption=Зберегти\r\n");
    }

    void registryValues()
    {
        const auto machine = Registry::Root::LocalMachine;
        const auto user = Registry::Root::CurrentUser;
        // The first check reads a value never written and expects the default back; the later
        // checks expect key paths to match regardless of case and the user root to be kept apart
        // from the machine root.
        QCOMPARE(ReadRegString(machine, "\\SOFTWARE\\Vorn2", "Missing", "типово"), "типово");
        QVERIFY(WriteRegString(machine, "\\SOFTWARE\\Vorn2", "Folder", "C:\\Робоча\\"));
        QCOMPARE(ReadRegString(machine, "\\SOFTWARE\\Vorn2", "Folder", ""), "C:\\Робоча\\");
        QCOMPARE(ReadRegString(machine, "\\software\\vorn2", "Folder", ""), "C:\\Робоча\\");
        QCOMPARE(ReadRegString(user, "\\SOFTWARE\\Vorn2", "Folder", "нема"), "нема");
        QCOMPARE(ReadRegString(machine, "\\SOFTWARE\\Other", "Folder", "нема"), "нема");
    }

    void registryWriteFailureReturnsFalse()
    {
        // A file where the settings folder would be makes the store unwritable.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // A plain file is put where the settings folder would be, so the store cannot create its
        // directory there.
        QVERIFY(TestSupport::writeFile(m_folder.file("blocked"), "x"));
        qputenv("XDG_CONFIG_HOME", m_folder.file("blocked").toUtf8());
        const bool written =
            WriteRegString(Registry::Root::LocalMachine, "\\SOFTWARE\\Vorn2", "Folder", "x");
        const QString read =
            ReadRegString(Registry::Root::LocalMachine, "\\SOFTWARE\\Vorn2", "Folder", "типово");
        // The variable is restored before the checks, because a failing QVERIFY returns early and
        // would otherwise leave later tests pointing at the blocked path.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(!written);
        QCOMPARE(read, "типово");
    }

    // Each row gives a shown() selector and the text expected after the Ukrainian file is applied;
    // rows marked "kept" check that an index with no key keeps its original text.
    void languageApplied_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("form caption") << ""
                                      << "Доступ до бази";
        QTest::newRow("label") << "lbServer"
                               << "Сервер:";
        QTest::newRow("button") << "OKBtn"
                                << "Увійти";
        QTest::newRow("button without key") << "CancelBtn"
                                            << "Відміна";
        QTest::newRow("edit text") << "edUserName"
                                   << "гість";
        QTest::newRow("check box is not translated") << "cbSave"
                                                     << "Зберегти";
        QTest::newRow("descendant class is not translated") << "lbOwn"
                                                            << "Свій";
        QTest::newRow("speed button hint") << "sbHelp.hint"
                                           << "Довідка";
        QTest::newRow("speed button keeps caption") << "sbHelp"
                                                    << "?";
        QTest::newRow("tool button hint") << "tbOpen.hint"
                                          << "Відкрити файл";
        QTest::newRow("tool button has no caption key") << "tbOpen"
                                                        << "Open";
        QTest::newRow("tab sheet") << "tsMain"
                                   << "Головна";
        QTest::newRow("tab control, tab 1") << "tcPages.1"
                                            << "Друга";
        QTest::newRow("tab control, tab 0 kept") << "tcPages.0"
                                                 << "One";
        QTest::newRow("status panel 1") << "sbStatus.1"
                                        << "Очікування";
        QTest::newRow("status panel 0 kept") << "sbStatus.0"
                                             << "Ready";
        QTest::newRow("grid column 1") << "grList.1"
                                       << "Назва";
        QTest::newRow("grid column 0 kept") << "grList.0"
                                            << "Code";
        QTest::newRow("radio item 1") << "rgKind.1"
                                      << "Фірма";
        QTest::newRow("radio item 0 kept") << "rgKind.0"
                                           << "Person";
        QTest::newRow("action") << "acSave"
                                << "Зберегти";
    }
    void languageApplied()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        // The code is upper-case while the file name uses "ukr", so this row expects the code to
        // match the file regardless of case.
        chooseLanguage("UKR");
        // A fresh form per row keeps texts changed by one row from affecting the next.
        LanguageTestDlg form;
        LoadFormLanguage("PasswordDlg");
        QCOMPARE(form.shown(what), expected);
    }

    // Rows in which no Ukrainian text should appear: no Language value, "rus" in either case, and
    // "eng", for which no file exists.
    void languageKeepsTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("no language value") << "";
        QTest::newRow("rus") << "rus";
        QTest::newRow("RUS") << "RUS";
        QTest::newRow("no such file") << "eng";
    }
    void languageKeepsTexts()
    {
        QFETCH(QString, language);
        chooseLanguage(language);
        LanguageTestDlg form;
        LoadFormLanguage("PasswordDlg");
        QCOMPARE(form.shown(""), "Параметри доступу");
        QCOMPARE(form.shown("lbServer"), "Ім'я серверу:");
    }

    // The file exists but has no NoSuchDlg section, so the dialog's texts must stay as built.
    void languageForUnknownFormChangesNothing()
    {
        chooseLanguage("ukr");
        LanguageTestDlg form;
        LoadFormLanguage("NoSuchDlg");
        QCOMPARE(form.shown("lbServer"), "Ім'я серверу:");
    }

    // One level further down the class hierarchy, the caption is expected to stay while the
    // control texts are still translated.
    void languageCaptionOnlyForDirectForms()
    {
        chooseLanguage("ukr");
        DerivedTestDlg form;
        LoadFormLanguage("PasswordDlg");
        QCOMPARE(form.shown(""), "Параметри доступу");
        QCOMPARE(form.shown("lbServer"), "Сервер:");
    }

    // The second call must replace the first text rather than append to it.
    void htmlTextReplacesTheLast()
    {
        HtmlView view;
        ShowHtmlText("<html><body><p>Перша примітка</p></body></html>", view);
        QCOMPARE(view.toPlainText(), "Перша примітка");
        ShowHtmlText("<html><body><b>Друга</b></body></html>", view);
        QCOMPARE(view.toPlainText(), "Друга");
    }

    // Remote schemes are expected to load nothing; only a local file URL gives a valid resource.
    void htmlResources_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << "http://example.com/note.html" << false;
        QTest::newRow("https") << "https://example.com/pic.png" << false;
        QTest::newRow("ftp") << "ftp://example.com/pic.png" << false;
        QTest::newRow("local file") << "file://LOCAL" << true;
    }
    void htmlResources()
    {
        QFETCH(QString, url);
        QFETCH(bool, loaded);
        QVERIFY(TestSupport::writeFile(m_folder.file("note.html"), "<p>local</p>"));
        // LOCAL is a placeholder replaced by the path of the file just written, giving a file URL
        // that points into the temporary folder.
        url.replace("LOCAL", m_folder.file("note.html"));
        HtmlView view;
        QCOMPARE(view.loadResource(QTextDocument::HtmlResource, QUrl(url)).isValid(), loaded);
    }

    // Both link-opening flags are expected off; the anchor text is still rendered as plain text.
    void htmlViewFollowsNoLinks()
    {
        HtmlView view;
        QVERIFY(!view.openLinks());
        QVERIFY(!view.openExternalLinks());
        ShowHtmlText("<a href=\"http://example.com\">посилання</a>", view);
        QCOMPARE(view.toPlainText(), "посилання");
    }
};

VORN_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
