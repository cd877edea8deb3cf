// The header page of the agreement editor: numbers and dates, the executor
// with its staff, the sums with the discount, the VAT and the advance share,
// terms, states, flags, and the four numbering buttons.
#include "agreements/EdAgreement.h"

#include "agreements/EditorParts.h"
#include "common/TextParsing.h"
#include "data/Data2.h"
#include "data/VatRate.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/text/Money.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>

using namespace EditorParts;

namespace {

// Lays the widgets side by side in one row with no margins; the trailing stretch keeps them packed
// to the left instead of spread across the cell.
QWidget* inRow(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    return box;
}

QString percentText(double value)
{
    // Formats with the "0.00" pattern through FormatFloatIfLong; the discount box and the advance
    // label both use it.
    return FormatFloatIfLong(QStringLiteral("0.00"), value);
}

} // namespace

// Builds two grids side by side, weighted 3 to 2: numbers, dates, executor and staff on the left,
// and sums, terms, subject and flags on the right. The buttons are wired at the end.
QWidget* TNewAgreement::buildHeaderPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsScore"));
    auto* columns = new QHBoxLayout(page);

    // Numbers and dates, executor, staff.
    auto* left = new QGridLayout;
    dbScore_Num = dbEdit(page, "dbScore_Num", QStringLiteral("Score_Num"));
    SpeedButton8 = button(page, "SpeedButton8", QStringLiteral("№"),
                          QStringLiteral("Заповнити номер рахунку"));
    dbAgreement_Num = dbEdit(page, "dbAgreement_Num", QStringLiteral("Agreement_Num"));
    SpeedButton3 = button(page, "SpeedButton3", QStringLiteral("№"),
                          QStringLiteral("Заповнити номер договору"));
    dbAkt_Num = dbEdit(page, "dbAkt_Num", QStringLiteral("Akt_Num"));
    SpeedButton6 =
        button(page, "SpeedButton6", QStringLiteral("№"), QStringLiteral("Заповнити номер акту"));
    dbNumber = dbEdit(page, "dbNumber", QStringLiteral("Number"));
    SpeedButton7 = button(page, "SpeedButton7", QStringLiteral("№"),
                          QStringLiteral("Заповнити реєстраційний номер "));
    // The next free grid row. Each helper below advances it after placing its row. It is reset to
    // 0 for the right grid.
    int at = 0;
    // One number row: caption, number edit and fill button. When a date field is given, its tick
    // box and picker go into column 3 of the same row. The row is read as at - 1 because row() has
    // already advanced the counter.
    const auto numberRow = [&](const QString& caption, DbEdit* number, QToolButton* fill,
                               const QString& dateField, const QString& dateCaption) {
        QWidget* date = nullptr;
        if (!dateField.isEmpty()) {
            // addDatePair registers the pair that datePair(dateField) looks up on the next line,
            // so it must come first.
            DateBox* picker = addDatePair(dateField, dateCaption);
            date = inRow({datePair(dateField)->check, picker});
        }
        row(left, at++, caption, {number, fill});
        if (date)
            left->addWidget(date, at - 1, 3);
    };
    numberRow(QStringLiteral("Рахунок №"), dbScore_Num, SpeedButton8, QStringLiteral("Score_Date"),
              QStringLiteral("від"));
    numberRow(QStringLiteral("Договір №"), dbAgreement_Num, SpeedButton3,
              QStringLiteral("Agreement_Date"), QStringLiteral("від"));
    numberRow(QStringLiteral("Акт №"), dbAkt_Num, SpeedButton6, QStringLiteral("Akt_Date"),
              QStringLiteral("від"));
    // The registration number has no date of its own, so its row gets no date widgets.
    numberRow(QStringLiteral("Зареєстровано за №"), dbNumber, SpeedButton7, {}, {});

    dbReg_Firm = lookupBox(page, "dbReg_Firm", "Reg_Firm", "ID_Firm", "Name_Small");
    dbReg_Firm->setMaxVisibleItems(15);
    SpeedButton4 =
        button(page, "SpeedButton4", QStringLiteral("…"), QStringLiteral("База юридичних осіб"));
    row(left, at++, QStringLiteral("Виконавець"), {dbReg_Firm, SpeedButton4}, 2);
    dbReg_BankScore =
        lookupBox(page, "dbReg_BankScore", "Reg_BankScore", "ID_BankScore", "CountNumber");
    row(left, at++, QStringLiteral("р/рахунок"), {dbReg_BankScore}, 2);
    cbReg_People = new QComboBox(page);
    cbReg_People->setObjectName(QStringLiteral("cbReg_People"));
    row(left, at++, QStringLiteral("представник"), {cbReg_People}, 2);
    cbReg_Writeing = new QComboBox(page);
    cbReg_Writeing->setObjectName(QStringLiteral("cbReg_Writeing"));
    row(left, at++, QStringLiteral("бухгалтер"), {cbReg_Writeing}, 2);

    // A date row puts the tick box in column 0 and the picker in column 1 of the same row, then
    // advances to the next row.
    const auto dateRow = [&](const char* dateField, const QString& caption) {
        DateBox* picker = addDatePair(QString::fromLatin1(dateField), caption);
        left->addWidget(datePair(QString::fromLatin1(dateField))->check, at, 0);
        left->addWidget(picker, at++, 1);
    };
    dateRow("Date_Start", QStringLiteral("Дата початку робіт"));
    dateRow("Termin_Date", QStringLiteral("Дата здачі робіт"));
    dateRow("Date_Expert", QStringLiteral("Передано на експертизу"));
    dateRow("Date_Registr", QStringLiteral("Передано на реєстрацію"));
    dateRow("Date_Finish", QStringLiteral("Дата видачі матеріалів"));

    cbTypeAgrState = new QComboBox(page);
    cbTypeAgrState->setObjectName(QStringLiteral("cbTypeAgrState"));
    // Editable so that a state not yet in the list can be typed; on save, writeClassifiers enters
    // such a name into its classifier.
    cbTypeAgrState->setEditable(true);
    row(left, at++, QStringLiteral("Стан договору"), {cbTypeAgrState}, 3);
    // The stretch on the row after the last one pushes all rows to the top instead of spreading
    // them over the page's height.
    left->setRowStretch(at, 1);
    left->setColumnStretch(1, 1);
    columns->addLayout(left, 3);

    // Sums, terms, subject, flags.
    auto* right = new QGridLayout;
    at = 0;
    dbSum_Full = dbEdit(page, "dbSum_Full", QStringLiteral("Sum_Full"));
    row(right, at++, QStringLiteral("Сума за кошторисом"), {dbSum_Full});
    cbPercent = new QComboBox(page);
    cbPercent->setObjectName(QStringLiteral("cbPercent"));
    cbPercent->setEditable(true);
    // Stock discount percentages. Any other value can be typed because the box is editable.
    cbPercent->addItems({"1", "2", "3", "5", "6", "7", "8", "9", "10", "20", "30", "40", "50"});
    // Starts with no item chosen, so no discount is shown until showDiscount or the user sets one.
    cbPercent->setCurrentIndex(-1);
    row(right, at++, QStringLiteral("Знижка, %"), {cbPercent});
    dbSum_Real = dbEdit(page, "dbSum_Real", QStringLiteral("Sum_Real"));
    row(right, at++, QStringLiteral("Договірна ціна"), {dbSum_Real});
    dbSum_PDV = dbEdit(page, "dbSum_PDV", QStringLiteral("Sum_PDV"));
    sbCalcNDS = button(page, "sbCalcNDS", QStringLiteral("ПДВ"), QStringLiteral("Розрахувати ПДВ"));
    row(right, at++, QStringLiteral("Сума ПДВ"), {dbSum_PDV, sbCalcNDS});
    dbSum_Before = dbEdit(page, "dbSum_Before", QStringLiteral("Sum_Before"));
    lbSum_Before = new QLabel(page);
    lbSum_Before->setObjectName(QStringLiteral("lbSum_Before"));
    row(right, at++, QStringLiteral("Сума авансу"), {dbSum_Before, lbSum_Before});
    dbDays_Before = dbEdit(page, "dbDays_Before", QStringLiteral("Days_Before"));
    row(right, at++, QStringLiteral("Строк сплати авансу"), {dbDays_Before});
    dbDays_After = dbEdit(page, "dbDays_After", QStringLiteral("Days_After"));
    row(right, at++, QStringLiteral("Остаточний розрахунок"), {dbDays_After});
    dbTermin = dbEdit(page, "dbTermin", QStringLiteral("Termin"));
    row(right, at++, QStringLiteral("Строк здачі робіт, діб"), {dbTermin});
    cbTypeAgreement = new MemoBox(page);
    cbTypeAgreement->setObjectName(QStringLiteral("cbTypeAgreement"));
    cbTypeAgreement->setMaximumHeight(48);
    SpeedButton10 = button(page, "SpeedButton10", QStringLiteral("…"),
                           QStringLiteral("Список предметів договору"));
    row(right, at++, QStringLiteral("Предмет договору"), {cbTypeAgreement, SpeedButton10});
    cbTypeWork = new MemoBox(page);
    cbTypeWork->setObjectName(QStringLiteral("cbTypeWork"));
    cbTypeWork->setMaximumHeight(48);
    SpeedButton11 =
        button(page, "SpeedButton11", QStringLiteral("…"), QStringLiteral("Список видів робіт"));
    row(right, at++, QStringLiteral("Вид робіт"), {cbTypeWork, SpeedButton11});
    dbNote = new DbMemo(page);
    dbNote->setObjectName(QStringLiteral("dbNote"));
    dbNote->setDataField(QStringLiteral("Note"));
    dbNote->setMaximumHeight(60);
    row(right, at++, QStringLiteral("Коментарі"), {dbNote});

    const auto flag = [page](const char* name, const char* fieldName, const QString& caption) {
        auto* box = new DbCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        box->setDataField(QString::fromLatin1(fieldName));
        return box;
    };
    dbfComplite = flag("dbfComplite", "fComplite", QStringLiteral("Повнистю виконано"));
    dbfPay = flag("dbfPay", "fPay", QStringLiteral("Оплачено"));
    dbfTake = flag("dbfTake", "fTake", QStringLiteral("Передано замовнику"));
    dbfAutoCalc = flag("dbfAutoCalc", "fAutoCalc",
                       QStringLiteral("Автоматичне заповнення параметрів кошторису"));
    tbPrinted = button(page, "tbPrinted", QStringLiteral("Віддруковано"));
    // Checkable toggle. On save, the print mark is written only when its state differs from the
    // one the form showed.
    tbPrinted->setCheckable(true);
    tbPrinted->setFocusPolicy(Qt::TabFocus);
    right->addWidget(inRow({dbfComplite, dbfPay, dbfTake}), at++, 0, 1, 3);
    right->addWidget(inRow({dbfAutoCalc, tbPrinted}), at++, 0, 1, 3);
    dbArea_Show = new DbRadioGroup(
        QStringLiteral("Одиниця виміру площі"),
        {{QStringLiteral("квадратні метри"), 0}, {QStringLiteral("гектари"), 1}}, 1, page);
    dbArea_Show->setObjectName(QStringLiteral("dbArea_Show"));
    dbArea_Show->setDataField(QStringLiteral("Area_Show"));
    right->addWidget(dbArea_Show, at++, 0, 1, 3);
    right->setRowStretch(at, 1);
    right->setColumnStretch(1, 1);
    columns->addLayout(right, 2);

    connect(SpeedButton8, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton8Click));
    connect(SpeedButton3, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton3Click));
    connect(SpeedButton6, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton6Click));
    connect(SpeedButton7, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton7Click));
    connect(SpeedButton4, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton4Click));
    connect(dbReg_Firm, &QComboBox::activated, this,
            guarded(this, &TNewAgreement::dbReg_FirmClick));
    connect(cbPercent, &QComboBox::currentTextChanged, this,
            guarded(this, &TNewAgreement::cbPercentChange));
    // textEdited fires only for the user's typing, not for setText, so showing the record does not
    // recompute the discount or the VAT.
    connect(dbSum_Real, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::dbSum_RealChange));
    // textEdited is not emitted by setText, so the advance share is recalculated only when the
    // user types.
    connect(dbSum_Before, &QLineEdit::textEdited, this,
            guarded(this, &TNewAgreement::dbSum_BeforeChange));
    connect(sbCalcNDS, &QToolButton::clicked, this, guarded(this, &TNewAgreement::sbCalcNDSClick));
    connect(SpeedButton10, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton10Click));
    connect(SpeedButton11, &QToolButton::clicked, this,
            guarded(this, &TNewAgreement::SpeedButton11Click));
    return page;
}

