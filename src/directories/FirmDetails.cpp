/*
 * Describes the lists and editors of what belongs to a firm (departments, staff, bank accounts)
 * and of banks, as ListDescription and EditDescription values that the generic list and edit forms
 * take, and registers each form under its class name. The firm-bound lists share firmRows, so each
 * has the firm panel and allows creating only while a firm is current. Editors' afterSave steps
 * re-read datasets so that lists and other editors show the saved row. The department editor is
 * its own class: a combo box of the firm's staff that onShow fills and beforePost writes back as
 * the head's key.
 */
#include "directories/FirmDetails.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "directories/FormParts.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

namespace {

// The key field of the current firm in QbFirm, bound as the parameter of the staff query in
// fillHeads.
const QString kFirm = QStringLiteral("ID_Firm");

// Dereferences DM1() directly, so its callers rely on the data module existing; the dataset
// getters below check DM1() for null instead.
TDM1& dm1()
{
    return *DM1();
}

// The firm whose rows the list shows; its button picks another from the
// firm list, opened without a mode.
ParentBox firmPanel(bool withPick)
{
    // While there is no data module, the panel's dataset getter gives nullptr; otherwise the panel
    // shows the firm's Name_Small.
    ParentBox box{QStringLiteral("Підприємство"),
                  [] { return DM1() ? DM1()->QbFirm : nullptr; },
                  {QStringLiteral("Name_Small")}};
    // Lists pass true and get the pick button; editors pass false, so the panel only names the
    // firm.
    if (withPick) {
        box.pick = [] { DirectoryForms::show(QStringLiteral("TListFirm"), QString()); };
        box.pickHint = QStringLiteral("Список юридичних осіб");
    }
    return box;
}

// A firm's rows are created only while a firm is current.
bool firmIsCurrent(DirectoryListForm&)
{
    // Used as canCreate, so creating stays disabled while the firm query is closed or has no rows.
    return DM1()->QbFirm->Active() && !DM1()->QbFirm->IsEmpty();
}

// The rows of a firm: the firm panel, nothing created without a firm.
ListDescription firmRows(const QString& className, const QString& caption, DatasetGetter dataset,
                         const QString& editor)
{
    ListDescription d;
    d.className = className;
    d.caption = caption;
    d.dataset = std::move(dataset);
    d.editor = editor;
    d.parents = {firmPanel(true)};
    d.canCreate = &firmIsCurrent;
    return d;
}

// Reads the rows of a dataset again and makes the row of the key current.
void reopenAt(Dataset& rows, const QString& keyField, const QVariant& key)
{
    // Close then Open reads the rows again; Locate then moves to the row whose keyField equals
    // key.
    rows.Close();
    rows.Open();
    rows.Locate(keyField, key);
}

} // namespace

DeletePrompt workingDeletePrompt()
{
    // The prompt asks (true); its remaining parts are the question's opening text, the field
    // People and the closing " ?".
    return {true, QStringLiteral("Ви впевнені, що бажаєте видалити працівника "),
            QStringLiteral("People"), QStringLiteral(" ?")};
}

DeletePrompt bankScoreDeletePrompt()
{
    return {true, QStringLiteral("Ви впевнені, що бажаєте видалити розрахунковий рахунок - "),
            QStringLiteral("CountNumber"), QStringLiteral(" ?")};
}

QList<ListColumn> workingColumns()
{
    // Each column gives its field, its caption, an optional format and 0; the firm list shows
    // these columns too.
    return {{QStringLiteral("ID_Working"), QStringLiteral("Код"), {}, 0},
            {QStringLiteral("People"), QStringLiteral("ПІБ"), {}, 0}};
}

