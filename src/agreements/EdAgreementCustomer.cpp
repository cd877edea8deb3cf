// The customer page of the agreement editor: the customer, a firm's
// representative and bank account as the controls show them, the directory
// pickers, the look-ups by a typed code, the name suggestions and the
// declension buttons. What they fill is written by the save.
#include "agreements/EdAgreement.h"

#include "agreements/EditorParts.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace EditorParts;

namespace {

// Index of the customer tab among PageControl1's pages. followMouse and lbUserNameClick compare
// the current tab with it, so the suggestions react only while this page is shown.
constexpr int kCustomerPage = 1;
// Passed to the Locate and Lookup calls that match text the user typed (names, account numbers,
// positions), so letter case does not stop a match.
const LocateOptions kIgnoreCase{true, false};

// The current row's value of a detail list, or Null when it has none.
QVariant currentOf(Dataset* rows, const QString& key)
{
    // The Active and IsEmpty checks keep FieldByName from reading a closed or empty list.
    // takeFirmCustomer then gets an empty QVariant for a firm without a staff row or an account
    // row, instead of a value from no row.
    return rows->Active() && !rows->IsEmpty() ? rows->FieldByName(key).Value() : QVariant();
}

} // namespace

// Builds the customer tab. Panel6 holds the customer itself. panelFirm holds the representative
// and bank groups and is shown only for a firm customer. The suggestion list floats over the whole
// form. Each control is then wired to its handler.
QWidget* TNewAgreement::buildCustomerPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCustomer"));
    auto* layout = new QVBoxLayout(page);

    Panel6 = new QWidget(page);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* customer = new QGridLayout(Panel6);
    dbCust_TypeUser = new DbLookupComboBox(Panel6);
    dbCust_TypeUser->setObjectName(QStringLiteral("dbCust_TypeUser"));
    dbCust_TypeUser->setDataField(QStringLiteral("Cust_TypeUser"));
    dbCust_TypeUser->setKeyField(QStringLiteral("ID_TypeUser"));
    dbCust_TypeUser->setListField(QStringLiteral("Name"));
    edUserCode = lineEdit(Panel6, "edUserCode", 20);
    cbUserName = lineEdit(Panel6, "cbUserName", 200);
    sbListUsers = button(Panel6, "sbListUsers", QStringLiteral("…"),
                         QStringLiteral("Список суб'єктів права"));
    // declensionLine returns the edit and its button as a pair; std::tie stores both into the
    // members in one step.
    std::tie(edFamily2, SpeedButton60) = declensionLine(Panel6, "edFamily2", "SpeedButton60");
    std::tie(edFamily3, SpeedButton61) = declensionLine(Panel6, "edFamily3", "SpeedButton61");
    edUserAddress = lineEdit(Panel6, "edUserAddress", 200);
    edUserPhone = lineEdit(Panel6, "edUserPhone", 50);
    // A single row counter serves all three grids and is reset to 0 before each one, so every
    // group starts at its top row.
    int at = 0;
    row(customer, at++, QStringLiteral("Вид замовника"), {dbCust_TypeUser});
    row(customer, at++, QStringLiteral("Індивідуальний номер/код"), {edUserCode});
    row(customer, at++, QStringLiteral("Замовник"), {cbUserName, sbListUsers});
    row(customer, at++, QStringLiteral("Суб'єкту права (кому ?)"), {edFamily2, SpeedButton60});
    row(customer, at++, QStringLiteral("Суб'єкта права (кого ?)"), {edFamily3, SpeedButton61});
    row(customer, at++, QStringLiteral("Адреса"), {edUserAddress});
    row(customer, at++, QStringLiteral("Телефон"), {edUserPhone});
    // Column 1 holds the edits and gets all the extra width; the captions in column 0 keep their
    // natural size.
    customer->setColumnStretch(1, 1);
    layout->addWidget(Panel6);

    panelFirm = new QWidget(page);
    panelFirm->setObjectName(QStringLiteral("panelFirm"));
    auto* firmPanels = new QHBoxLayout(panelFirm);
    firmPanels->setContentsMargins(0, 0, 0, 0);
    auto* representative = new QGroupBox(QStringLiteral("Представник"), panelFirm);
    // Panel8 is the representative group box itself, kept under its own member so code elsewhere
    // can reach it.
    Panel8 = representative;
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto* people = new QGridLayout(representative);
    edPeopleCode = lineEdit(representative, "edPeopleCode", 12);
    edPeopleFamily = lineEdit(representative, "edPeopleFamily", 200);
    sbListWorking = button(representative, "sbListWorking", QStringLiteral("…"),
                           QStringLiteral("Список фізичних осіб"));
    std::tie(edPeopleFamily2, SpeedButton5) =
        declensionLine(representative, "edPeopleFamily2", "SpeedButton5");
    std::tie(edPeopleFamily3, SpeedButton9) =
        declensionLine(representative, "edPeopleFamily3", "SpeedButton9");
    cbWorkingName = new QComboBox(representative);
    cbWorkingName->setObjectName(QStringLiteral("cbWorkingName"));
    cbWorkingName->setEditable(true);
    edWorkingName3 = lineEdit(representative, "edWorkingName3", 200);
    cbTypeActivity = new QComboBox(representative);
    cbTypeActivity->setObjectName(QStringLiteral("cbTypeActivity"));
    cbTypeActivity->setEditable(true);
    at = 0;
    row(people, at++, QStringLiteral("Ідентифікаційний номер"), {edPeopleCode});
    row(people, at++, QStringLiteral("Представник"), {edPeopleFamily, sbListWorking});
    row(people, at++, QStringLiteral("Представнику"), {edPeopleFamily2, SpeedButton5});
    row(people, at++, QStringLiteral("Представника"), {edPeopleFamily3, SpeedButton9});
    row(people, at++, QStringLiteral("Посада"), {cbWorkingName});
    row(people, at++, QStringLiteral("Посади"), {edWorkingName3});
    row(people, at++, QStringLiteral("Діє на підставі"), {cbTypeActivity});
    people->setColumnStretch(1, 1);
    // The representative group takes three parts of the width and the bank group takes two (see
    // the stretch at the bank group).
    firmPanels->addWidget(representative, 3);

    auto* bank = new QGroupBox(QStringLiteral("Банківський рахунок"), panelFirm);
    bank->setObjectName(QStringLiteral("panelBank"));
    auto* account = new QGridLayout(bank);
    edBankScore = lineEdit(bank, "edBankScore", 34);
    edBankMfo = lineEdit(bank, "edBankMfo", 10);
    edBankName = lineEdit(bank, "edBankName", 200);
    sbListBank = button(bank, "sbListBank", QStringLiteral("…"), QStringLiteral("Список банків"));
    at = 0;
    row(account, at++, QStringLiteral("р/рахунок"), {edBankScore});
    row(account, at++, QStringLiteral("МФО"), {edBankMfo, sbListBank});
    row(account, at++, QStringLiteral("Банк"), {edBankName});
    account->setColumnStretch(1, 1);
    // The stretch row after the last bank row pushes the three bank rows to the top, so they line
    // up with the first rows of the taller representative group.
    account->setRowStretch(at, 1);
    firmPanels->addWidget(bank, 2);
    layout->addWidget(panelFirm);
    layout->addStretch(1);

    // The suggestions float over the form.
    PanelListUsers = EditorParts::suggestionPanel(this, lbUserName);

    connect(sbListUsers, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::sbListUsersClick));
    connect(sbListWorking, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::sbListWorkingClick));
    connect(sbListBank, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::sbListBankClick));
    // The declension buttons get two callbacks. One tells them whether the customer is a firm; the
    // other commits pending edits before they act.
    EditorParts::connectDeclension(
        this, EditorParts::customerDeclension(*this), [this] { return isFirmCustomer(); },
        [this] { commitPendingEdits(); });
    // activated fires only when the user chooses an entry, not when the bound field sets the combo
    // box, so loading a record does not run dbCust_TypeUserClick.
    connect(dbCust_TypeUser, &QComboBox::activated, this,
            guarded(this, &TNewAgreement::dbCust_TypeUserClick));
    // textEdited fires only on typing, not on setText. The look-up handlers therefore do not run
    // again when ShowCustomer, ShowRepresentative or a look-up fills these controls.
    connect(edUserCode, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::edUserCodeChange));
    connect(edPeopleCode, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::edPeopleCodeChange));
    connect(edBankMfo, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::edBankMfoChange));
    connect(edBankScore, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::edBankScoreChange));
    // Unlike textEdited, editTextChanged also fires when code sets the text. cbWorkingNameChange
    // depends on its own active(cbWorkingName) check.
    connect(cbWorkingName, &QComboBox::editTextChanged, this,
            guarded(this, &TNewAgreement::cbWorkingNameChange));
    connect(cbUserName, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::cbUserNameChange));
    connect(edPeopleFamily, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::edPeopleFamilyChange));
    // The clicked item is turned into its row index before the guarded call, because
    // lbUserNameClick works by row.
    connect(lbUserName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = lbUserName->row(item);
        Application::guarded([this, row] { lbUserNameClick(row); });
    });
    return page;
}

