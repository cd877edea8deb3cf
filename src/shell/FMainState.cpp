// The interface state the window keeps in the work folder between runs:
// "vorn2.ini", the grids' layout files and the page-query files.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "platform/db/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/DelphiFormat.h"
#include "platform/ui/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>

namespace {

// Section for window-wide values; the suffixes below are appended to a control's name to form its
// key, so "Счёт" + kFrom gives "Счёт - дата с".
const QString kInterface = QStringLiteral("Интерфейс");
const QString kAgreement = QStringLiteral("Договор");
const QString kFilter = QStringLiteral(" - фильтр");
const QString kFrom = QStringLiteral(" - дата с");
const QString kTo = QStringLiteral(" - дата по");
const QString kText = QStringLiteral(" - строка");
// Floor for the right panel width read back from the INI file, so a stored 0 or negative value
// still leaves the panel visible.
constexpr int kMinRightPanel = 10;

// Returns today when the key is missing, its text does not parse, or the parsed date is invalid,
// so on a first run both bounds of every date filter show today.
QDate readDate(const IniFile& ini, const QString& section, const QString& key)
{
    QDate date;
    if (!DelphiFormat::tryStrToDate(ini.readString(section, key, QString()), date) ||
        !date.isValid())
        return QDate::currentDate();
    return date;
}

// The text of a filter's editor: a list box or an edit box.
void setEditorText(QWidget* editor, const QString& text)
{
    // Anything that is not a QLineEdit is taken to be a QComboBox, so the editor must be one of
    // the two.
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        return;
    }
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    // findText gives -1 for a text not in the list, and setCurrentIndex(-1) leaves nothing chosen;
    // the text is then held in the "pendingText" property.
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    // A list filled only later takes the choice then.
    if (index < 0 && !text.isEmpty())
        combo->setProperty("pendingText", text);
}

// Reverse of setEditorText, used when writing the INI file.
QString editorText(const QWidget* editor)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    const auto* combo = static_cast<const QComboBox*>(editor);
    // A pending text is preferred to the current one, so a choice that could not be shown on
    // reading is written back unchanged instead of as an empty text.
    const QVariant pending = combo->property("pendingText");
    return pending.isValid() ? pending.toString() : combo->currentText();
}

} // namespace

// The controls of a filter panel, each a check box with two dates or a text,
// under the key names of the INI file.
struct TMainFilterKeys
{
    // One date filter: its check box and the two date bounds, saved as "<name> - фильтр", "<name>
    // - дата с" and "<name> - дата по".
    struct Dates
    {
        QString name;
        QCheckBox* box;
        QDateEdit* from;
        QDateEdit* to;
    };
    // One text filter, saved as "<name> - фильтр" and "<name> - строка".
    struct Text
    {
        QString name;
        QCheckBox* box;
        QWidget* editor; // a list box or an edit box
    };
    // INI section holding every key of this panel.
    QString section;
    QList<Dates> dates;
    QList<Text> texts;

    // Both readFilterControls and writeFilterControls walk this one table, so each control is read
    // and written under the same section and key. There are three panels: agreements, payments and
    // tax invoices.
    static QList<TMainFilterKeys> of(const TMain& w)
    {
        return {
            {kAgreement,
             {{QStringLiteral("Счёт"), w.cbScore_date, w.pScore_date1, w.pScore_date2},
              {QStringLiteral("Договор"), w.cbAgreement_date, w.pAgreement_date1,
               w.pAgreement_date2},
              {QStringLiteral("Акт"), w.cbAkt_Date, w.pAkt_Date1, w.pAkt_Date2},
              {QStringLiteral("Дата начала работ"), w.cbDate_Start, w.pDate_Start1, w.pDate_Start2},
              {QStringLiteral("Дата сдачи работ"), w.cbDate_Finish, w.pDate_Finish1,
               w.pDate_Finish2}},
             {{QStringLiteral("Адрес"), w.cbAddress, w.sbAddress},
              {QStringLiteral("Предмет"), w.cbTypeAgreement, w.sbTypeAgreement},
              {QStringLiteral("Заказчик"), w.cbCustomer, w.sbCustomer},
              {QStringLiteral("Состояние"), w.cbTypeState, w.sbTypeState},
              {QStringLiteral("Категория"), w.cbTypeTree, w.sbTypeTree},
              {QStringLiteral("Номер"), w.cbNum, w.sbNum}}},
            {QStringLiteral("Платёжка"),
             {{QStringLiteral("Дата оплаты"), w.cbPayDate, w.pPayDate1, w.pPayDate2}},
             {{QStringLiteral("Форма ордера"), w.cbTypeOrder, w.sbTypeOrder},
              {QStringLiteral("Плательщик"), w.cbPayName, w.sbPayName},
              {QStringLiteral("Назначение"), w.cbPayNote, w.edPayNote}}},
            {QStringLiteral("Накладная"),
             {{QStringLiteral("Дата документа"), w.cbTaxDate, w.pTaxDate1, w.pTaxDate2}},
             {{QStringLiteral("Заказчик"), w.cbTaxCustomer, w.sbTaxCustomer}}}};
    }
};