QList<ListColumn> bankScoreColumns()
{
    // The MFO column carries the format text 000000, as the bank list's MFO column does.
    return {{QStringLiteral("ID_BankScore"), QStringLiteral("Код"), {}, 0},
            {QStringLiteral("ID_Bank"), QStringLiteral("МФО"), QStringLiteral("000000"), 0},
            {QStringLiteral("CountNumber"), QStringLiteral("Рахунок"), {}, 0},
            {QStringLiteral("BankName"), QStringLiteral("Найменування банку"), {}, 0}};
}

// --- lists --------------------------------------------------------------------------------

ListDescription departmentList()
{
    ListDescription d = firmRows(
        QStringLiteral("TListDepartment"), QStringLiteral("Список відділів"),
        [] { return DM1() ? DM1()->TbDepartment : nullptr; }, QStringLiteral("TNewDepartment"));
    // Only the prefix of the deletion prompt is set; its other parts keep the ListDescription
    // defaults.
    d.columns = {{QStringLiteral("Name"), QStringLiteral("Назва відділу"), {}, 0}};
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити відділ ");
    return d;
}

ListDescription workingList()
{
    ListDescription d = firmRows(
        QStringLiteral("TListWorking"), QStringLiteral("Список працівників"),
        [] { return DM1() ? DM1()->TbWorking : nullptr; }, QStringLiteral("TNewWorking"));
    d.columns = workingColumns();
    d.deletion = workingDeletePrompt();
    return d;
}

ListDescription bankScoresList()
{
    ListDescription d = firmRows(
        QStringLiteral("TListBankscores"), QStringLiteral("Список розрахункових рахунків"),
        [] { return DM1() ? DM1()->TbBankScore : nullptr; }, QStringLiteral("TNewBankscores"));
    d.columns = bankScoreColumns();
    d.deletion = bankScoreDeletePrompt();
    // A double click selects the row or changes it, and the Hint the caller wrote is not cleared
    // when the list is shown.
    d.doubleClick = DoubleClick::SelectOrChange;
    d.clearHintOnShow = false;
    return d;
}

ListDescription bankList()
{
    // Banks are not bound to a firm: there is no parent panel and no canCreate rule.
    ListDescription d;
    d.className = QStringLiteral("TListBank");
    d.caption = QStringLiteral("Список банків");
    d.dataset = [] { return DM1() ? DM1()->QbBank : nullptr; };
    d.columns = {{QStringLiteral("ID_Bank"), QStringLiteral("МФО"), QStringLiteral("000000"), 0},
                 {QStringLiteral("Name"), QStringLiteral("Найменування"), {}, 0}};
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити банк - ");
    d.doubleClick = DoubleClick::SelectOrChange;
    d.clearHintOnShow = false;
    d.editor = QStringLiteral("TNewBank");
    return d;
}

// --- editors ------------------------------------------------------------------------------

