/*
 * Builds the settings form, fills its controls from the program's settings and writes them back on
 * save. The constructor builds the controls and then loads them. Every show, cancel and close
 * loads them again, so the controls keep the stored values unless a save goes through. A save
 * first checks every entry in m_numbers and the department code. It then writes each value through
 * writeSetting and the connection through StoredLogin, and ends by asking the data module and
 * MainFolders to apply the new lock wait and fonts. The tax rate rows are shown or hidden after
 * each load to match their checkboxes.
 */
#include "data/FSetup.h"

#include "common/StringSettings.h"
#include "common/TextParsing.h"
#include "data/Data2.h"
#include "data/SettingsKeys.h"
#include "data/StartLinks.h"
#include "data/StoredLogin.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every setting is read and written under the machine-wide root rather than the current user's.
constexpr auto Machine = Registry::Root::LocalMachine;

// Reads one named value under the program key and passes `def` along as its default; load supplies
// each setting's default here.
QString readSetting(const QString& name, const QString& def)
{
    return ReadRegString(Machine, SettingsKeys::program(), name, def);
}

void writeSetting(const QString& name, const QString& value)
{
    // A store that cannot be written leaves the value as it was, without a message.
    WriteRegString(Machine, SettingsKeys::program(), name, value);
}

// Flags are stored as the texts "1" and "0", the same text loadFlag compares against.
QString flagText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the exact text "1" checks the box; "0", "true", a blank or any other stored text leaves it
// unchecked.
void loadFlag(QCheckBox* box, const QString& name, const QString& def)
{
    box->setChecked(readSetting(name, def) == QLatin1String("1"));
}

// Restores a selection from its stored index. A number outside 0..count-1 clears the selection to
// -1 rather than picking a wrong item. With the five number parts, a stored "7" gives -1, and a
// later save writes "-1" back.
void loadChoice(QComboBox* box, const QString& name, const QString& def)
{
    const int index = TxtToInt(readSetting(name, def));
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QString withoutTrailingSeparator(QString path)
{
    // Only one separator is removed, so a path ending in two keeps one.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// The folder of a file picked in a dialog; for a file at a drive root such as "C:/a.fr3", the
// absolute path "C:/" becomes "C:".
QString folderOf(const QString& file)
{
    return withoutTrailingSeparator(QFileInfo(file).absolutePath());
}

// Each factory sets the object name to the member the widget is stored in; the widget gets its
// parent only when its layout is installed on the form.
QCheckBox* checkBox(const char* name, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* lineEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Editable boxes use NoInsert, so typed text stays as edit text and is never added to the items;
// the listed items serve only as suggestions.
QComboBox* comboBox(const char* name, const QStringList& items, bool editable)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QLabel* label(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    return l;
}

QToolButton* folderButton(const char* name)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// Lays the widgets out left to right and ends with a stretch, so they keep their natural widths at
// the left of the row.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return layout;
}

// Used to hide a tax's label, rate box and unit together while its checkbox is clear.
void setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// Whole settings take up to four digits. Decimal ones take up to nine digits with an optional
// comma or point and one to four decimals: "20,5" and "13" pass, while "20." and "1.23456" do not.
QString numberText(bool decimal)
{
    return decimal ? QStringLiteral("\\d{1,9}([.,]\\d{1,4})?") : QStringLiteral("\\d{1,4}");
}

// What a numeric setting accepts: a whole number, or a number with a decimal
// comma or point.
QRegularExpression numberPattern(bool decimal)
{
    // Anchored, so the whole text must match; "12a" fails even though it starts with digits.
    return QRegularExpression(QRegularExpression::anchoredPattern(numberText(decimal)));
}

// Keeps the box from taking anything but the digits of such a number. A
// minus stays as typed, so that the save refuses a negative number in words
// rather than storing the number without its sign.
void acceptNumbers(QWidget* box, bool decimal)
{
    // The validator is parented to the box and is deleted with it. While typing, Qt's validator
    // also lets partial input such as an empty box or "20." stand, which is why numbersValid
    // checks the full shape again on save.
    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QRegularExpression::anchoredPattern(
                                            QStringLiteral("-?") + numberText(decimal))),
                                        box);
    // Only line edits and combo boxes get a validator; any other widget is left unrestricted.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setValidator(validator);
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setValidator(validator);
}