namespace {

// The INI file lives in the start folder, not in a per-user location.
QString iniPath(const QString& startPath)
{
    return QDir(startPath).filePath(QStringLiteral("vorn2.ini"));
}

struct GridFile
{
    DbGrid* grid;
    QString file;
};

// Each grid's layout file in the start folder; reading and writing both use this list.
QList<GridFile> gridFiles(const TMain& w)
{
    return {{w.DBGridAgreement, QStringLiteral("vorn2agr.fbg")},
            {w.DBGridPayment, QStringLiteral("vorn2pay.fbg")},
            {w.DBGridTaxBlank, QStringLiteral("vorn2tax.fbg")},
            {w.DBGridTask, QStringLiteral("vorn2task.fbg")}};
}

} // namespace

// --- reading, at creation ------------------------------------------------------------------

void TMain::readInterfaceState()
{
    // The saved agreement code is only stored in m_savedAgreement here; it defaults to 0 when
    // absent.
    const IniFile ini(iniPath(StartPath));
    m_savedAgreement = ini.readInteger(kInterface, QStringLiteral("Код записи"), 0);
    pressSort(ini.readInteger(kInterface, QStringLiteral("Сортировка записей"),
                              AgreementFilter::SortScore));
    readGridLayouts();
    // A stored width of 5 becomes 10; a missing key gives 200.
    const int right = std::max(
        kMinRightPanel, ini.readInteger(kInterface, QStringLiteral("Ширина правой панели"), 200));
    setRightPanelWidth(right);
    showFilterPanels(ini.readBool(kInterface, QStringLiteral("Отображение фильтр панелей"), true));
    readFilterControls(ini);
}

void TMain::readGridLayouts()
{
    const QDir work(StartPath);
    // Layouts load only from files that exist, so on a first run each grid keeps its built-in
    // layout.
    for (const GridFile& g : gridFiles(*this))
        if (QFileInfo::exists(work.filePath(g.file)))
            g.grid->loadLayout(work.filePath(g.file));
}

void TMain::readFilterControls(const IniFile& ini)
{
    for (const TMainFilterKeys& panel : TMainFilterKeys::of(*this)) {
        for (const auto& d : panel.dates) {
            // For example, the check box of "Счёт" in section "Договор" reads key "Счёт - фильтр",
            // unchecked when absent.
            d.box->setChecked(ini.readBool(panel.section, d.name + kFilter, false));
            d.from->setDate(readDate(ini, panel.section, d.name + kFrom));
            d.to->setDate(readDate(ini, panel.section, d.name + kTo));
        }
        for (const auto& t : panel.texts) {
            t.box->setChecked(ini.readBool(panel.section, t.name + kFilter, false));
            setEditorText(t.editor, ini.readString(panel.section, t.name + kText, QString()));
        }
    }
}

// --- writing, at the confirmed close ---------------------------------------------------------

int TMain::rightPanelWidth() const
{
    // The width last set, not the splitter's current pane size.
    return m_rightWidth;
}

// The right panel keeps its width when the window changes size; only the
// splitter handle changes it.
void TMain::setRightPanelWidth(int width)
{
    // The left pane gets what remains after the panel and the handle, at least 1. With a splitter
    // 800 wide, a handle 5 wide and width 200, the sizes are {595, 200}.
    m_rightWidth = width;
    Splitter1->setSizes(
        {std::max(Splitter1->width() - width - Splitter1->handleWidth(), 1), width});
}

