/*
 * The utility's main window. The open button picks a file and calls AttachDatabase, which stages
 * the file, detaches any database already under the name, installs the copy and cleans the
 * registry. The two run buttons execute the memo's text on a fresh connection, and one of them
 * shows the result rows in the grid. m_server is opened lazily by server() and reset after each
 * attach. closeConnection empties the grid's model before the connection goes, because the model's
 * query holds the driver.
 */
#include "attach/FMain.h"

#include "attach/CatalogName.h"
#include "attach/CatalogServer.h"
#include "attach/DataSourceForm.h"
#include "attach/ProductWords.h"
#include "attach/RegistryCleanup.h"
#include "attach/SqlText.h"
#include "platform/db/Connection.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MemoBox.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

// Builds a flat tool button with a hint and one of the style's standard icons.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint,
                         QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// Runs the work; an error it raises goes on with a first line that says what failed.
template <class Work> void saying(const QString& lead, Work&& work)
{
    // Only AppError gains the lead line, as the lead, a newline, then the original text; any other
    // exception passes through unchanged.
    try {
        work();
    } catch (const AppError& error) {
        throw AppError(lead + QLatin1Char('\n') + error.text());
    }
}

} // namespace

TMain::TMain(QWidget* parent)
    : QMainWindow(parent), cbSQLServers(new QComboBox(this)), cbDatabase(new QComboBox(this)),
      Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)), Edit3(new QLineEdit(this)),
      SpeedButton1(speedButton(this, "SpeedButton1", QStringLiteral("Выбор базы данных"),
                               QStyle::SP_DialogOpenButton)),
      SpeedButton2(speedButton(this, "SpeedButton2", QStringLiteral("Выполнить SQL запрос"),
                               QStyle::SP_MediaPlay)),
      SpeedButton3(speedButton(this, "SpeedButton3", QStringLiteral("Открыть базу данных"),
                               QStyle::SP_FileDialogContentsView)),
      SpeedButton4(speedButton(this, "SpeedButton4", QStringLiteral("Источники данных ODBC"),
                               QStyle::SP_DriveNetIcon)),
      Memo1(new MemoBox(this)), DBGrid1(new QTableView(this)), StatusBar1(new QStatusBar(this)),
      m_queryModel(new QSqlQueryModel(this))
{
    // FormCreate runs after buildControls, because it selects an item of the combo box filled
    // there.
    buildControls();
    FormCreate();
}

TMain::~TMain()
{
    // Releases the model's query, the connection and the server, in that order.
    closeConnection();
}