namespace {

EditField line(const char* field, const char* label, FieldWidget widget = FieldWidget::Line)
{
    // Field names are plain Latin-1, while labels hold Ukrainian text and so are read as UTF-8.
    return Fields::make(QString::fromLatin1(field), QString::fromUtf8(label), widget);
}

EditField readOnly(const char* field, const char* label)
{
    return line(field, label, FieldWidget::ReadOnly);
}

// A bank code (MFO) box: what is typed becomes the code by the one rule of
// bank codes, and a text that is no code is refused when the box is left.
EditField bankCodeLine(const char* field, const char* label)
{
    // A Custom widget is built by its build callback: a DbEdit bound to the form's source and
    // field, which turns typed text into the code through PartyRules::bankCodeValue.
    EditField code = line(field, label, FieldWidget::Custom);
    code.build = [](DirectoryEditForm& form, const EditField& self) -> QWidget* {
        auto* box = new DbEdit;
        box->setDataSource(form.source());
        box->setDataField(self.field);
        box->setTextReader(&PartyRules::bankCodeValue);
        return box;
    };
    return code;
}

// The bank's name beside its code, looked up as the code changes.
QWidget* bankNameBox(DirectoryEditForm& form, const EditField&)
{
    QLineEdit* box = FormParts::nameBox(QStringLiteral("EditBank"));
    // Reads ID_Bank of the account row and looks up the bank's name in QbBank; an inactive dataset
    // or a null code leaves the box empty, and the caret goes to 0 so that a long name shows from
    // its start.
    const auto show = [&form, box] {
        const Dataset& account = form.dataset();
        const QVariant bank =
            account.Active() ? account.FieldByName(QStringLiteral("ID_Bank")).Value() : QVariant();
        const QVariant name = bank.isNull() ? QVariant()
                                            : dm1().QbBank->Lookup(QStringLiteral("ID_Bank"), bank,
                                                                   QStringLiteral("Name"));
        box->setText(name.toString());
        box->setCursorPosition(0);
    };
    QObject::connect(form.source(), &DataSource::recordChanged, box, [show](Field* field) {
        // A null field means the whole record changed; otherwise only a change of ID_Bank,
        // compared case-insensitively, refreshes the name.
        if (!field ||
            field->FieldName().compare(QLatin1String("ID_Bank"), Qt::CaseInsensitive) == 0)
            show();
    });
    // Another row becoming current also changes the bank, and the call below fills the box once
    // when it is built.
    QObject::connect(form.source(), &DataSource::scrolled, box, show);
    show();
    return box;
}

} // namespace

EditDescription workingEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewWorking");
    d.newCaption = QStringLiteral("Створити нового працівника");
    d.editCaption = QStringLiteral("Редагування параметрів працівника");
    d.dataset = [] { return DM1() ? DM1()->TbWorking : nullptr; };
    d.parents = {firmPanel(false)};
    // Each codeField gives the field, its label, the lookup (dataset getter, key field, shown
    // field), the list class that picks a value and that button's hint.
    d.fields = {
        readOnly("ID_Working", "Код запису"),
        FormParts::codeField(
            QStringLiteral("ID_People"), QStringLiteral("Працівник"),
            {[] { return DM1()->QbPeople; }, QStringLiteral("ID_People"), QStringLiteral("Family")},
            QStringLiteral("TListPeople"), QStringLiteral("Список фізичних осіб")),
        FormParts::codeField(QStringLiteral("ID_TypeWorking"), QStringLiteral("Посада"),
                             {[] { return DM2()->TbTypeWorking; }, QStringLiteral("ID_TypeWorking"),
                              QStringLiteral("Name")},
                             QStringLiteral("TListTypeWorking"), QStringLiteral("Список посад")),
        FormParts::codeField(QStringLiteral("ID_TypeActivity"),
                             QStringLiteral("Основание деятельности"),
                             {[] { return DM2()->TbTypeActivity; },
                              QStringLiteral("ID_TypeActivity"), QStringLiteral("Name_Who")},
                             QStringLiteral("TListTypeActivity"),
                             QStringLiteral("Список оснований деятельности сотрудников")),
        FormParts::codeField(QStringLiteral("ID_Department"), QStringLiteral("Відділ"),
                             {[] { return DM1()->TbDepartment; }, QStringLiteral("ID_Department"),
                              QStringLiteral("Name")},
                             QStringLiteral("TListDepartment"), QStringLiteral("Список відділів")),
        line("DateIn", "Дата прийняття на работу", FieldWidget::Date),
        line("DateOut", "Дата звільнення", FieldWidget::Date),
    };
    d.focusField = QStringLiteral("ID_People");
    d.required = {QStringLiteral("ID_People"), QStringLiteral("ID_TypeWorking")};
    d.requiredMessage =
        QStringLiteral("Перед збереженням необхідно заповнити поля \"Працівник\" та \"Посада\" !");
    // The staff are read again (with the person's name) and the saved one stays current.
    d.afterSave = [](DirectoryEditForm& form) {
        const QString key = QStringLiteral("ID_Working");
        // The key is read before reopenAt runs, because the argument is evaluated before Close
        // discards the current row, so Locate can find the saved row again.
        reopenAt(form.dataset(), key, form.dataset().FieldByName(key).Value());
    };
    return d;
}