// --- the customer as the controls show it ----------------------------------------------------

void TNewAgreement::ShowCustomer(bool WithCode)
{
    // Clears first, so a customer whose key cannot be found leaves the page empty instead of still
    // showing the previous customer.
    for (QLineEdit* edit : {cbUserName, edFamily2, edFamily3, edUserAddress, edUserPhone})
        edit->clear();
    // With WithCode false the code control keeps what the user typed. edUserCodeChange relies on
    // this while a typed code is being looked up.
    if (WithCode)
        edUserCode->clear();
    const bool firm = isFirmCustomer();
    panelFirm->setVisible(firm);
    // The "…" picker is enabled only while the list form for the current customer kind (firms or
    // people) is registered.
    sbListUsers->setEnabled(
        FormRegistry::hasName(firm ? QStringLiteral("TListFirm") : QStringLiteral("TListPeople")));
    TDM1& dm1 = *DM1();
    Dataset* found = nullptr;
    QStringList fields;
    // The stored key chooses the source. Cust_Firm is sought in QsFirm for a firm customer,
    // Cust_People in QsPeople for a person.
    if (firm && dm1.SeekFirmId(field(QStringLiteral("Cust_Firm")).AsInteger())) {
        found = dm1.QsFirm;
        // Both field lists line up index by index with the edits below. Index 0 is the code
        // column: ID_Code for a firm, Taxcode for a person.
        fields = {"ID_Code", "Name_Who", "Name_Towhom", "Name_Whom", "Address", "Phone"};
    } else if (!firm && dm1.SeekPeopleId(field(QStringLiteral("Cust_People")).AsInteger())) {
        found = dm1.QsPeople;
        fields = {"Taxcode", "Family", "Family2", "Family3", "Address", "Phone"};
    }
    if (!found)
        return;
    const QList<QLineEdit*> edits = {edUserCode, cbUserName,    edFamily2,
                                     edFamily3,  edUserAddress, edUserPhone};
    // Index 0 is skipped without WithCode. For example, typing an 8-character code that finds a
    // firm fills the name, the two declensions, the address and the phone, but leaves the typed
    // code as it is.
    for (int i = 0; i < edits.size(); ++i)
        if (i > 0 || WithCode)
            edits[i]->setText(found->FieldByName(fields[i]).AsString());
}

