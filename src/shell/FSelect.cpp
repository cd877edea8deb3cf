/*
 * Builds the record-selection dialog: a tab control whose first page pairs a check box with value
 * controls for each criterion, and a row of buttons beneath. FormShow refills the editable lists
 * from the database on every show and keeps any typed text. Criteria turns the ticked rows into a
 * SelectionCriteria and leaves unticked ones empty. Find opens the list of selected records
 * modally, New unticks every box, and the two "..." buttons fetch a customer name or an address
 * code from other dialogs.
 */
#include "shell/FSelect.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateBox.h"
#include "shell/FMain.h"
#include "shell/LstSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same widget, so creation, naming and assignment fit in one
// expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox* combo(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->setEditable(true);
    // NoInsert keeps typed text out of the item list; it remains only as the current text.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(30);
    return box;
}

QDateEdit* picker(const char* name)
{
    auto* edit = named(new DateBox, name);
    edit->setDate(QDate::currentDate());
    return edit;
}

// A range of two controls with "з" and "по" between them.
QWidget* range(QWidget* from, QWidget* to)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("з")));
    layout->addWidget(from);
    layout->addWidget(new QLabel(QStringLiteral("по")));
    layout->addWidget(to);
    layout->addStretch();
    return box;
}

// The two pickers of a date range, "з" and "по".
QWidget* dateRange(QDateEdit*& from, const char* fromName, QDateEdit*& to, const char* toName)
{
    // Both pointers are out parameters, so the form's picker fields are set here while the page is
    // built.
    from = picker(fromName);
    to = picker(toName);
    return range(from, to);
}

// The "..." button that opens a list.
QToolButton* listButton(const char* name, const QString& hint)
{
    auto* button = named(new QToolButton, name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

// A control with a picker button beside it.
QWidget* withButton(QWidget* control, QToolButton* button)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the control all spare width and leaves the button at its own size.
    layout->addWidget(control, 1);
    layout->addWidget(button);
    return box;
}

std::optional<QString> textIf(const QCheckBox* box, const QString& text)
{
    // An unticked box yields no criterion, whatever text the control holds.
    return box->isChecked() ? std::optional<QString>(text) : std::nullopt;
}

std::optional<SelectionCriteria::Dates> datesIf(const QCheckBox* box, const QDateEdit* from,
                                                const QDateEdit* to)
{
    if (!box->isChecked())
        return std::nullopt;
    return SelectionCriteria::Dates{from->date(), to->date()};
}

std::optional<SelectionCriteria::Range> rangeIf(const QCheckBox* box, const QLineEdit* from,
                                                const QLineEdit* to)
{
    if (!box->isChecked())
        return std::nullopt;
    // Both bounds go on as the raw texts of the edits, empty ones included.
    return SelectionCriteria::Range{from->text(), to->text()};
}

} // namespace

