/*
 * Builds the list and the editor of title decisions over the shared decision dataset of the first
 * data module, and registers both forms by name. The list is driven only by its description. The
 * editor starts from its description, then adds rows of its own: the issuing firm and its official
 * with pick buttons, the address panel's code part, and the kind lookup. When the linked names are
 * shown, the panel shows the code's names first and then calls back showOffice. The pick handlers
 * write ID_Firm and ID_People of the current decision row after ensureEditing.
 */
#include "directories/Decisions.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/AddressPanel.h"
#include "directories/FormParts.h"
#include "directories/SeekWindows.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kFirm = QStringLiteral("ID_Firm");
const QString kPeople = QStringLiteral("ID_People");

// The getter handed to both descriptions; it yields nullptr while the first data module does not
// exist yet.
Dataset* decisions()
{
    return DM1() ? DM1()->QbDecision : nullptr;
}

} // namespace

ListDescription decisionList()
{
    ListDescription d;
    d.className = QStringLiteral("TListDecision");
    d.caption = QStringLiteral("Список підстав виникнення права");
    d.dataset = &decisions;
    d.columns = {{QStringLiteral("Dec_Date"), QStringLiteral("Дата"), {}, 0},
                 {QStringLiteral("Dec_Num"), QStringLiteral("Номер"), {}, 0},
                 {QStringLiteral("Name"), QStringLiteral("Найменування"), {}, 0},
                 {QStringLiteral("Blank_Num"), QStringLiteral("Бланк"), {}, 0}};
    d.deletion.prefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити документ який підтверджує право - ");
    // A double-click picks the row when the list was opened with "Select", otherwise it opens the
    // editor on it.
    d.doubleClick = DoubleClick::SelectOrChange;
    d.clearHintOnShow = false;
    // Closing without a pick answers "Cancel" unless "Ok" or "Selected" was already written.
    d.closeRule = ListCloseRule::CancelUnlessOkOrSelected;
    d.escCloses = true;
    d.editor = QStringLiteral("TNewDecision");
    // The editor appends or edits the row itself (decisionEdit sets opensRow), so the list leaves
    // the dataset's state alone before showing it.
    d.editorOpensRow = true;
    d.selectHint = QStringLiteral("Обрати запис");
    // Only the date-and-number order is down, so it is the order the list starts with.
    d.sorts = {{QStringLiteral("sbSortCode"),
                QStringLiteral("Сортування по порядку"),
                QStringLiteral("За порядком"),
                QStringLiteral("PR_Decision"),
                {},
                false},
               {QStringLiteral("sbSortNumber"),
                QStringLiteral("Сортування по даті та номеру"),
                QStringLiteral("За датою та номером"),
                QStringLiteral("SE_Decision_Date"),
                {},
                true},
               {QStringLiteral("sbSortName"),
                QStringLiteral("Сортування по найменуванню"),
                QStringLiteral("За найменуванням"),
                QStringLiteral("SE_Decision_Name"),
                {},
                false}};
    d.find = &seekFind<TSeekDecision>;
    d.findNext = &seekFindNext<TSeekDecision>;
    d.keySearch = decisionKeySearch();
    // "Продовжити пошук" (F3) is in the pop-up menu only.
    d.toolOrder = {QStringLiteral("ToolButton1"), QStringLiteral("DBNavigator"),
                   QStringLiteral("ToolButton3"), QStringLiteral("ToolButton26"),
                   QStringLiteral("|"),           QStringLiteral("tbFind"),
                   QStringLiteral("ToolButton2")};
    return d;
}

EditDescription decisionEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewDecision");
    d.newCaption = QStringLiteral("Створення нового рішення виникнення права");
    d.editCaption = QStringLiteral("Зміна рішення виникнення права");
    d.dataset = &decisions;
    d.focusField = QStringLiteral("Name");
    d.required = {QStringLiteral("Name")};
    // The code must name a settlement: exactly ten characters.
    d.valid = [](DirectoryEditForm& form) {
        // The value is trimmed before counting: " 1234567890 " passes, while a five-character code
        // fails and shows requiredMessage.
        return form.dataset().FieldByName(QStringLiteral("ID_Kuatu")).AsString().trimmed().size() ==
               10;
    };
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Найменування\" та \"Код КУАТУ\" !");
    // Closing without an answer of "Ok" or "Cancel" cancels the pending row and answers "Cancel".
    d.closeRule = EditCloseRule::CancelUnanswered;
    d.opensRow = true;
    return d;
}