// The representative is the person the agreement holds; his position and
// basis come from his staff link with the customer firm.
void TNewAgreement::ShowRepresentative()
{
    // The representative's controls go in one bundle, with the customer kind and both keys of the
    // record.
    EditorParts::showRepresentative({edPeopleCode, edPeopleFamily, edPeopleFamily2, edPeopleFamily3,
                                     cbWorkingName, edWorkingName3, cbTypeActivity},
                                    isFirmCustomer(),
                                    field(QStringLiteral("Cust_Firm")).AsInteger(),
                                    field(QStringLiteral("Cust_People")).AsInteger());
}

void TNewAgreement::ShowCustomerBank()
{
    // The controls are cleared first. A person customer has no account here, so the method returns
    // with them empty.
    for (QLineEdit* edit : {edBankScore, edBankMfo, edBankName})
        edit->clear();
    if (!isFirmCustomer())
        return;
    TDM1& dm1 = *DM1();
    // Matching both the account key and the customer firm means an account key left over from
    // another firm shows nothing.
    QSqlQuery account = dm1.connection().query(
        QStringLiteral("Select CountNumber, ID_Bank From BankScore Where ID_BankScore = ? And "
                       "ID_Firm = ?"),
        {field(QStringLiteral("Cust_BankScore")).AsInteger(),
         field(QStringLiteral("Cust_Firm")).AsInteger()});
    if (!account.next())
        return;
    edBankScore->setText(account.value(0).toString());
    const QVariant bank = account.value(1);
    // A Null bank key shows an empty MFO instead of the text of a Null value.
    edBankMfo->setText(bank.isNull() ? QString() : bank.toString());
    // The bank name is looked up only while QbBank is open; otherwise it stays empty.
    if (dm1.QbBank->Active())
        edBankName->setText(
            dm1.QbBank->Lookup(QStringLiteral("ID_Bank"), bank, QStringLiteral("Name")).toString());
}