void TMain::writeInterfaceState()
{
    // Not const, unlike the reading side, because every value below is written through it.
    IniFile ini(iniPath(StartPath));
    TDM1* dm1 = DM1();
    // The current agreement's key is written only while the list is open and has a row; otherwise
    // this key is not written on this close.
    if (dm1 && dm1->QbAgreement->Active() && !dm1->QbAgreement->IsEmpty())
        ini.writeInteger(kInterface, QStringLiteral("Код записи"),
                         dm1->QbAgreement->FieldByName(QStringLiteral("ID_Agreement")).AsInteger());
    ini.writeInteger(kInterface, QStringLiteral("Сортировка записей"), pressedSort());
    writeGridLayouts();
    ini.writeInteger(kInterface, QStringLiteral("Ширина правой панели"), rightPanelWidth());
    // The category and firm filters of the data module are written only when the module exists;
    // readInterfaceState reads none of these three keys.
    if (dm1) {
        ini.writeInteger(kInterface, QStringLiteral("Код фильтра по категории"), dm1->FilterTree);
        ini.writeString(kInterface, QStringLiteral("Кода для фильтра по категориям"),
                        dm1->FilterTreeIds);
        ini.writeInteger(kInterface, QStringLiteral("Код предприятия"), dm1->FilterRegFirm);
    }
    ini.writeBool(kInterface, QStringLiteral("Отображение фильтр панелей"),
                  tbShowFilter->isChecked());
    writeFilterControls(ini);
}

// Every grid's layout is saved on each call, creating the file if needed.
void TMain::writeGridLayouts() const
{
    const QDir work(StartPath);
    for (const GridFile& g : gridFiles(*this))
        g.grid->saveLayout(work.filePath(g.file));
}

void TMain::writeFilterControls(IniFile& ini) const
{
    for (const TMainFilterKeys& panel : TMainFilterKeys::of(*this)) {
        for (const auto& d : panel.dates) {
            ini.writeBool(panel.section, d.name + kFilter, d.box->isChecked());
            // Dates are written with DelphiFormat::dateToStr, the form readDate parses back with
            // tryStrToDate.
            ini.writeString(panel.section, d.name + kFrom, DelphiFormat::dateToStr(d.from->date()));
            ini.writeString(panel.section, d.name + kTo, DelphiFormat::dateToStr(d.to->date()));
        }
        for (const auto& t : panel.texts) {
            ini.writeBool(panel.section, t.name + kFilter, t.box->isChecked());
            // The text comes from editorText, so a pending list choice is kept.
            ini.writeString(panel.section, t.name + kText, editorText(t.editor));
        }
    }
}

// Each list's text as the user last had it, with its parameters written in,
// ended by one line break: in the Windows-1251 code page, or in UTF-8 when a
// typed text holds characters the code page lacks.
void TMain::writePageQueries() const
{
    // Without the data module no query file is written.
    const TDM1* dm1 = DM1();
    if (!dm1)
        return;
    // Each page: its output file, the list whose query is saved, and the table and key names
    // passed to UnrestrictedListText.
    const struct
    {
        const char* file;
        Dataset* list;
        const char* table;
        const char* key;
    } pages[] = {{"vorn2.sql", dm1->QbAgreement, "Agreement", "ID_Agreement"},
                 {"vorn2pay.sql", dm1->QbPayment, "AgrPay", "ID_AgrPay"},
                 {"vorn2tax.sql", dm1->QbTaxBlank, "AgrTax", "ID_AgrTax"}};
    const QDir work(StartPath);
    for (const auto& page : pages) {
        // The list's current parameter values, by name, which withLiterals writes into the query
        // text in place of the parameters.
        QVariantMap params;
        for (const QString& name : page.list->ParamNames())
            params.insert(name, page.list->ParamValue(name));
        const QString text =
            TDM1::UnrestrictedListText(page.list->CommandText(), QString::fromLatin1(page.table),
                                       QString::fromLatin1(page.key));
        CodePage::writeFile1251OrUtf8(work.filePath(QString::fromLatin1(page.file)),
                                      AgreementQuery::withLiterals(text, params) +
                                          QStringLiteral("\r\n"));
    }
}