// --- showing ---------------------------------------------------------------------------

void TNewAgreement::showClassifiers()
{
    TDM2& dm2 = *DM2();
    // Empty when the record has no key yet or the classifier is not open, instead of a lookup on a
    // closed dataset.
    const auto nameOf = [this](Dataset* classifier, const QString& key) {
        const QVariant id = field(key).Value();
        if (id.isNull() || !classifier->Active())
            return QString();
        return classifier->Lookup(key, id, QStringLiteral("Name")).toString();
    };
    cbTypeAgreement->setPlainText(nameOf(dm2.TbTypeAgreement, QStringLiteral("ID_TypeAgreement")));
    cbTypeWork->setPlainText(nameOf(dm2.TbTypeWork, QStringLiteral("ID_TypeWork")));
    const QString state = nameOf(dm2.TbTypeAgrState, QStringLiteral("ID_TypeAgrState"));
    QStringList states;
    dm2.FillListFromSql(QStringLiteral("Select Name From TypeAgrState Order By Name"), states, true,
                        true);
    // Refilling the list changes its text several times; blocked signals keep these changes from
    // reaching any listener.
    const QSignalBlocker quiet(cbTypeAgrState);
    cbTypeAgrState->clear();
    cbTypeAgrState->addItems(states);
    // indexOf gives -1 for a state missing from the list. setEditText below still shows its name,
    // so the stored state is never hidden.
    cbTypeAgrState->setCurrentIndex(int(states.indexOf(state)));
    cbTypeAgrState->setEditText(state);
}