// The texts the save writes into the customer's records.
CustomerEntry TNewAgreement::customerEntry() const
{
    // The keys come from the record and the texts from the controls. The save writes these texts
    // into the customer's rows, because the controls on this page are not bound to fields.
    CustomerEntry entry;
    entry.kind = field(QStringLiteral("Cust_TypeUser")).AsInteger();
    entry.people = field(QStringLiteral("Cust_People")).AsInteger();
    entry.firm = field(QStringLiteral("Cust_Firm")).AsInteger();
    entry.customer = {edUserCode->text(), cbUserName->text(),    edFamily2->text(),
                      edFamily3->text(),  edUserAddress->text(), edUserPhone->text()};
    entry.representative = {edPeopleCode->text(),         edPeopleFamily->text(),
                            edPeopleFamily2->text(),      edPeopleFamily3->text(),
                            cbWorkingName->currentText(), edWorkingName3->text(),
                            cbTypeActivity->currentText()};
    entry.bank = {edBankScore->text(), edBankMfo->text(), edBankName->text()};
    return entry;
}

// --- directory pickers ------------------------------------------------------------------------

// The list registered under the class name, asked for a row; true when it
// answered "Ok" (the row is the current row of its dataset).
bool TNewAgreement::pickFrom(const QString& className)
{
    // The list opens in "Select" mode. A form that is not registered gives null, which counts the
    // same as a cancelled choice.
    const TForm* list = FormRegistry::showByName(className, QStringLiteral("Select"));
    return list && list->Hint == QLatin1String("Ok");
}

// A firm becomes the customer with its current staff member and account.
void TNewAgreement::takeFirmCustomer(int firm, bool withCode)
{
    TDM1& dm1 = *DM1();
    // The record must be in edit or insert state before the fields below are written.
    ensureEditing();
    field(QStringLiteral("Cust_Firm")).setAsInteger(firm);
    // The representative and the account are whatever rows TbWorking and TbBankScore stand on at
    // this moment. Empty lists give empty values.
    field(QStringLiteral("Cust_People"))
        .setValue(currentOf(dm1.TbWorking, QStringLiteral("ID_People")));
    field(QStringLiteral("Cust_BankScore"))
        .setValue(currentOf(dm1.TbBankScore, QStringLiteral("ID_BankScore")));
    ShowCustomer(withCode);
}