TNewDecision::TNewDecision() : DirectoryEditForm(decisionEdit())
{
    EditFirm = FormParts::nameBox(QStringLiteral("EditFirm"));
    EditWorking = FormParts::nameBox(QStringLiteral("EditWorking"));
    FirmButton = FormParts::pickButton(QStringLiteral("FirmButton"),
                                       QStringLiteral("Список юридичних осіб"));
    WorkingButton = FormParts::pickButton(QStringLiteral("WorkingButton"),
                                          QStringLiteral("Список представників"));
    connect(FirmButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { pickFirm(); }); });
    connect(WorkingButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { pickWorking(); }); });
    addRow(QStringLiteral("Орган"), {EditFirm, FirmButton});
    addRow(QStringLiteral("представник"), {EditWorking, WorkingButton});
    // Default texts leave street false, so the panel has only the code part and its names, with
    // none of the street, house or address rows.
    Address = new AddressPanel(*this, AddressPanelTexts{});
    // Runs each time the panel has shown its names, so the firm and official boxes follow the same
    // refreshes as the code's names.
    Address->afterNames = [this] { showOffice(); };
    addWideRow(Address);
    addRow(QStringLiteral("Код запису"),
           {FormParts::editor(*this, QStringLiteral("ID_Decision"), FieldWidget::ReadOnly, 10)});
    addRow(QStringLiteral("Найменування"),
           {FormParts::editor(*this, QStringLiteral("Name"), FieldWidget::Memo)});
    addRow(QStringLiteral("Дата"),
           {FormParts::editor(*this, QStringLiteral("Dec_Date"), FieldWidget::Date, 11)});
    addRow(QStringLiteral("Номер"), {FormParts::lineEdit(*this, QStringLiteral("Dec_Num"))});
    addRow(QStringLiteral("Бланк номер"),
           {FormParts::lineEdit(*this, QStringLiteral("Blank_Num"), 14)});
    // The decision's ID_Typeorgan field shows the Name of a TbTypeDec row and stores that row's
    // ID_TypeDec.
    EditField kind = Fields::lookup(
        QStringLiteral("ID_Typeorgan"), QStringLiteral("Вид підстави"),
        {[] { return DM2()->TbTypeDec; }, QStringLiteral("ID_TypeDec"), QStringLiteral("Name")});
    // The "..." button opens the TListTypeDec list and takes its ID_TypeDec into the field.
    kind.button = DirectoryForms::picker(
        QStringLiteral("TListTypeDec"), [] { return DM2()->TbTypeDec; },
        QStringLiteral("ID_TypeDec"), QStringLiteral("..."), QStringLiteral("Список підстав"));
    QPushButton* kindButton = createButton(kind);
    FormParts::narrowButton(kindButton);
    addRow(kind.label, {createEditor(kind), kindButton});
}

void TNewDecision::ShowLinkedNames()
{
    Address->ShowAddressNames(); // ends with showOffice
}

// The issuing firm's name and, only when the firm is found, its official's.
void TNewDecision::showOffice()
{
    // Both boxes are cleared first, so a row without a firm does not keep the previous row's
    // names.
    EditFirm->clear();
    EditWorking->clear();
    TDM1& dm1 = *DM1();
    const int firm = dataset().FieldByName(kFirm).AsInteger();
    // A firm of 0 or less, or one not found, leaves both boxes empty; the official is looked up
    // only after the firm is found.
    if (firm <= 0 || !dm1.SeekFirmId(firm))
        return;
    EditFirm->setText(dm1.QsFirm->FieldByName(QStringLiteral("Name_Who")).AsString());
    const int person = dataset().FieldByName(kPeople).AsInteger();
    if (person > 0 && dm1.SeekPeopleId(person))
        EditWorking->setText(dm1.QsPeople->FieldByName(QStringLiteral("Family")).AsString());
}

// The issuing firm from the firm list; its official becomes the staff member
// the firm list stands on, when the firm has staff.
void TNewDecision::pickFirm()
{
    // Only an "Ok" answer from the firm list writes anything; any other answer leaves the row
    // untouched.
    if (DirectoryForms::show(QStringLiteral("TListFirm"), FormHint::Select) != FormHint::Ok)
        return;
    TDM1& dm1 = *DM1();
    ensureEditing();
    dataset().FieldByName(kFirm).setValue(dm1.QbFirm->FieldByName(kFirm).Value());
    EditFirm->setText(dm1.QbFirm->FieldByName(QStringLiteral("Name_Who")).AsString());
    // With no staff rows, ID_People and its box keep whatever they held before.
    if (dm1.TbWorking->IsEmpty())
        return;
    dataset().FieldByName(kPeople).setValue(dm1.TbWorking->FieldByName(kPeople).Value());
    EditWorking->setText(dm1.TbWorking->FieldByName(QStringLiteral("People")).AsString());
}

// The official from the issuing firm's staff; nothing without an issuing firm.
void TNewDecision::pickWorking()
{
    TDM1& dm1 = *DM1();
    const QVariant firm = dataset().FieldByName(kFirm).Value();
    // A decision with no firm returns before the staff list opens; otherwise Locate makes that
    // firm the current row of QbFirm first.
    if (firm.isNull() || !dm1.QbFirm->Locate(kFirm, firm))
        return;
    // An empty Hint opens the staff list in its plain mode, and only "Ok" writes the official.
    if (DirectoryForms::show(QStringLiteral("TListWorking"), QString()) != FormHint::Ok)
        return;
    ensureEditing();
    dataset().FieldByName(kPeople).setValue(dm1.TbWorking->FieldByName(kPeople).Value());
    EditWorking->setText(dm1.TbWorking->FieldByName(QStringLiteral("People")).AsString());
}

void registerDecisions()
{
    // Each name here matches the className the description gives its form.
    FormRegistry::registerName<TListDecision>(QStringLiteral("TListDecision"));
    FormRegistry::registerName<TNewDecision>(QStringLiteral("TNewDecision"));
}
