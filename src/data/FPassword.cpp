/*
 * Builds the connection dialog and keeps its two name lists, stored as one-name-a-line files in
 * Windows-1251. The constructor builds the controls and then fills the server and database boxes
 * from the list files; each list falls back to a built-in default while its file is missing.
 * Closing the dialog writes the boxes' items back to those files. The static rememberConnected
 * adds names to the files without a dialog. A note label shows either the caller's note or, while
 * the new-catalogue check accepts the typed server and database, a text about the catalogue the
 * login will create.
 */
#include "data/FPassword.h"

#include "common/FormLanguage.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The default items of the two boxes, and the starting lists that addToList extends while a list
// file is missing.
const QStringList kServers = {QStringLiteral("(local)"), QStringLiteral("Tarn6")};
const QStringList kDatabases = {QStringLiteral("Tarn"), QStringLiteral("VORN")};

// Takes the items in order but not the edit text, so a name that was only typed into the box is
// never saved.
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// The names of a list file, or the dialog's own items while there is no file.
QStringList listed(const QString& path, const QStringList& items)
{
    // load fails when the file is missing or unreadable, and then the defaults are returned. An
    // existing empty file gives an empty list, not the defaults.
    QStringList names;
    return NameList::load(path, names) ? names : items;
}

void saveNames(const QString& path, const QStringList& names)
{
    if (!NameList::save(path, names))
        Dialogs::current().error(QStringLiteral("Не вдалося записати файл %1").arg(path));
}

// Adds the name to the list file unless it already holds it, ignoring case.
void addToList(const QString& path, const QStringList& items, const QString& name)
{
    // Example: with no Servers.lst and the name "srv", the file is written with the two default
    // servers followed by "srv".
    QStringList names = listed(path, items);
    if (!names.contains(name, Qt::CaseInsensitive))
        names.append(name);
    saveNames(path, names);
}

// Replaces the items, keeping the text the box shows.
void replaceItems(QComboBox* box, const QStringList& items)
{
    // clear() also empties the edit text, so it is saved first and restored after the new items
    // are added.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

QComboBox* editableCombo(const char* name, const QStringList& items, const QString& text)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // With NoInsert, pressing Enter does not add typed text to the items, so FormClose saves only
    // loaded or default names.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setEditText(text);
    return box;
}

QLabel* label(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

bool NameList::load(const QString& path, QStringList& names)
{
    if (!QFileInfo::exists(path))
        return false;
    QString text;
    if (!CodePage::readFile1251(path, text))
        return false;
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The empty tail is dropped and the CRs
    // are chopped, leaving "a" and "b". An empty file yields an empty list and true.
    names = text.split(QLatin1Char('\n'));
    // A final line end closes the last line; it does not start another.
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    for (QString& name : names)
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
    return true;
}

bool NameList::save(const QString& path, const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QLatin1String("\r\n");
    return CodePage::writeFile1251(path, text);
}

TPasswordDlg::TPasswordDlg(QString listFolder, QWidget* parent)
    : TForm(parent), m_listFolder(std::move(listFolder))
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Параметри доступу"));
    // FormCreate fills the boxes that buildControls creates, so this order is required.
    buildControls();
    FormCreate();
}

QString TPasswordDlg::serversFile(const QString& listFolder)
{
    return QDir(listFolder).filePath(QStringLiteral("Servers.lst"));
}

QString TPasswordDlg::databasesFile(const QString& listFolder)
{
    return QDir(listFolder).filePath(QStringLiteral("Databases.lst"));
}