void TNewAgreement::sbListUsersClick()
{
    TDM1& dm1 = *DM1();
    // What the user typed is used to place the list on a matching row before it opens.
    const QString typed = cbUserName->text();
    if (isFirmCustomer()) {
        Dataset& firms = *dm1.QbFirm;
        // Switches off any filter left by an earlier use, so Locate can reach every firm.
        firms.setFiltered(false);
        // The list opens on the stored firm unless its Name_Who differs from the typed text. Then
        // it tries the typed name instead. For example, stored firm "Alfa" and typed "Beta" put
        // the list on a firm named "beta" if one exists.
        if (!firms.Locate(QStringLiteral("ID_Firm"), field(QStringLiteral("Cust_Firm")).Value()) ||
            firms.FieldByName(QStringLiteral("Name_Who")).AsString() != typed)
            firms.Locate(QStringLiteral("Name_Who"), typed.trimmed(), kIgnoreCase);
        if (!pickFrom(QStringLiteral("TListFirm")))
            return;
        ensureEditing();
        // Cust_Name takes the chosen firm's name before the firm key and its staff member and
        // account are set.
        field(QStringLiteral("Cust_Name"))
            .setValue(firms.FieldByName(QStringLiteral("Name_Who")).Value());
        // true: a firm picked from the list also shows its own code in edUserCode.
        takeFirmCustomer(firms.FieldByName(QStringLiteral("ID_Firm")).AsInteger(), true);
        ShowRepresentative();
        ShowCustomerBank();
        return;
    }
    // The person case follows the firm case: find the stored person, or the typed family name,
    // then pick.
    Dataset& people = *dm1.QbPeople;
    people.setFiltered(false);
    if (!people.Locate(QStringLiteral("ID_People"), field(QStringLiteral("Cust_People")).Value()) ||
        people.FieldByName(QStringLiteral("Family")).AsString() != typed)
        people.Locate(QStringLiteral("Family"), typed.trimmed(), kIgnoreCase);
    if (!pickFrom(QStringLiteral("TListPeople")))
        return;
    ensureEditing();
    field(QStringLiteral("Cust_People"))
        .setValue(people.FieldByName(QStringLiteral("ID_People")).Value());
    field(QStringLiteral("Cust_Name"))
        .setValue(people.FieldByName(QStringLiteral("Family")).Value());
    ShowCustomer(true);
}

// The representative is stored in Cust_People, the same field a person customer uses. Picking one
// therefore replaces whatever person the record held.
void TNewAgreement::sbListWorkingClick()
{
    if (!pickFrom(QStringLiteral("TListPeople")))
        return;
    ensureEditing();
    field(QStringLiteral("Cust_People"))
        .setValue(DM1()->QbPeople->FieldByName(QStringLiteral("ID_People")).Value());
    ShowRepresentative();
}

void TNewAgreement::sbListBankClick()
{
    // Only the controls change here. The MFO and bank name reach the record through customerEntry
    // when the agreement is saved.
    if (!pickFrom(QStringLiteral("TListBank")))
        return;
    const Dataset& banks = *DM1()->QbBank;
    edBankMfo->setText(banks.FieldByName(QStringLiteral("ID_Bank")).AsString());
    edBankName->setText(banks.FieldByName(QStringLiteral("Name")).AsString());
}

void TNewAgreement::SpeedButton10Click()
{
    // The subject text takes the Name of the row the list was left on.
    if (pickFrom(QStringLiteral("TListTypeAgreement")))
        cbTypeAgreement->setPlainText(
            DM2()->TbTypeAgreement->FieldByName(QStringLiteral("Name")).AsString());
}

void TNewAgreement::SpeedButton11Click()
{
    if (pickFrom(QStringLiteral("TListTypeWork")))
        cbTypeWork->setPlainText(DM2()->TbTypeWork->FieldByName(QStringLiteral("Name")).AsString());
}

// Another customer kind shows the controls of that kind.
void TNewAgreement::dbCust_TypeUserClick()
{
    // Acts only on a visible form whose record is being edited, so a change of kind while loading
    // or browsing does not clear the page. WithCode is true because the old code belongs to the
    // other kind.
    if (isVisible() && editing())
        ShowCustomer(true);
}

// --- look-ups by a typed code -------------------------------------------------------------------