void TMain::buildControls()
{
    setWindowTitle(
        QStringLiteral("Attach for Tarn6, VORN2, Selk2, Ombra  [Подключить базу данных]"));
    cbSQLServers->setObjectName(QStringLiteral("cbSQLServers"));
    cbSQLServers->setEditable(true);
    cbSQLServers->addItem(QStringLiteral("(local)"));
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    cbDatabase->setEditable(true);
    cbDatabase->addItems({QStringLiteral("master"), QStringLiteral("Tarn"), QStringLiteral("VORN"),
                          QStringLiteral("Selk"), QStringLiteral("Tovret")});
    // Index 1 preselects the second listed name; FormCreate may choose another one.
    cbDatabase->setCurrentIndex(1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setText(QStringLiteral("sa"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    // Read from the registry under the local-machine root, with a built-in value when the setting
    // is absent.
    Edit3->setText(defaultPassword());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_queryModel);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->addWidget(new QLabel(QStringLiteral("Сервер"), central), 0, 0);
    grid->addWidget(cbSQLServers, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Имя"), central), 0, 2);
    grid->addWidget(Edit2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("База данных"), central), 1, 0);
    grid->addWidget(cbDatabase, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), central), 1, 2);
    grid->addWidget(Edit3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Файл MDF"), central), 2, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);
    fileRow->addWidget(SpeedButton4);
    grid->addLayout(fileRow, 2, 1, 1, 3);
    auto* sqlRow = new QHBoxLayout;
    sqlRow->addWidget(new QLabel(QStringLiteral("SQL запрос"), central), 1);
    sqlRow->addWidget(SpeedButton2);
    sqlRow->addWidget(SpeedButton3);
    grid->addLayout(sqlRow, 3, 0, 1, 4);
    grid->addWidget(Memo1, 4, 0, 1, 4);
    grid->addWidget(DBGrid1, 5, 0, 1, 4);
    grid->setRowStretch(4, 1);
    grid->setRowStretch(5, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setCentralWidget(central);
    resize(720, 560);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
}

void TMain::FormCreate()
{
    // A negative result keeps the preselected item.
    const int item = ProductWords::startItem(QDir::currentPath());
    if (item >= 0)
        cbDatabase->setCurrentIndex(item);
}

QString TMain::defaultPassword()
{
    // The firm's servers are set up with this password for "sa"; a site
    // that uses another one changes the setting, never the program.
    return Registry(Registry::Root::LocalMachine)
        .readString(QStringLiteral("\\SOFTWARE\\Attach"), QStringLiteral("DefaultPassword"),
                    QStringLiteral("pumbo"));
}

QString TMain::successText(const QString& name, const QString& file)
{
    return QStringLiteral("База данных %1 успешно присоеденена из файла ").arg(name) + file;
}

QString TMain::doneText()
{
    return QStringLiteral("SQL запрос успешно выполнен !");
}

QString TMain::emptyQueryText()
{
    return QStringLiteral("Не задан текст SQL запроса.");
}

QString TMain::failedText()
{
    return QStringLiteral("SQL запрос не выполнен !");
}

QString TMain::connectFailedText(const QString& server, const QString& database)
{
    return QStringLiteral("Не удалось подключиться к базе данных \"%1\" на сервере \"%2\":")
        .arg(database, server);
}

QString TMain::sqlFailedText()
{
    return QStringLiteral("Ошибка выполнения SQL запроса:");
}

QString TMain::attachFailedText(const QString& name)
{
    return QStringLiteral("База данных \"%1\" не присоединена:").arg(name);
}

CatalogServer& TMain::server()
{
    // Opened with the server, login and password fields as they are at the first call, then reused
    // until it is reset.
    if (!m_server)
        m_server = CatalogServer::open(cbSQLServers->currentText(), Edit2->text(), Edit3->text());
    return *m_server;
}

void TMain::closeConnection()
{
    // The model's query must let go of the driver before the connection goes.
    m_queryModel->clear();
    // Clearing the model alone still leaves a query object; setting an empty query drops it, so
    // nothing refers to the connection when it is reset below.
    m_queryModel->setQuery(QSqlQuery());
    m_connection.reset();
    m_server.reset();
}

bool TMain::AttachDatabase(const QString& Name, const QString& MdfFile)
{
    // No connection of this window may stay on the database while it is detached.
    closeConnection();
    // Runs on success and on a throw, so the next action opens the server again with the fields as
    // they are then.
    const auto closeServer = qScopeGuard([this] { m_server.reset(); });
    CatalogServer& target = server();
    CatalogName::check(Name);
    // Loaded and checked under a temporary name first: a file that does not
    // fit leaves the old database where it is.
    const std::unique_ptr<StagedCatalog> staged = target.stage(Name, MdfFile);
    // The order matters: staging comes first, then the old database goes aside, then the copy is
    // installed. If detaching throws, the staged object's destructor removes the copy and the old
    // database stays where it was.
    if (DatabaseExists(Name))
        DetachDatabase(Name);
    staged->install(Name);
    // Registry cleanup runs only after the new database holds the name.
    RegistryCleanup::clean(Name);
    Dialogs::current().showMessage(successText(Name, MdfFile));
    // Every failure leaves by an exception, so the result is always true.
    return true;
}

bool TMain::DetachDatabase(const QString& Name)
{
    server().detachDatabase(Name);
    return true;
}

bool TMain::DatabaseExists(const QString& Name)
{
    return server().databaseExists(Name);
}

void TMain::SpeedButton1Click()
{
    const QString file = Dialogs::current().openFileName(
        QStringLiteral("Выбор базы данных"), QString(),
        QStringLiteral("База данных (*.sqlite *.sql);;Все файлы (*)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    Edit1->setText(file);
    const QString name = cbDatabase->currentText().trimmed();
    // saying puts the attach-failed line in front of any AppError, and guarded handles whatever is
    // thrown.
    Application::guarded(
        [&] { saying(attachFailedText(name), [&] { AttachDatabase(name, Edit1->text()); }); });
}

void TMain::openDatabaseConnection()
{
    closeConnection();
    const QString server = cbSQLServers->currentText();
    const QString database = cbDatabase->currentText().trimmed();
    saying(connectFailedText(server, database), [&] {
        m_connection = CatalogServer::openDatabase(server, database, Edit2->text(), Edit3->text());
    });
}

// The status tells how the last run ended; a failure is also shown with its reason.
void TMain::runSql(const std::function<void()>& work)
{
    StatusBar1->clearMessage();
    // done is what Application::guarded returns and selects which of the two status texts is
    // shown.
    const bool done = Application::guarded([&] {
        // Each run connects afresh with the current server, database, login and password.
        openDatabaseConnection();
        saying(sqlFailedText(), work);
    });
    StatusBar1->showMessage(done ? doneText() : failedText());
}

void TMain::SpeedButton2Click()
{
    // SqlText::runBatches gets the memo's whole text and the open connection.
    runSql([this] { SqlText::runBatches(*m_connection, Memo1->toPlainText()); });
}

void TMain::SpeedButton3Click()
{
    runSql([this] {
        const QString text = Memo1->toPlainText();
        // The driver reports an empty text with no reason of its own.
        if (text.trimmed().isEmpty())
            throw DbError(emptyQueryText());
        QSqlQuery query(m_connection->database());
        if (!query.exec(text))
            throw DbError(query.lastError().text() + QStringLiteral("\n") + text);
        // The query moves into the model, which keeps it, and so the connection, until
        // closeConnection clears it.
        m_queryModel->setQuery(std::move(query));
    });
}

void TMain::SpeedButton4Click()
{
    // The form lives on the stack; ShowModal returns only after it closes, and its own buttons
    // save or cancel.
    TDataSourceForm form(this);
    form.ShowModal();
}