void TPasswordDlg::buildControls()
{
    cbServerVersia = editableCombo(
        "cbServerVersia", {QStringLiteral("2000"), QStringLiteral("2005")}, QStringLiteral("2000"));
    cbServerName = editableCombo("cbServerName", kServers, QStringLiteral("(local)"));
    cbDatabase = editableCombo("cbDatabase", kDatabases, QStringLiteral("Tarn"));
    edUserName = new QLineEdit;
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit;
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbSave = new QCheckBox(QStringLiteral("Зберегти параметри доступу до бази даних"));
    cbSave->setObjectName(QStringLiteral("cbSave"));
    lbNote = label("lbNote", QString());
    lbNote->setWordWrap(true);
    lbNote->hide();
    OKBtn = new QPushButton(QStringLiteral("Вхід"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Відміна"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* form = new QFormLayout;
    form->addRow(label("Label5", QStringLiteral("MS SQL Server")), cbServerVersia);
    form->addRow(label("Label1", QStringLiteral("Ім'я серверу:")), cbServerName);
    form->addRow(label("Label2", QStringLiteral("База даних:")), cbDatabase);
    form->addRow(label("Label3", QStringLiteral("Користувач:")), edUserName);
    form->addRow(label("Label4", QStringLiteral("Пароль:")), edPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(cbSave);
    layout->addWidget(lbNote);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(270, 229);

    // Esc closes as Cancel through QDialog::reject.
    connect(OKBtn, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // Only the user's own changes of the version choose a server.
    connect(cbServerVersia, &QComboBox::textActivated, this, &TPasswordDlg::cbServerVersiaChange);
    connect(cbServerVersia->lineEdit(), &QLineEdit::textEdited, this,
            &TPasswordDlg::cbServerVersiaChange);
    // The new-catalogue text depends on the server, the database and the login, so a change to any
    // of them recomputes the note.
    for (QComboBox* box : {cbServerName, cbDatabase})
        connect(box, &QComboBox::editTextChanged, this, &TPasswordDlg::updateNote);
    connect(edUserName, &QLineEdit::textChanged, this, &TPasswordDlg::updateNote);
}

void TPasswordDlg::FormCreate()
{
    LoadFormLanguage(objectName());
    QStringList names;
    // replaceItems runs only after a successful load, and each successful load overwrites names,
    // so reusing the list for both files is harmless.
    if (NameList::load(serversFile(m_listFolder), names))
        replaceItems(cbServerName, names);
    if (NameList::load(databasesFile(m_listFolder), names))
        replaceItems(cbDatabase, names);
}

// A typed name is not added here: only a connection that succeeds adds it.
void TPasswordDlg::FormClose()
{
    // Writes back the boxes' items, which typing does not change. This creates the files from the
    // defaults when they are missing, and a failed write shows an error.
    const QString servers = serversFile(m_listFolder);
    const QString databases = databasesFile(m_listFolder);
    for (const auto& [path, box] : {std::pair{servers, cbServerName}, {databases, cbDatabase}})
        saveNames(path, comboItems(box));
}

void TPasswordDlg::rememberConnected(const QString& listFolder, const QString& server,
                                     const QString& database)
{
    addToList(serversFile(listFolder), kServers, server);
    addToList(databasesFile(listFolder), kDatabases, database);
}

void TPasswordDlg::setNote(const QString& note)
{
    m_note = note;
    updateNote();
}

void TPasswordDlg::askForPassword(const QString& note)
{
    // FormShow reads this flag to open on the password rather than the login.
    m_focusPassword = true;
    setNote(note);
}

void TPasswordDlg::setNewCatalogueCheck(std::function<bool(const QString&, const QString&)> check)
{
    m_isNewCatalogue = std::move(check);
    updateNote();
}

QString TPasswordDlg::newCatalogueText(const QString& database, const QString& login)
{
    return QStringLiteral("Бази даних «%1» ще немає: її буде створено під час входу, а пароль, "
                          "введений тут, стане паролем користувача «%2» до неї.")
        .arg(database, login);
}

void TPasswordDlg::updateNote()
{
    const QString database = cbDatabase->currentText();
    // With no check set, isNew stays false and the caller's note is shown.
    const bool isNew = m_isNewCatalogue && m_isNewCatalogue(cbServerName->currentText(), database);
    // The new-catalogue text takes precedence over m_note, which is kept and returns once the
    // check no longer holds.
    const QString note = isNew ? newCatalogueText(database, edUserName->text()) : m_note;
    lbNote->setText(note);
    lbNote->setVisible(!note.isEmpty());
}

void TPasswordDlg::FormShow()
{
    // When askForPassword was called, the password is selected so that typing replaces it;
    // otherwise focus starts on the login.
    if (m_focusPassword) {
        edPassword->setFocus();
        edPassword->selectAll();
    } else {
        edUserName->setFocus();
    }
}

void TPasswordDlg::cbServerVersiaChange(const QString& text)
{
    // "2000" selects "(local)"; any other text, including "2005" or a typed version, selects
    // "Tarn6".
    cbServerName->setEditText(text == QLatin1String("2000") ? QStringLiteral("(local)")
                                                            : QStringLiteral("Tarn6"));
}