// Shows the discount implied by the two sums. For example, a full sum of 1000 and an agreed price
// of 900 give (1 - 0.9) * 100 = 10. Nothing is shown when either sum is not above 0.
void TNewAgreement::showDiscount()
{
    const double real = field(QStringLiteral("Sum_Real")).AsFloat();
    const double full = field(QStringLiteral("Sum_Full")).AsFloat();
    // Without the blocker, the text set here would fire currentTextChanged, and cbPercentChange
    // would write Sum_Real back.
    const QSignalBlocker quiet(cbPercent);
    cbPercent->setCurrentIndex(-1);
    cbPercent->setEditText(real > 0 && full > 0 ? percentText((1 - real / full) * 100) : QString());
}

// The advance's share of the sum; nothing while the sum is not above 0.
void TNewAgreement::showAdvanceShare()
{
    // Reads the edit's text, not the field, because it runs while the user types. An advance of
    // 250 on a sum of 1000 shows as the percentText of 25 in brackets.
    const double advance = TxtToFloat(dbSum_Before->text(), 0);
    const double sum = field(QStringLiteral("Summ")).AsFloat();
    lbSum_Before->setText(advance > 0 && sum > 0
                              ? QStringLiteral("(") + percentText(advance / sum * 100) +
                                    QStringLiteral("%)")
                              : QString());
}