void TNewAgreement::edUserCodeChange()
{
    const QString code = edUserCode->text();
    // The look-up runs only on a typed code of exactly 8 or 10 characters while the name is still
    // empty. Typing "12345678" into an empty customer looks it up; the 9th character does not.
    if (!active(edUserCode) || (code.size() != 8 && code.size() != 10) ||
        !cbUserName->text().trimmed().isEmpty())
        return;
    // TaxCode is searched for a person and ID_Code for a firm. false keeps the code the user is
    // typing.
    customerFoundBy(QStringLiteral("TaxCode"), QStringLiteral("ID_Code"), code, false);
}

// The person or firm whose column holds the value becomes the customer.
void TNewAgreement::customerFoundBy(const QString& personColumn, const QString& firmColumn,
                                    const QString& value, bool withCode)
{
    TDM1& dm1 = *DM1();
    if (!isFirmCustomer()) {
        // SeekPeopleLike leaves the found person as the current row of QsPeople; its ID_People
        // becomes the customer.
        if (!dm1.SeekPeopleLike(personColumn, value))
            return;
        ensureEditing();
        field(QStringLiteral("Cust_People"))
            .setValue(dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value());
        ShowCustomer(withCode);
        return;
    }
    // The firm is searched in the unfiltered QbFirm, letter case ignored. A found firm comes with
    // its current staff member and account.
    dm1.QbFirm->setFiltered(false);
    if (dm1.QbFirm->Locate(firmColumn, value, kIgnoreCase))
        takeFirmCustomer(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).AsInteger(), withCode);
}

// The person whose column holds the value becomes the representative.
void TNewAgreement::representativeFoundBy(const QString& column, const QString& value)
{
    TDM1& dm1 = *DM1();
    if (!dm1.SeekPeopleLike(column, value))
        return;
    ensureEditing();
    field(QStringLiteral("Cust_People"))
        .setValue(dm1.QsPeople->FieldByName(QStringLiteral("ID_People")).Value());
    ShowRepresentative();
}

void TNewAgreement::edPeopleCodeChange()
{
    const QString code = edPeopleCode->text();
    // Runs only on exactly 10 characters while no family name has been entered yet.
    if (!active(edPeopleCode) || code.size() != 10 || !edPeopleFamily->text().isEmpty())
        return;
    representativeFoundBy(QStringLiteral("TaxCode"), code);
}

void TNewAgreement::edBankMfoChange()
{
    // PartyRules::bankCode turns the typed MFO into a number. A result of 0 stops the look-up.
    const int code = PartyRules::bankCode(edBankMfo->text());
    if (!active(edBankMfo) || code == 0)
        return;
    const Dataset& banks = *DM1()->QbBank;
    const QVariant name = banks.Lookup(QStringLiteral("ID_Bank"), code, QStringLiteral("Name"));
    // An unknown code leaves the bank name as it was.
    if (!name.isNull())
        edBankName->setText(name.toString());
}

void TNewAgreement::edBankScoreChange()
{
    const QString number = edBankScore->text();
    // The account search starts only at exactly 6 characters.
    if (!active(edBankScore) || number.size() != 6)
        return;
    TDM1& dm1 = *DM1();
    Dataset& firms = *dm1.QbFirm;
    const QVariant firm = field(QStringLiteral("Cust_Firm")).Value();
    firms.setFiltered(false);
    // QbFirm is moved onto the customer firm only when it is not already there. If that firm
    // cannot be found, nothing changes.
    if ((firms.IsEmpty() || firms.FieldByName(QStringLiteral("ID_Firm")).Value() != firm) &&
        !firms.Locate(QStringLiteral("ID_Firm"), firm))
        return;
    Dataset& accounts = *dm1.TbBankScore;
    if (!accounts.Locate(QStringLiteral("CountNumber"), number, kIgnoreCase))
        return;
    // The raw key is used for the bank look-up; the MFO control shows the field's display text.
    const QVariant bank = accounts.FieldByName(QStringLiteral("ID_Bank")).Value();
    edBankMfo->setText(accounts.FieldByName(QStringLiteral("ID_Bank")).DisplayText());
    const QVariant name =
        dm1.QbBank->Lookup(QStringLiteral("ID_Bank"), bank, QStringLiteral("Name"));
    if (!name.isNull())
        edBankName->setText(name.toString());
}