// Combo boxes give their current text, which for the editable ones is the edit text; any other box
// is taken to be a line edit.
QString boxText(const QWidget* box)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    return qobject_cast<const QLineEdit*>(box)->text();
}

// Shared by the lock-wait row label and its entry in m_numbers, so the refusal message names the
// row exactly as it is shown.
const QString kLockWaitLabel = QStringLiteral("Очікування запису іншої робочої станції, с");

// The three format boxes store an index into this list, so its order is part of the stored values.
const QStringList kNumberParts = {QStringLiteral("номер"), QStringLiteral("год"),
                                  QStringLiteral("месяц"), QStringLiteral("день"),
                                  QStringLiteral("отдел")};

} // namespace

// Returns the one form the registry keeps; constructing it loads its controls.
TSetup& Setup()
{
    return FormRegistry::get<TSetup>();
}

TSetup::TSetup(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Setup"));
    setWindowTitle(QStringLiteral("Параметри"));
    buildControls();
    // Loads right after building, so the controls hold the stored values before anything reads
    // them.
    LoadOrSave(1);
}

// Must run before any load, since load dereferences every member pointer created here.
void TSetup::buildControls()
{
    Edit2 = lineEdit("Edit2");
    SpeedButton2 = folderButton("SpeedButton2");
    Edit1 = lineEdit("Edit1");
    SpeedButton1 = folderButton("SpeedButton1");
    DBFontName = lineEdit("DBFontName");
    DBFontSize = lineEdit("DBFontSize");
    DBFontSize->setMaximumWidth(50);
    SpeedButton7 = folderButton("SpeedButton7");
    SpeedButton7->setToolTip(QStringLiteral("Выбор символа"));
    edNamePlace = lineEdit("edNamePlace");
    edTeminBefore = lineEdit("edTeminBefore");
    edTeminAfter = lineEdit("edTeminAfter");

    cbAutoLogin = checkBox("cbAutoLogin", QStringLiteral("Автоматичний вхід в програму"));
    cbAutoNumber = checkBox("cbAutoNumber", QStringLiteral("Автоматичне створення номеру рахунку"));
    cbCalcNum = checkBox("cbCalcNum", QStringLiteral("Номери за внутрішнім номером запису"));
    cbNumScore = checkBox("cbNumScore", QStringLiteral("Однаковий номер рахунку, договору, акту"));
    cbFormatScore = checkBox("cbFormatScore", QStringLiteral("Формат номера рохунку 000/00/00"));
    cbFormat1 = comboBox("cbFormat1", kNumberParts, false);
    cbFormat2 = comboBox("cbFormat2", kNumberParts, false);
    cbFormat3 = comboBox("cbFormat3", kNumberParts, false);
    edUniqueCode = lineEdit("edUniqueCode");
    edUniqueCode->setMaximumWidth(50);

    cbNDS = checkBox("cbNDS", QStringLiteral("Платник ПДВ"));
    lbNDS = label("lbNDS", QStringLiteral("Відсоток"));
    edNDS =
        comboBox("edNDS", {QStringLiteral("13"), QStringLiteral("18"), QStringLiteral("20")}, true);
    lbPercent = label("lbPercent", QStringLiteral("%"));
    cbEDP = checkBox("cbEDP", QStringLiteral("Єдиний податок"));
    lbEDP = label("lbEDP", QStringLiteral("Відсоток"));
    edEDP = comboBox("edEDP", {QStringLiteral("6"), QStringLiteral("10")}, true);
    epPercent = label("epPercent", QStringLiteral("%"));
    cbExpertise = checkBox("cbExpertise", QStringLiteral("Державна експертиза"));
    lbExpertisePercent1 = label("lbExpertisePercent1", QStringLiteral("Відсоток"));
    edExpertisePercent = comboBox("edExpertisePercent", {QStringLiteral("3")}, true);
    lbExpertisePercent2 = label("lbExpertisePercent2", QStringLiteral("%"));
    lbExpertiseMinSum1 = label("lbExpertiseMinSum1", QStringLiteral("Мінімальна сума"));
    edExpertiseMinSum = comboBox("edExpertiseMinSum", {QStringLiteral("20")}, true);
    lbExpertiseMinSum2 = label("lbExpertiseMinSum2", QStringLiteral("грн."));

    cbAutoAppend =
        checkBox("cbAutoAppend", QStringLiteral("Автоматичне створення загальних положень"));
    cbIndex = checkBox("cbIndex", QStringLiteral("Використання коефіцієнтів індексації"));
    cbTermin_Date =
        checkBox("cbTermin_Date", QStringLiteral("Автоматичне заповнення дати здачі робіт"));
    cbShowScore = checkBox("cbShowScore", QStringLiteral("Відображення дати та номера рахунку"));

    edServer = lineEdit("edServer");
    cbDatabase = comboBox("cbDatabase", {QStringLiteral("Tarn"), QStringLiteral("VORN")}, true);
    // Start text only; load replaces it with the stored catalog.
    cbDatabase->setEditText(QStringLiteral("Tarn"));
    edLogin = lineEdit("edLogin");
    edPassword = lineEdit("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);

    // The password box is emptied on every load; the placeholder tells the user that a blank box
    // keeps the stored password.
    edPassword->setPlaceholderText(QStringLiteral("без змін"));
    lbConnectionNote =
        label("lbConnectionNote",
              QStringLiteral("Діють з наступного запуску. Пароль зберігається у сховищі паролів "
                             "системи; порожнє поле залишає збережений пароль."));
    lbConnectionNote->setWordWrap(true);
    edLockWait = lineEdit("edLockWait");
    edLockWait->setMaximumWidth(50);

    // Each box whose text must be a number, with the name used in refusal messages and whether
    // decimals are allowed. Only the lock wait carries a range.
    m_numbers = {{DBFontSize, QStringLiteral("Розмір шрифту списків"), false},
                 {edTeminBefore, QStringLiteral("Строк попередньої оплати, діб"), false},
                 {edTeminAfter, QStringLiteral("Строк остаточного розрахунку, діб"), false},
                 {edUniqueCode, QStringLiteral("Код відділу для рахунку та штрих-коду"), false},
                 {edNDS, QStringLiteral("Відсоток ПДВ"), true},
                 {edEDP, QStringLiteral("Відсоток єдиного податку"), true},
                 {edExpertisePercent, QStringLiteral("Відсоток державної експертизи"), true},
                 {edExpertiseMinSum, QStringLiteral("Мінімальна сума державної експертизи"), true},
                 {edLockWait, kLockWaitLabel, false, SettingsKeys::lockWaitLeast,
                  SettingsKeys::lockWaitMost}};
    // Validators come from the same list numbersValid walks, so a new numeric box needs only an
    // entry in m_numbers.
    for (const NumericSetting& number : m_numbers)
        acceptNumbers(number.box, number.decimal);

    BitBtn1 = new QPushButton(QStringLiteral("Зберегти"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, Зберегти is pressed by Enter in a line edit.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Відмінити"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* folders = new QFormLayout;
    folders->addRow(QStringLiteral("Путь до робочої папки"), row({Edit2, SpeedButton2}));
    folders->addRow(QStringLiteral("Путь до шаблонів"), row({Edit1, SpeedButton1}));
    Edit1->setMinimumWidth(300);
    Edit2->setMinimumWidth(300);
    // The lists' font as a row of its own, laid out like the rows around it.
    folders->addRow(QStringLiteral("Списки"),
                    row({new QLabel(QStringLiteral("Шрифт")), DBFontName,
                         new QLabel(QStringLiteral("Розмір")), DBFontSize, SpeedButton7}));
    folders->addRow(QStringLiteral("Населений пункт"), edNamePlace);
    folders->addRow(QStringLiteral("Строк попередньої оплати, діб"), edTeminBefore);
    folders->addRow(QStringLiteral("Строк остаточного розрахунку, діб"), edTeminAfter);

    auto* numbering = new QVBoxLayout;
    for (QCheckBox* box : {cbAutoLogin, cbAutoNumber, cbCalcNum, cbNumScore, cbFormatScore})
        numbering->addWidget(box);
    numbering->addLayout(row({cbFormat1, new QLabel(QStringLiteral("/")), cbFormat2,
                              new QLabel(QStringLiteral("/")), cbFormat3}));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Код відділу для рахунку та штрих-коду")));
    codeRow->addWidget(edUniqueCode);
    codeRow->addStretch();
    numbering->addLayout(codeRow);

    auto* taxes = new QGridLayout;
    taxes->addWidget(cbNDS, 0, 0);
    taxes->addLayout(row({lbNDS, edNDS, lbPercent}), 0, 1);
    taxes->addWidget(cbEDP, 1, 0);
    taxes->addLayout(row({lbEDP, edEDP, epPercent}), 1, 1);
    taxes->addWidget(cbExpertise, 2, 0);
    taxes->addLayout(row({lbExpertisePercent1, edExpertisePercent, lbExpertisePercent2}), 2, 1);
    taxes->addLayout(row({lbExpertiseMinSum1, edExpertiseMinSum, lbExpertiseMinSum2}), 3, 1);

    auto* journal = new QVBoxLayout;
    for (QCheckBox* box : {cbAutoAppend, cbIndex, cbTermin_Date, cbShowScore})
        journal->addWidget(box);

    auto* connection = new QFormLayout;
    connection->addRow(QStringLiteral("Сервер"), edServer);
    connection->addRow(QStringLiteral("База данных"), cbDatabase);
    connection->addRow(QStringLiteral("Ім'я"), edLogin);
    connection->addRow(QStringLiteral("Пароль"), edPassword);
    connection->addRow(lbConnectionNote);
    connection->addRow(kLockWaitLabel, edLockWait);

    // Wraps a layout in an untitled group box, which takes over the layout and its widgets.
    auto group = [](QLayout* content) {
        auto* box = new QGroupBox;
        box->setLayout(content);
        return box;
    };
    // Folders and numbering on the top row, taxes and the journal below, and the connection alone
    // in the last row.
    auto* grid = new QGridLayout;
    grid->addWidget(group(folders), 0, 0);
    grid->addWidget(group(numbering), 0, 1);
    grid->addWidget(group(taxes), 1, 0);
    grid->addWidget(group(journal), 1, 1);
    grid->addWidget(group(connection), 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    // Passing this installs the layout on the form, which reparents every widget beneath it to the
    // form.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The checkbox handlers listen to clicked, which setChecked does not emit, so load calls them
    // itself.
    connect(BitBtn1, &QPushButton::clicked, this, &TSetup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSetup::BitBtn2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TSetup::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSetup::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TSetup::SpeedButton7Click);
    connect(cbNDS, &QCheckBox::clicked, this, &TSetup::cbNDSClick);
    connect(cbEDP, &QCheckBox::clicked, this, &TSetup::cbEDPClick);
    connect(cbExpertise, &QCheckBox::clicked, this, &TSetup::cbExpertiseClick);
}

// Any mode other than 1 saves; the save button passes 2.
void TSetup::LoadOrSave(int mode)
{
    if (mode == 1)
        load();
    else
        save();
}

void TSetup::load()
{
    // The folder fields fall back to the folders MainFolders holds now.
    const MainFolders& main = MainFolders::current();
    Edit2->setText(readSetting(QStringLiteral("PathWorkFiles"), main.StartPath));
    Edit1->setText(readSetting(QStringLiteral("PathReports"), main.ReportPath));
    DBFontName->setText(readSetting(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif")));
    DBFontSize->setText(readSetting(QStringLiteral("FontSize"), QStringLiteral("8")));
    edNamePlace->setText(readSetting(QStringLiteral("NamePlace"), QString()));
    edTeminBefore->setText(readSetting(QStringLiteral("TeminBefore"), QStringLiteral("7")));
    edTeminAfter->setText(readSetting(QStringLiteral("TeminAfter"), QStringLiteral("5")));
    // Stored names differ from control names: cbAutoLogin is LoginPrompt, cbCalcNum is
    // VariantNumber, and cbNumScore is SplitNumber.
    loadFlag(cbAutoLogin, QStringLiteral("LoginPrompt"), QStringLiteral("1"));
    loadFlag(cbAutoNumber, QStringLiteral("AutoNumber"), QStringLiteral("1"));
    loadFlag(cbCalcNum, QStringLiteral("VariantNumber"), QStringLiteral("1"));
    loadFlag(cbNumScore, QStringLiteral("SplitNumber"), QStringLiteral("1"));
    loadFlag(cbFormatScore, QStringLiteral("FormatScore"), QStringLiteral("1"));
    // The default format is part 0, then part 2, then part 4 of kNumberParts.
    loadChoice(cbFormat1, QStringLiteral("Format1"), QStringLiteral("0"));
    loadChoice(cbFormat2, QStringLiteral("Format2"), QStringLiteral("2"));
    loadChoice(cbFormat3, QStringLiteral("Format3"), QStringLiteral("4"));
    edUniqueCode->setText(readSetting(QStringLiteral("UniqueCode"), QStringLiteral("00")));
    loadFlag(cbNDS, QStringLiteral("UseNDS"), QStringLiteral("1"));
    // setEditText shows the stored rate even when it is not one of the listed items.
    edNDS->setEditText(readSetting(QStringLiteral("PercentNDS"), QStringLiteral("20")));
    loadFlag(cbEDP, QStringLiteral("UseEDP"), QStringLiteral("0"));
    edEDP->setEditText(readSetting(QStringLiteral("PercentEDP"), QStringLiteral("10")));
    loadFlag(cbExpertise, QStringLiteral("UseExpLnd"), QStringLiteral("1"));
    edExpertisePercent->setEditText(readSetting(QStringLiteral("PercentExp"), QStringLiteral("3")));
    edExpertiseMinSum->setEditText(readSetting(QStringLiteral("MinSumExp"), QStringLiteral("20")));
    loadFlag(cbAutoAppend, QStringLiteral("AutoCreate"), QStringLiteral("1"));
    loadFlag(cbIndex, QStringLiteral("UseIndex"), QStringLiteral("1"));
    loadFlag(cbTermin_Date, QStringLiteral("AutoTerminDate"), QStringLiteral("1"));
    loadFlag(cbShowScore, QStringLiteral("ShowScore"), QStringLiteral("1"));
    edLockWait->setText(readSetting(SettingsKeys::lockWait(), SettingsKeys::lockWaitDefault()));
    loadConnection();
    // Brings the rate rows' visibility in line with the checkboxes just loaded.
    cbNDSClick();
    cbEDPClick();
    cbExpertiseClick();
}

// Writes each control's text as it stands and checks nothing, so callers validate first, as
// BitBtn1Click does.
void TSetup::save()
{
    writeSetting(QStringLiteral("PathWorkFiles"), Edit2->text());
    writeSetting(QStringLiteral("PathReports"), Edit1->text());
    writeSetting(QStringLiteral("FontName"), DBFontName->text());
    writeSetting(QStringLiteral("FontSize"), DBFontSize->text());
    writeSetting(QStringLiteral("NamePlace"), edNamePlace->text());
    writeSetting(QStringLiteral("TeminBefore"), edTeminBefore->text());
    writeSetting(QStringLiteral("TeminAfter"), edTeminAfter->text());
    // Runs right after PathReports is written, so MainFolders takes the new template folder
    // without a restart.
    updateReportPath();
    writeSetting(QStringLiteral("LoginPrompt"), flagText(cbAutoLogin));
    writeSetting(QStringLiteral("VariantNumber"), flagText(cbCalcNum));
    writeSetting(QStringLiteral("SplitNumber"), flagText(cbNumScore));
    writeSetting(QStringLiteral("FormatScore"), flagText(cbFormatScore));
    // Format choices are stored as indexes; no selection is written as "-1".
    writeSetting(QStringLiteral("Format1"), QString::number(cbFormat1->currentIndex()));
    writeSetting(QStringLiteral("Format2"), QString::number(cbFormat2->currentIndex()));
    writeSetting(QStringLiteral("Format3"), QString::number(cbFormat3->currentIndex()));
    writeSetting(QStringLiteral("AutoNumber"), flagText(cbAutoNumber));
    // saveConnection may write nothing; the settings after it are saved either way.
    saveConnection();
    writeSetting(QStringLiteral("UniqueCode"), edUniqueCode->text());
    writeSetting(QStringLiteral("UseNDS"), flagText(cbNDS));
    writeSetting(QStringLiteral("PercentNDS"), edNDS->currentText());
    writeSetting(QStringLiteral("UseEDP"), flagText(cbEDP));
    writeSetting(QStringLiteral("PercentEDP"), edEDP->currentText());
    writeSetting(QStringLiteral("UseExpLnd"), flagText(cbExpertise));
    writeSetting(QStringLiteral("PercentExp"), edExpertisePercent->currentText());
    writeSetting(QStringLiteral("MinSumExp"), edExpertiseMinSum->currentText());
    writeSetting(QStringLiteral("AutoCreate"), flagText(cbAutoAppend));
    writeSetting(QStringLiteral("UseIndex"), flagText(cbIndex));
    writeSetting(QStringLiteral("AutoTerminDate"), flagText(cbTermin_Date));
    writeSetting(QStringLiteral("ShowScore"), flagText(cbShowScore));
    // The new lock wait is stored first, and only then is the data module, when DM2 returns one,
    // asked to apply it.
    writeSetting(SettingsKeys::lockWait(), edLockWait->text());
    if (TDM2* dm2 = DM2())
        dm2->applyWriteLockWait();
    // Applied after FontName and FontSize have been written.
    MainFolders::current().ApplyGridFonts();
}

void TSetup::updateReportPath()
{
    MainFolders& main = MainFolders::current();
    // ReportPath is derived from the edit's text and the start folder rather than taken as typed.
    main.ReportPath = MainFolders::reportFolderFor(Edit1->text(), main.StartPath);
}

// The values the next start connects with; the password is never shown.
void TSetup::loadConnection()
{
    // The connection comes from StoredLogin, not from the store behind readSetting.
    const StoredLogin::Values values = StoredLogin::read();
    edServer->setText(values.server);
    cbDatabase->setEditText(values.catalog);
    edLogin->setText(values.login);
    // Emptied on each load, so a stored password is never shown and a later save passes one on
    // only when it is typed.
    edPassword->clear();
}

// The connection values are written only when both server and login are given;
// a typed password goes to the credential store, never to a settings file.
void TSetup::saveConnection()
{
    // A blank server or login skips the whole connection, a typed password included.
    if (edServer->text().isEmpty() || edLogin->text().isEmpty())
        return;
    StoredLogin::write({edServer->text(), cbDatabase->currentText(), edLogin->text()});
    if (!edPassword->text().isEmpty())
        StoredLogin::rememberPassword(edPassword->text());
}

QString TSetup::notANumberText(const QString& setting, const QString& text)
{
    // The text as typed, untrimmed, is quoted back; both messages end by saying the settings were
    // not saved.
    return QStringLiteral("«%1»: потрібне число, а не «%2». Параметри не збережено.")
        .arg(setting, text);
}

QString TSetup::outOfRangeText(const QString& setting, const QString& text, int least, int most)
{
    return QStringLiteral("«%1»: потрібне число від %2 до %3, а не «%4». Параметри не збережено.")
        .arg(setting, QString::number(least), QString::number(most), text);
}

// The first numeric setting whose text is not a number, or a number outside
// its range, is named in a message.
bool TSetup::numbersValid()
{
    // Entries are checked in m_numbers order and the first failure ends the check, so each attempt
    // shows one message at most.
    for (const NumericSetting& number : m_numbers) {
        const QString text = boxText(number.box).trimmed();
        bool whole = false;
        // The range test comes first and only for whole numbers. So "-5" as the lock wait gets the
        // range message, while "-5" as the font size, which has no range, fails the pattern and
        // gets the not-a-number message.
        const qlonglong value = text.toLongLong(&whole);
        // A most of 0 means no range; a text that is not a whole number, such as "2,5", skips this
        // test and is left to the pattern.
        if (number.most > 0 && whole && (value < number.least || value > number.most)) {
            Dialogs::current().showMessage(
                outOfRangeText(number.name, boxText(number.box), number.least, number.most));
            return false;
        }
        // A blank box fails here, because every accepted shape needs at least one digit.
        if (!numberPattern(number.decimal).match(text).hasMatch()) {
            Dialogs::current().showMessage(notANumberText(number.name, boxText(number.box)));
            return false;
        }
    }
    return true;
}

void TSetup::BitBtn1Click()
{
    if (!numbersValid()) {
        // Nothing is saved; the close brings the stored values back.
    } else if (TxtToFloat(edUniqueCode->text(), 0) >= 90) {
        Dialogs::current().showMessage(
            QStringLiteral("Код отдела для счёта и штрих-кода должен быть меньше 90 !"));
    } else {
        LoadOrSave(2);
    }
    // Set in every branch, so the form closes after a refusal as well as after a save, and done
    // reloads the controls either way.
    setModalResult(mrOk);
}

void TSetup::BitBtn2Click()
{
    // Loads before closing; done then loads once more.
    LoadOrSave(1);
    setModalResult(mrCancel);
}

void TSetup::done(int result)
{
    // After a save this reads back the values just written; after anything else it restores the
    // stored ones.
    LoadOrSave(1);
    TForm::done(result);
}

void TSetup::FormShow()
{
    // Each show starts from the stored values, even for a form kept from an earlier use.
    LoadOrSave(1);
}

void TSetup::SpeedButton1Click()
{
    // The template folder is chosen by picking any .fr3 file in it; only the folder is kept.
    const QString file =
        Dialogs::current().openFileName(QStringLiteral("Путь до шаблонів"), Edit1->text(),
                                        QStringLiteral("Шаблони звітів (*.fr3)"));
    if (!file.isEmpty())
        Edit1->setText(folderOf(file));
}

void TSetup::SpeedButton2Click()
{
    // The program file marks the work folder, as the firm's installations have it.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The filter lists only files named like the running program file, under the application's
    // name; the folder of the picked file becomes the work folder.
    const QString title = QCoreApplication::applicationName();
    const QString file =
        Dialogs::current().openFileName(QStringLiteral("Путь до робочої папки"), Edit2->text(),
                                        QStringLiteral("%1 (%2) (%2)").arg(title, program));
    if (!file.isEmpty())
        Edit2->setText(folderOf(file));
}

void TSetup::SpeedButton7Click()
{
    QFontDialog dialog(this);
    // The dialog opens on the font that is typed; a name that is not a font is left for Qt to
    // match.
    dialog.setCurrentFont(QFont(DBFontName->text().trimmed(), TxtToInt(DBFontSize->text())));
    // A cancelled dialog leaves both fields unchanged.
    if (Dialogs::current().execModal(dialog) != mrOk)
        return;
    const QFont font = dialog.selectedFont();
    DBFontName->setText(font.family());
    DBFontSize->setText(QString::number(font.pointSize()));
}

// Hiding a rate row does not stop its value from being saved.
void TSetup::cbNDSClick()
{
    setShown({lbNDS, edNDS, lbPercent}, cbNDS->isChecked());
}

void TSetup::cbEDPClick()
{
    setShown({lbEDP, edEDP, epPercent}, cbEDP->isChecked());
}

// The expertise checkbox governs two rows, the percent and the minimum sum.
void TSetup::cbExpertiseClick()
{
    setShown({lbExpertisePercent1, edExpertisePercent, lbExpertisePercent2, lbExpertiseMinSum1,
              edExpertiseMinSum, lbExpertiseMinSum2},
             cbExpertise->isChecked());
}