TSelect::TSelect(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Select"));
    setWindowTitle(QStringLiteral("Параметри вибору записів "));
    PageControl1 = named(new QTabWidget, "PageControl1");
    // buildCriteriaPage runs here, before the connects below, because it creates SpeedButton2 and
    // SpeedButton3; connecting them earlier would use unset pointers.
    PageControl1->addTab(buildCriteriaPage(), QStringLiteral("Рахунки та угоди"));
    PageControl1->addTab(named(new QWidget, "TabSheet2"), QStringLiteral("Платіжні доручення"));
    PageControl1->addTab(named(new QWidget, "TabSheet3"), QStringLiteral("Податкові накладні"));

    sbFind = named(new QPushButton(QStringLiteral("&Знайти")), "sbFind");
    sbNew = named(new QPushButton(QStringLiteral("Новий")), "sbNew");
    sbCancel = named(new QPushButton(QStringLiteral("&Відмінити")), "sbCancel");
    auto* help = named(new QPushButton(QStringLiteral("Довідка")), "sbHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(sbNew);
    buttons->addWidget(sbFind);
    buttons->addWidget(sbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    sbFind->setDefault(true);

    connect(sbFind, &QPushButton::clicked, this, &TSelect::sbFindClick);
    connect(sbNew, &QPushButton::clicked, this, &TSelect::sbNewClick);
    connect(sbCancel, &QPushButton::clicked, this, &TSelect::sbCancelClick);
    connect(help, &QPushButton::clicked, this, &TSelect::aHelpExecute);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSelect::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TSelect::SpeedButton3Click);
}

QWidget* TSelect::buildCriteriaPage()
{
    auto* page = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Each call adds one grid row, with the captioned check box in column 0 and the value controls
    // in column 1. It stores the new box in the given field and advances the shared row counter.
    const auto add = [&](QCheckBox*& box, const char* name, const QString& caption,
                         QWidget* values) {
        box = named(new QCheckBox(caption), name);
        grid->addWidget(box, row, 0);
        grid->addWidget(values, row, 1);
        ++row;
    };
    cbScoreCust = combo("cbScoreCust");
    SpeedButton2 = listButton("SpeedButton2", QStringLiteral("Вибрати замовника"));
    add(cScoreCust, "cScoreCust", QStringLiteral("Замовник"),
        withButton(cbScoreCust, SpeedButton2));
    add(cScoreScore, "cScoreScore", QStringLiteral("Дата рахунку"),
        dateRange(DateTimePicker3, "DateTimePicker3", DateTimePicker4, "DateTimePicker4"));
    add(cScoreAgreement, "cScoreAgreement", QStringLiteral("Дата угоди"),
        dateRange(DateTimePicker5, "DateTimePicker5", DateTimePicker6, "DateTimePicker6"));
    add(cScoreAkt, "cScoreAkt", QStringLiteral("Дата акту"),
        dateRange(DateTimePicker1, "DateTimePicker1", DateTimePicker2, "DateTimePicker2"));
    add(cScorePay, "cScorePay", QStringLiteral("Дата оплати"),
        dateRange(DateTimePicker9, "DateTimePicker9", DateTimePicker10, "DateTimePicker10"));
    add(cScoreTermin, "cScoreTermin", QStringLiteral("Дата здачі робіт"),
        dateRange(DateTimePicker11, "DateTimePicker11", DateTimePicker12, "DateTimePicker12"));
    cbScoreSumFrom = named(new QLineEdit, "cbScoreSumFrom");
    cbScoreSumTo = named(new QLineEdit, "cbScoreSumTo");
    add(cScoreSum, "cScoreSum", QStringLiteral("Сума рахунку"),
        range(cbScoreSumFrom, cbScoreSumTo));
    cbTypeState = combo("cbTypeState");
    add(cTypeState, "cTypeState", QStringLiteral("Стан запису"), cbTypeState);
    edObjectIKN = named(new QLineEdit, "edObjectIKN");
    SpeedButton3 = listButton("SpeedButton3", QStringLiteral("Вибрати код КОАТУУ"));
    add(cObjectIKN, "cObjectIKN", QStringLiteral("Кадастровый номер"),
        withButton(edObjectIKN, SpeedButton3));
    cbObjectUser = combo("cbObjectUser");
    add(cObjectUser, "cObjectUser", QStringLiteral("Суб'єкт права"), cbObjectUser);
    cbObjectAddress = combo("cbObjectAddress");
    add(cObjectAddress, "cObjectAddress", QStringLiteral("Адреса"), cbObjectAddress);
    edObjAreaFrom = named(new QLineEdit, "edObjAreaFrom");
    edObjAreaTo = named(new QLineEdit, "edObjAreaTo");
    add(cObjectArea, "cObjectArea", QStringLiteral("Площа, кв.м."),
        range(edObjAreaFrom, edObjAreaTo));
    cbWorking = combo("cbWorking");
    add(cWorking, "cWorking", QStringLiteral("Виконавець"), cbWorking);
    // The empty row after the last criterion takes the spare height, which keeps the criteria
    // packed at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// Lists keep what the user typed: the text is put back after the refill.
void TSelect::fill(QComboBox* combo, const QString& sql, const QVariantList& binds)
{
    // Read before clear(), which would otherwise lose it. Without the second data module the list
    // ends up empty, but the typed text is still restored.
    const QString typed = combo->currentText();
    QStringList items;
    if (TDM2* dm2 = DM2())
        dm2->FillListFromSql(sql, items, true, true, binds);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentText(typed);
}

void TSelect::FormShow()
{
    // The first three queries group by their column, so each name appears once in its list.
    fill(cbScoreCust, QStringLiteral("Select Cust_Name From Agreement Group by Cust_Name"));
    fill(cbObjectUser, QStringLiteral("Select NameUser From AgrUser Group by NameUser"));
    fill(cbObjectAddress, QStringLiteral("Select Address From AgrObject Group by Address"));
    fill(cbTypeState, QStringLiteral("Select Name From TypeAgrState Order By Name"));
    // The staff of the current agreement's executor; none on an empty journal.
    const TDM1* dm1 = DM1();
    const Dataset* list = dm1 ? dm1->QbAgreement : nullptr;
    // The firm comes only from an open, non-empty agreement list; with no data module or a closed
    // list it stays null.
    const QVariant firm = list && list->Active() && !list->IsEmpty()
                              ? list->FieldByName(QStringLiteral("Reg_Firm")).Value()
                              : QVariant();
    // A null firm, including a null Reg_Firm value, empties the executor list; otherwise the firm
    // is bound to the query's "?".
    if (firm.isNull())
        cbWorking->clear();
    else
        fill(cbWorking,
             QStringLiteral("Select P.Family From Working W, People P Where W.ID_Firm = ? And "
                            "P.ID_People = W.ID_People ORDER By P.Family"),
             {firm});
}

SelectionCriteria TSelect::Criteria() const
{
    // Every field starts empty and is filled only when its check box is ticked, so an unticked
    // criterion stays absent even when its controls hold values.
    SelectionCriteria c;
    c.customer = textIf(cScoreCust, cbScoreCust->currentText());
    c.scoreDate = datesIf(cScoreScore, DateTimePicker3, DateTimePicker4);
    c.agreementDate = datesIf(cScoreAgreement, DateTimePicker5, DateTimePicker6);
    // Picker pairs follow buildCriteriaPage, not their numbers: the act date uses 1 and 2, the
    // payment date 9 and 10.
    c.aktDate = datesIf(cScoreAkt, DateTimePicker1, DateTimePicker2);
    c.paymentDate = datesIf(cScorePay, DateTimePicker9, DateTimePicker10);
    c.terminDate = datesIf(cScoreTermin, DateTimePicker11, DateTimePicker12);
    c.sum = rangeIf(cScoreSum, cbScoreSumFrom, cbScoreSumTo);
    c.state = textIf(cTypeState, cbTypeState->currentText());
    c.ikn = textIf(cObjectIKN, edObjectIKN->text());
    c.rightHolder = textIf(cObjectUser, cbObjectUser->currentText());
    c.address = textIf(cObjectAddress, cbObjectAddress->currentText());
    c.area = rangeIf(cObjectArea, edObjAreaFrom, edObjAreaTo);
    c.executor = textIf(cWorking, cbWorking->currentText());
    return c;
}

bool TSelect::criteriaPageActive() const
{
    // Index 0 is the criteria page; the other two tabs are empty widgets.
    return PageControl1->currentIndex() == 0;
}

// A date still being typed counts (the button is also pressed by its key,
// which leaves the focus in the date).
void TSelect::sbFindClick()
{
    // The list of selected records opens only when Application::guarded returns true after running
    // readTypedTexts.
    if (Application::guarded([this] { DateBox::readTypedTexts(this); }))
        ListSelect().ShowModal();
}

void TSelect::sbNewClick()
{
    // findChildren searches all descendants, so boxes on every tab are unticked; the value
    // controls keep their contents.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setChecked(false);
}

void TSelect::sbCancelClick()
{
    close();
}

// The firm list in edit mode; its current firm on "Ok" names the customer.
void TSelect::SpeedButton2Click()
{
    // Without the firm list or the first data module, the button does nothing.
    TForm* firms = FormRegistry::byName(QStringLiteral("TListFirm"));
    TDM1* dm1 = DM1();
    if (!firms || !dm1)
        return;
    // Hint carries the mode in and the answer out. The customer is taken only when the answer is
    // "Ok" and QbFirm has a current record.
    firms->Hint = QStringLiteral("Edit");
    firms->ShowModal();
    if (firms->Hint == QLatin1String("Ok") && !dm1->QbFirm->IsEmpty())
        cbScoreCust->setCurrentText(
            dm1->QbFirm->FieldByName(QStringLiteral("Name_Who")).AsString());
}

// The address-code picker of the reference module.
void TSelect::SpeedButton3Click()
{
    // The current text goes to SelectKuatu and its result replaces it; without the second data
    // module nothing changes.
    if (TDM2* dm2 = DM2())
        edObjectIKN->setText(dm2->SelectKuatu(edObjectIKN->text()));
}

void TSelect::aHelpExecute()
{
    if (TMain* main = Main())
        main->N19Click();
}

TSelect& Select()
{
    return FormRegistry::get<TSelect>();
}