// --- executor and its staff ---------------------------------------------------------------

void TNewAgreement::FillFirmStaffLists(int RepresentativeId, int AccountantId)
{
    // Both lists get the same surnames: the staff of the executor currently in Reg_Firm.
    const QStringList families =
        DM1()->StaffFamilies(field(QStringLiteral("Reg_Firm")).AsInteger());
    refillStaffList(cbReg_People, families, RepresentativeId);
    refillStaffList(cbReg_Writeing, families, AccountantId);
}

// The surname of the person given, or else the surname the list showed, stays chosen.
void TNewAgreement::refillStaffList(QComboBox* list, const QStringList& families, int personId)
{
    // Remembered before clear(), which would otherwise lose it, so a surname the new list also
    // contains stays selected.
    QString chosen = list->currentText();
    list->setCurrentIndex(-1);
    list->clear();
    list->addItems(families);
    if (personId > 0 && DM1()->SeekPeopleId(personId))
        chosen = DM1()->QsPeople->FieldByName(QStringLiteral("Family")).AsString().trimmed();
    // A surname not in the new list gives index -1 and an empty choice. On save,
    // writeExecutorStaff then clears the field.
    list->setCurrentIndex(int(families.indexOf(chosen)));
}

// The executor picked in the firm list, with its current staff member and account.
void TNewAgreement::SpeedButton4Click()
{
    TDM1& dm1 = *DM1();
    // Unfiltered so that Locate can reach the current executor and the list opens on it.
    dm1.QbFirm->setFiltered(false);
    dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), field(QStringLiteral("Reg_Firm")).Value());
    // Nothing changes when the pick is cancelled.
    if (!pickFrom(QStringLiteral("TListFirm")))
        return;
    ensureEditing();
    field(QStringLiteral("Reg_Firm"))
        .setValue(dm1.QbFirm->FieldByName(QStringLiteral("ID_Firm")).Value());
    field(QStringLiteral("Reg_Name"))
        .setValue(dm1.QbFirm->FieldByName(QStringLiteral("Name_Who")).Value());
    // The current row's key of a staff or account dataset. The value is null when that dataset is
    // closed or empty, so a firm without staff or accounts clears the field.
    const auto currentOf = [](Dataset* rows, const QString& key) {
        return rows->Active() && !rows->IsEmpty() ? rows->FieldByName(key).Value() : QVariant();
    };
    field(QStringLiteral("Reg_People"))
        .setValue(currentOf(dm1.TbWorking, QStringLiteral("ID_People")));
    field(QStringLiteral("Reg_BankScore"))
        .setValue(currentOf(dm1.TbBankScore, QStringLiteral("ID_BankScore")));
    // The representative is the staff member just written. The accountant passes 0, so it keeps
    // the surname it showed if the new firm has it.
    FillFirmStaffLists(field(QStringLiteral("Reg_People")).AsInteger(), 0);
}