EditDescription bankScoresEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewBankscores");
    d.newCaption = QStringLiteral("Створення розрахункового рахунку");
    d.editCaption = QStringLiteral("Зміна розрахункового рахунку");
    d.dataset = [] { return DM1() ? DM1()->TbBankScore : nullptr; };
    // The MFO box gets a button that opens TListBank and takes ID_Bank from the QbBank row picked
    // there.
    EditField bank = bankCodeLine("ID_Bank", "МФО банку");
    bank.button = DirectoryForms::picker(
        QStringLiteral("TListBank"), [] { return DM1()->QbBank; }, QStringLiteral("ID_Bank"),
        QStringLiteral("..."), QStringLiteral("Список банків"));
    EditField bankName = line("BankName", "Назва банку", FieldWidget::Custom);
    bankName.build = &bankNameBox;
    EditField currency = line("ID_Val", "Валюта", FieldWidget::Custom);
    // The currency is stored in ID_Val as 0, 1 or 2, for UAH, USD and EUR in that order.
    currency.build = [](DirectoryEditForm& form, const EditField& self) {
        return FormParts::radioGroup(
            form, self.field,
            {{QStringLiteral("UAH"), 0}, {QStringLiteral("USD"), 1}, {QStringLiteral("EUR"), 2}});
    };
    // The stamp fields come first, and the account's own fields are appended after them.
    d.fields = Fields::stamps();
    d.fields << QList<EditField>{readOnly("ID_BankScore", "Код запису"), bank, bankName,
                                 line("CountNumber", "Рахунок номер"), currency};
    d.focusField = QStringLiteral("ID_Bank");
    d.required = {QStringLiteral("ID_Bank"), QStringLiteral("CountNumber")};
    d.requiredMessage =
        QStringLiteral("Перед збереженням заповніть поля \"МФО банку\" та \"Рахунок номер\" !");
    d.closeRule = EditCloseRule::CancelUnanswered;
    // The agreement editor's accounts of the customer and the executor show the change.
    d.afterSave = [](DirectoryEditForm&) {
        // Only the account datasets that are open are refreshed; closed ones are left alone.
        for (Dataset* accounts : {dm1().TcBankScore, dm1().TrBankScore})
            if (accounts->Active())
                accounts->Refresh();
    };
    return d;
}

EditDescription bankEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewBank");
    d.newCaption = QStringLiteral("Створення нового банку");
    d.editCaption = QStringLiteral("Зміна існуючого банку");
    d.dataset = [] { return DM1() ? DM1()->QbBank : nullptr; };
    d.fields = Fields::stamps();
    d.fields << bankCodeLine("ID_Bank", "МФО банку") << line("Name", "Назва банку");
    d.focusField = QStringLiteral("ID_Bank");
    d.required = {QStringLiteral("ID_Bank"), QStringLiteral("Name")};
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"МФО банку\" та \"Назва банку\" !");
    d.closeRule = EditCloseRule::CancelUnanswered;
    // Both bank queries are read again; the saved bank stays current.
    d.afterSave = [](DirectoryEditForm& form) {
        const QString key = QStringLiteral("ID_Bank");
        reopenAt(form.dataset(), key, form.dataset().FieldByName(key).Value());
        // Besides the edited QbBank, the other bank query QsBank is also closed and opened so that
        // it shows the saved bank.
        dm1().QsBank->Close();
        dm1().QsBank->Open();
    };
    return d;
}