// A known position fills its genitive.
void TNewAgreement::cbWorkingNameChange()
{
    const QString text = cbWorkingName->currentText();
    // Only texts longer than 3 characters are looked up. "Дир" does nothing; "Дире" looks up Name
    // and copies its Name3 when found.
    if (!active(cbWorkingName) || text.size() <= 3)
        return;
    const QVariant genitive = DM2()->TbTypeWorking->Lookup(QStringLiteral("Name"), text.trimmed(),
                                                           QStringLiteral("Name3"), kIgnoreCase);
    if (!genitive.isNull())
        edWorkingName3->setText(genitive.toString());
}

// --- name suggestions -------------------------------------------------------------------------

void TNewAgreement::cbUserNameChange()
{
    if (!active(cbUserName) || cbUserName->text().isEmpty())
        return;
    // The suggestions come from firm names for a firm customer and from family names for a person.
    if (isFirmCustomer())
        fillSuggestions(cbUserName, QStringLiteral("Firm"), QStringLiteral("Name_Who"));
    else
        fillSuggestions(cbUserName, QStringLiteral("People"), QStringLiteral("Family"));
}

void TNewAgreement::edPeopleFamilyChange()
{
    if (active(edPeopleFamily) && !edPeopleFamily->text().isEmpty())
        fillSuggestions(edPeopleFamily, QStringLiteral("People"), QStringLiteral("Family"));
}

// The names that begin with the typed text, letter case ignored; the text
// matches literally ("%" and "_" are characters of a name).
void TNewAgreement::fillSuggestions(QLineEdit* control, const QString& table, const QString& column)
{
    // Remembers which control the list serves, so a click on a suggestion fills that control and
    // runs its own look-up.
    LookupControl = control;
    lbUserName->clear();
    lbUserName->addItems(DM1()->NamesStartingWith(table, column, control->text()));
    placeSuggestions();
}

// Under the control while the mouse rests on it or on the list; the user
// who types sees the list at once.
void TNewAgreement::placeSuggestions()
{
    // An empty result hides the list; for example, a typed prefix that matches no name shows
    // nothing.
    if (!LookupControl || lbUserName->count() == 0) {
        hideSuggestions();
        return;
    }
    EditorParts::showUnder(PanelListUsers, LookupControl.data(), this);
}

void TNewAgreement::hideSuggestions()
{
    if (PanelListUsers)
        PanelListUsers->hide();
}

// The list stays while the mouse rests on it or on its control.
void TNewAgreement::followMouse(const QPoint& at)
{
    // The list counts as under the mouse only while it is visible. Its control counts only while
    // the customer page is the current tab.
    const bool onList = PanelListUsers->isVisible() && EditorParts::coversPoint(lbUserName, at);
    const bool onControl = PageControl1->currentIndex() == kCustomerPage &&
                           EditorParts::coversPoint(LookupControl.data(), at);
    if (lbUserName->count() > 0 && (onList || onControl))
        placeSuggestions();
    else
        hideSuggestions();
}

void TNewAgreement::lbUserNameClick(int row)
{
    // A click on a hidden form or another tab, or with no row, is ignored.
    if (!isVisible() || PageControl1->currentIndex() != kCustomerPage || row < 0)
        return;
    const QString name = lbUserName->item(row)->text();
    hideSuggestions();
    // Names of 3 characters or fewer fill the control without a look-up. Longer names are sought
    // as the representative's Family, or as the customer's Family or Name_Who with the code shown.
    if (LookupControl == edPeopleFamily) {
        edPeopleFamily->setText(name);
        if (name.size() > 3)
            representativeFoundBy(QStringLiteral("Family"), name);
    } else if (LookupControl == cbUserName) {
        cbUserName->setText(name);
        if (name.size() > 3)
            customerFoundBy(QStringLiteral("Family"), QStringLiteral("Name_Who"), name, true);
    }
}