void TNewAgreement::dbReg_FirmClick()
{
    // No person is forced, so both lists keep the surnames they showed where the newly picked firm
    // has them.
    FillFirmStaffLists(0, 0);
}

// --- discount, VAT and advance -------------------------------------------------------------

void TNewAgreement::cbPercentChange()
{
    if (!active(cbPercent))
        return;
    // Text that is not a number reads as 0 and, like any value not above 0, leaves the price
    // alone.
    const double percent = TxtToFloat(cbPercent->currentText(), 0);
    if (percent <= 0)
        return;
    ensureEditing();
    const double full = field(QStringLiteral("Sum_Full")).AsFloat();
    // For example, a full sum of 1000 at 15 % gives an agreed price of 850, rounded by
    // Money::round.
    field(QStringLiteral("Sum_Real")).setAsFloat(Money::round(full * (1 - percent / 100)));
    automaticVat();
}

void TNewAgreement::dbSum_RealChange()
{
    if (!active(dbSum_Real))
        return;
    const double real = TxtToFloat(dbSum_Real->text(), 0);
    const double full = field(QStringLiteral("Sum_Full")).AsFloat();
    // The box is retyped to match the typed price. Blocking its signals keeps cbPercentChange from
    // rewriting the price the user is typing.
    const QSignalBlocker quiet(cbPercent);
    cbPercent->setCurrentIndex(-1);
    cbPercent->setEditText(real > 0 && full > 0 ? percentText((1 - real / full) * 100) : QString());
    automaticVat();
}

// Only for an executor that pays VAT; no executor, no VAT.
void TNewAgreement::automaticVat()
{
    const int firm = field(QStringLiteral("Reg_Firm")).AsInteger();
    if (firm <= 0)
        return;
    // The firm's PDV column decides whether it pays VAT; only the value 1 triggers the
    // calculation.
    const QVariant pays = DM1()->connection().scalar(
        QStringLiteral("Select PDV From Firm Where ID_Firm = ?"), {firm});
    if (pays.toInt() == 1)
        sbCalcNDSClick();
}