EditDescription departmentEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewDepartment");
    d.newCaption = QStringLiteral("Створити новий відділ");
    d.editCaption = QStringLiteral("Редагування відділ");
    d.dataset = [] { return DM1() ? DM1()->TbDepartment : nullptr; };
    d.parents = {firmPanel(false)};
    EditField head = line("ID_People", "Начальник відділу", FieldWidget::Custom);
    head.build = [](DirectoryEditForm&, const EditField&) -> QWidget* {
        // The box is built empty; the staff depend on the firm current when the editor is shown,
        // so onShow fills it through fillHeads.
        auto* heads = new QComboBox;
        heads->setObjectName(QStringLiteral("cbDepartment"));
        return heads;
    };
    d.fields = {readOnly("ID_Department", "Код запису"), line("Name", "Назва відділу"), head};
    d.required = {QStringLiteral("Name")};
    d.requiredMessage =
        QStringLiteral("Перед збереженням необхідно заповнити поля \"Назва відділу\" !");
    d.onShow = [](DirectoryEditForm& form) { static_cast<TNewDepartment&>(form).fillHeads(); };
    // The head is the staff member chosen, by key; none chosen clears it.
    d.beforePost = [](DirectoryEditForm& form) {
        // The first item's data is a null Int, so choosing the empty item clears ID_People.
        const QVariant person = static_cast<TNewDepartment&>(form).cbDepartment->currentData();
        form.dataset().FieldByName(QStringLiteral("ID_People")).setValue(person);
    };
    return d;
}

TNewDepartment::TNewDepartment() : DirectoryEditForm(departmentEdit())
{
    // The constructor finds the combo box under the name Ed_ID_People, so the edit form has
    // renamed the built widget by its field; the name cbDepartment is then set back.
    cbDepartment = findChild<QComboBox*>(QStringLiteral("Ed_ID_People"));
    cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
}

void TNewDepartment::fillHeads()
{
    cbDepartment->clear();
    // A null Int value marks the item that means no head.
    cbDepartment->addItem(QString(), QVariant(QMetaType(QMetaType::Int)));
    Connection& db = DM2()->connection();
    // Lists the people on the staff of the current firm, ordered by family name with the collation
    // the connection's dialect gives; the firm key is bound as the single parameter.
    QSqlQuery staff = db.query(
        QStringLiteral("Select P.ID_People, P.Family From Working W, People P Where W.ID_Firm = ? "
                       "And P.ID_People = W.ID_People Order By ") +
            db.dialect().collated(QStringLiteral("P.Family")),
        {dm1().QbFirm->FieldByName(kFirm).Value()});
    while (staff.next()) {
        // Names are trimmed, and staff members with an empty family name are left out of the box.
        const QString family = staff.value(1).toString().trimmed();
        if (!family.isEmpty())
            cbDepartment->addItem(family, staff.value(0));
    }
    const int head = dataset().FieldByName(QStringLiteral("ID_People")).AsInteger();
    // A head of 0 or less selects the empty item, and so does a head no longer on the staff: with
    // head 17 absent, findData gives -1 and qMax turns that into index 0.
    cbDepartment->setCurrentIndex(head > 0 ? qMax(0, cbDepartment->findData(head)) : 0);
}

void registerFirmDetails()
{
    // Each list and editor is registered under its class name, so that a form can be opened by
    // that name, as the pick buttons and editors above do.
    FormRegistry::registerName<TListDepartment>(QStringLiteral("TListDepartment"));
    FormRegistry::registerName<TNewDepartment>(QStringLiteral("TNewDepartment"));
    FormRegistry::registerName<TListWorking>(QStringLiteral("TListWorking"));
    FormRegistry::registerName<TNewWorking>(QStringLiteral("TNewWorking"));
    FormRegistry::registerName<TListBankscores>(QStringLiteral("TListBankscores"));
    FormRegistry::registerName<TNewBankscores>(QStringLiteral("TNewBankscores"));
    FormRegistry::registerName<TListBank>(QStringLiteral("TListBank"));
    FormRegistry::registerName<TNewBank>(QStringLiteral("TNewBank"));
}