// The VAT a gross price holds (a sixth at 20 %), from the agreed price or
// else the estimate total, to the kopeck.
void TNewAgreement::sbCalcNDSClick()
{
    // Reads the edits' texts rather than the fields, so a price just typed counts. A positive
    // agreed price wins over the estimate total, and with neither above 0 the VAT is cleared.
    const double rate = VatRate::percent();
    const double real = TxtToFloat(dbSum_Real->text(), 0);
    const double full = TxtToFloat(dbSum_Full->text(), 0);
    ensureEditing();
    Field& vat = field(QStringLiteral("Sum_PDV"));
    if (real > 0)
        vat.setAsFloat(VatRate::containedIn(real, rate));
    else if (full > 0)
        vat.setAsFloat(VatRate::containedIn(full, rate));
    else
        vat.Clear();
}

void TNewAgreement::dbSum_BeforeChange()
{
    // Ignored unless the guard on the edit reports it active.
    if (active(dbSum_Before))
        showAdvanceShare();
}

// --- numbering buttons -------------------------------------------------------------------

void TNewAgreement::SpeedButton8Click()
{
    // The score number, with its date in Score_Date and the message shown when it is already
    // filled.
    textNumberButton(DocumentNumber::Score, QStringLiteral("Score_Date"),
                     QStringLiteral("Рахунок вже має номер !"));
}

void TNewAgreement::SpeedButton3Click()
{
    textNumberButton(DocumentNumber::Agreement, QStringLiteral("Agreement_Date"),
                     QStringLiteral("Договір вже має номер !"));
}

void TNewAgreement::SpeedButton6Click()
{
    textNumberButton(DocumentNumber::Akt, QStringLiteral("Akt_Date"),
                     QStringLiteral("Акт вже має номер !"));
}

// A filled number is never overwritten. The number's own empty date becomes
// today first; the act button always ends with today as the act's date.
void TNewAgreement::textNumberButton(DocumentNumber kind, const QString& dateField,
                                     const QString& filled)
{
    // Builds a number from the document's date and records it as a claim that is checked again at
    // save.
    ensureEditing();
    Field& number = field(TDM1::DocumentNumberField(kind));
    DatePair& date = *datePair(dateField);
    // Without this, a date typed but not yet committed would be ignored and the number built from
    // the old date.
    date.picker->readTypedText(); // the number follows the date as typed
    const auto actDateToday = [&] {
        if (kind != DocumentNumber::Akt)
            return;
        date.check->setChecked(true);
        date.picker->setDate(QDate::currentDate());
    };
    // Even an already filled act number still sets the act's date to today before returning.
    if (!number.AsString().trimmed().isEmpty()) {
        Dialogs::current().showMessage(filled);
        actDateToday();
        return;
    }
    // An unticked date is ticked and set to today, so the number is always built from a real date.
    if (!date.check->isChecked()) {
        date.check->setChecked(true);
        date.picker->setDate(QDate::currentDate());
    }
    // The date goes to ButtonDocumentNumber as text in the dd.MM.yyyy form.
    const QString dateText = date.picker->date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString made = DM1()->ButtonDocumentNumber(kind, dateText);
    number.setAsString(made);
    // confirmButtonNumbers compares the field with this value at save and asks for a new number
    // only while the field still holds it.
    m_claims.append({kind, dateField, made});
    actDateToday();
}

// The registration number is an integer, so any value above 0 counts as filled.
void TNewAgreement::SpeedButton7Click()
{
    ensureEditing();
    Field& number = field(QStringLiteral("Number"));
    if (number.AsInteger() > 0) {
        Dialogs::current().showMessage(QStringLiteral("Договор уже имеет номер !"));
        return;
    }
    const int made = DM1()->ButtonRegistrationNumber();
    number.setAsInteger(made);
    // No kind and no date field: confirmButtonNumbers takes the claim for the registration number
    // and confirms it with ConfirmRegistrationNumber.
    m_claims.append({std::nullopt, QString(), made});
}
