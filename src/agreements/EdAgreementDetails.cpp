// The pages of the agreement editor that list rows of the agreement: land
// plots, right holders, the calendar plan, tasks, work progress, documents
// and visits, each with its commands, and the page of the payment orders
// that pay the agreement. The rows are edited in the forms of other parts
// of the program, opened by their class names.
#include "agreements/EdAgreement.h"

#include "agreements/EdAgrPlan.h"
#include "agreements/EditorParts.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/WallClock.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DocumentOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace EditorParts;

namespace {

// A finished service is written in the colour of the desktop, an issued
// document in orange, a payment order that pays out in blue.
const QColor kDesktop{58, 110, 165};
const QColor kIssued{255, 128, 0};
const QColor kPaidOut{0, 92, 185};
const QColor kPaidOutHighlighted{234, 234, 255};

// Builds one tab page: the content gets stretch factor 1, so it takes all spare height, and the
// optional widget below keeps its natural height. The object name set here is the name the page
// can be found by.
QWidget* pageWith(const char* name, QWidget* content, QWidget* below = nullptr)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content, 1);
    if (below)
        layout->addWidget(below);
    return page;
}

// Adds an action to the menu and gives it an object name. The default empty key sequence leaves
// the action with no shortcut.
QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

// A null pointer, a closed dataset and an empty dataset all count as having no rows. Edit, delete
// and double-click checks rely on this so they never act on a missing row.
bool hasRows(Dataset* rows)
{
    return rows && rows->Active() && !rows->IsEmpty();
}

} // namespace

// Builds the seven detail grids and their pages, then registers each page with its menu, data
// getter and editor class. The popups are read back by index, so the order of the addDetailPage
// calls below must stay as it is. After that, the document, service and plan menus get their extra
// commands, and the service and document grids get their row colours.
void TNewAgreement::buildDetailPages()
{
    DBGridObject = grid("DBGridObject", {column("IKN", QStringLiteral("Кад. №"), 160),
                                         column("Address", QStringLiteral("Адреса ділянки"), 260),
                                         column("PointsCount", QStringLiteral("Кількість точок")),
                                         column("Area", QStringLiteral("Площа, кв.м.")),
                                         column("S", QStringLiteral("Площа, га.")),
                                         column("Summ", QStringLiteral("Сума"))});
    DBGridUser = grid("DBGridUser", {column("DateFirst", QStringLiteral("Дата")),
                                     column("NameUser", QStringLiteral("Суб'єкт права"), 260),
                                     column("NameDec", QStringLiteral("Підстава права"), 220),
                                     column("Part", QStringLiteral("Частина"))});
    DBGridPlan = grid("DBGridPlan", {column("NamePlan", QStringLiteral("Назва етапу робіт"), 360),
                                     column("Termin", QStringLiteral("Термін")),
                                     column("Payment", QStringLiteral("Сума"))});
    DBGrid2 = grid("DBGrid2", {column("DateStart", QStringLiteral("Передано")),
                               column("DateFinish", QStringLiteral("Виконано")),
                               column("NamePeople", QStringLiteral("Відповідальний"), 180),
                               column("NameTypeTask", QStringLiteral("Вид завдання"), 220),
                               column("Summ", QStringLiteral("Сума робіт"))});
    DBGridService = grid("DBGridService", {column("DateFirst", QStringLiteral("Передано")),
                                           column("DateLast", QStringLiteral("Виконано")),
                                           column("NamePeople", QStringLiteral("Виконавець"), 180),
                                           column("NameTypeWork", QStringLiteral("Вид робіт"), 220),
                                           column("Termin", QStringLiteral("Строк, діб")),
                                           column("Summ", QStringLiteral("Сума робіт"))});
    DBGridDoc = grid("DBGridDoc", {column("Flag", QStringLiteral("*"), 20),
                                   column("DateTake", QStringLiteral("Дата")),
                                   column("NOTE", QStringLiteral("Документ"), 300),
                                   column("AttachDoc", QStringLiteral("Зв'язок з документом"), 200),
                                   column("TypeDoc", QStringLiteral("Вид документу"))});
    // Lets deleteDocuments act on several selected keys at once instead of only the current row.
    DBGridDoc->setMultiSelect(true);
    DBGridVisit = grid("DBGridVisit", {column("DateInput", QStringLiteral("Дата")),
                                       column("Note", QStringLiteral("Ціль візиту"), 400)});
    tsObjects = pageWith("tsObjects", DBGridObject);
    tsUsers = pageWith("tsUsers", DBGridUser);
    tsPlan = pageWith("tsPlan", DBGridPlan);
    tsTask = pageWith("tsTask", DBGrid2);
    tsService = pageWith("tsService", DBGridService);
    tsDoc = pageWith("tsDoc", DBGridDoc);
    tsVisit = pageWith("tsVisit", DBGridVisit);

    // Holding the function instead of its result means each data getter calls DM1() when it runs,
    // not when the page is built.
    TDM1* (*dm1)() = &DM1;
    // For example, rows(&TDM1::TbAgrDoc) gives a getter that reads the TbAgrDoc member of whatever
    // DM1() returns at call time. A dataset pointer set after this method runs is still found.
    const auto rows = [dm1](Dataset* TDM1::*member) { return [=] { return dm1()->*member; }; };
    // Packs one page description. The popup is parented to this editor. opensRow means the editor
    // appends or edits its row itself. needsJournal makes double-click do nothing while the
    // agreement dataset is empty. shown names the field whose display text goes into the delete
    // question.
    const auto page = [this](DbGrid* g, const char* menu, std::function<Dataset*()> data,
                             const char* editor, bool opensRow, bool needsJournal,
                             const QString& question, const char* shown) {
        DetailPage p;
        p.grid = g;
        p.popup = new QMenu(this);
        p.popup->setObjectName(QString::fromLatin1(menu));
        p.rows = std::move(data);
        p.editor = QString::fromLatin1(editor);
        p.editorOpensRow = opensRow;
        p.needsJournal = needsJournal;
        p.question = question;
        p.shownField = QString::fromLatin1(shown);
        return p;
    };
    // Index 0 of m_pages. The six pages after it take indexes 1 to 6 in call order.
    addDetailPage(page(DBGridObject, "PopupObject", rows(&TDM1::TbAgrObject), "TNewAgrObject",
                       false, false,
                       QStringLiteral("Ви впевнені, що бажаєте видалити об`єкт, який знаходиться "
                                      "за адресою - "),
                       "Address"));
    addDetailPage(page(DBGridUser, "PopupUser", rows(&TDM1::TbAgrUser), "TNewAgrUser", true, false,
                       QStringLiteral("Ви впевнені, що бажаєте видалити суб`єкт права - "),
                       "NameUser"));
    addDetailPage(page(DBGridPlan, "PopupPlan", rows(&TDM1::TbAgrPlan), "TNewAgrPlan", true, false,
                       QStringLiteral("Видалити етап робіт "), "NamePlan"));
    addDetailPage(page(DBGrid2, "PopupTask", rows(&TDM1::TbAgrTask), "TNewAgrTask", false, false,
                       QStringLiteral("Ви впевнені, що бажаєте видалити завдання - "),
                       "NameTypeTask"));
    addDetailPage(page(
        DBGridService, "PopupService", rows(&TDM1::TbAgrService), "TNewAgrService", false, false,
        QStringLiteral("Ви впевнені, що бажаєте видалити виконання робіт - "), "NameTypeWork"));
    // The question is left empty because detailDelete sends the document grid to deleteDocuments,
    // which asks its own questions.
    addDetailPage(page(DBGridDoc, "PopupDoc", rows(&TDM1::TbAgrDoc), "TNewAgrDoc", true, true,
                       QString(), "DateTake"));
    addDetailPage(page(DBGridVisit, "PopupVisit", rows(&TDM1::TbAgrVisit), "TNewAgrVisit", true,
                       true, QStringLiteral("Ви впевнені, що бажаєте видалити візит від "),
                       "DateInput"));
    // These indexes match the order of the seven addDetailPage calls above. They are read only
    // after all seven entries exist.
    PopupObject = m_pages[0].popup;
    PopupUser = m_pages[1].popup;
    PopupPlan = m_pages[2].popup;
    PopupTask = m_pages[3].popup;
    PopupService = m_pages[4].popup;
    PopupDoc = m_pages[5].popup;
    PopupVisit = m_pages[6].popup;

    // The plan menu already holds the create, change and delete commands; the template commands
    // are added after them.
    addPlanTemplateCommands(*this, PopupPlan);
    PopupDoc->addSeparator();
    nDocView = menuItem(PopupDoc, "nDocView", QStringLiteral("Перегляд документу"),
                        QKeySequence(Qt::Key_F5));
    nDocDate = menuItem(PopupDoc, "nDocDate", QStringLiteral("Подставити дату"),
                        QKeySequence(Qt::CTRL | Qt::Key_A));
    PopupDoc->addSeparator();
    nDocFromTemplate =
        menuItem(PopupDoc, "nDocFromTemplate", QStringLiteral("Створити з заготовки"));
    nDocTemplate = menuItem(PopupDoc, "nDocTemplate", QStringLiteral("Створити заготовку"));
    connect(nDocView, &QAction::triggered, this, guarded(this, &TNewAgreement::openDocumentFile));
    connect(nDocDate, &QAction::triggered, this, guarded(this, &TNewAgreement::stampDocumentDate));
    connect(nDocFromTemplate, &QAction::triggered, this,
            guarded(this, &TNewAgreement::documentsFromTemplate));
    connect(nDocTemplate, &QAction::triggered, this,
            guarded(this, &TNewAgreement::templateFromDocuments));
    // The grid owns these two actions, with a widget-with-children shortcut context. F5 and Ctrl+A
    // then fire while the grid or its children have focus, without opening the menu.
    for (QAction* key : {nDocView, nDocDate}) {
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGridDoc->addAction(key);
    }
    PopupService->addSeparator();
    nWorkFromTemplate =
        menuItem(PopupService, "nWorkFromTemplate", QStringLiteral("Створити з заготовки"));
    nWorkTemplate = menuItem(PopupService, "nWorkTemplate", QStringLiteral("Створити заготовку"));
    connect(nWorkFromTemplate, &QAction::triggered, this,
            guarded(this, &TNewAgreement::worksFromTemplate));
    connect(nWorkTemplate, &QAction::triggered, this,
            guarded(this, &TNewAgreement::templateFromWorks));

    // A service counts as finished when DateLast has any text after trimming. A value of only
    // spaces keeps the default colour.
    DBGridService->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        if (!cell.value(QStringLiteral("DateLast")).toString().trimmed().isEmpty())
            style.foreground = kDesktop;
    });
    // A null or zero ID_TypeDoc converts to 0 and keeps the default colour; only a positive type
    // colours the row.
    DBGridDoc->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        if (cell.value(QStringLiteral("ID_TypeDoc")).toInt() > 0)
            style.foreground = kIssued;
    });
}

// Stores a copy of the page and then adds the three standard commands to the stored entry, so the
// QAction pointers live in m_pages. Each handler looks its page up by grid through pageOf when it
// fires, instead of holding a reference into m_pages.
void TNewAgreement::addDetailPage(const DetailPage& page)
{
    m_pages.push_back(page);
    DetailPage& p = m_pages.back();
    p.create = menuItem(p.popup, "nCreate", QStringLiteral("Створити"));
    p.change = menuItem(p.popup, "nEdit", QStringLiteral("Змінити"));
    p.remove = menuItem(p.popup, "nDelete", QStringLiteral("Видалити"));
    DbGrid* g = p.grid;
    const auto current = [this, g]() -> const DetailPage& { return *pageOf(g); };
    connect(p.create, &QAction::triggered, this,
            guarded([this, current] { detailCreate(current()); }));
    connect(p.change, &QAction::triggered, this,
            guarded([this, current] { detailEdit(current()); }));
    connect(p.remove, &QAction::triggered, this,
            guarded([this, current] { detailDelete(current()); }));
    // The enabled states are worked out again each time the menu opens, so they follow the current
    // rows and the editor classes registered at that moment.
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
        // Commands of editors not built yet stay disabled.
        const DetailPage& shown = *pageOf(g);
        // Create needs only the editor class. Change needs the class and a row. Delete needs only
        // a row, because it never opens an editor.
        const bool registered = FormRegistry::hasName(shown.editor);
        shown.create->setEnabled(registered);
        shown.change->setEnabled(registered && hasRows(shown.rows()));
        shown.remove->setEnabled(hasRows(shown.rows()));
        shown.popup->popup(g->viewport()->mapToGlobal(at));
    });
    // Events of the grid's viewport go to this editor's eventFilter.
    g->viewport()->installEventFilter(this);
}

// A linear search by grid pointer that returns null for a grid never passed to addDetailPage.
// Callers here dereference the result directly, so they may pass only registered grids.
const TNewAgreement::DetailPage* TNewAgreement::pageOf(DbGrid* g) const
{
    for (const DetailPage& page : m_pages)
        if (page.grid == g)
            return &page;
    return nullptr;
}

// Plots, tasks and services are put into insert state here; the other
// editors append their row themselves.
void TNewAgreement::detailCreate(const DetailPage& page)
{
    // Stops when the editor class is unregistered or SaveFirst returns false. Nothing is appended
    // in either case.
    if (!FormRegistry::hasName(page.editor) || !SaveFirst())
        return;
    // For plots, tasks and services the row is appended here, so their editor opens on a dataset
    // already in insert state.
    if (!page.editorOpensRow)
        page.rows()->Append();
    ShowDetailEditor(page.editor, QStringLiteral("New"));
}

void TNewAgreement::detailEdit(const DetailPage& page)
{
    // Needs a current row. Pages whose editors open their own row are not switched into edit state
    // here.
    if (!FormRegistry::hasName(page.editor) || !hasRows(page.rows()))
        return;
    if (!page.editorOpensRow)
        page.rows()->Edit();
    ShowDetailEditor(page.editor, QStringLiteral("Edit"));
}

void TNewAgreement::detailDelete(const DetailPage& page)
{
    Dataset* rows = page.rows();
    if (!hasRows(rows))
        return;
    // The document grid allows multi-selection, so it has its own delete path; its page question
    // is never used.
    if (page.grid == DBGridDoc) {
        deleteDocuments();
        return;
    }
    // The question is built as question text, then the display text of the page's shownField, then
    // " ?". For a plot this gives the prompt ending in "за адресою - " followed by its Address and
    // " ?".
    const QString shown = rows->FieldByName(page.shownField).DisplayText();
    if (Dialogs::current().messageDlg(page.question + shown + QStringLiteral(" ?"),
                                      MsgType::Confirmation, mbOKCancel) == mrOk)
        rows->Delete();
}

void TNewAgreement::detailDoubleClick(const DetailPage& page)
{
    // Documents and visits ignore double-clicks while the agreement dataset is empty; the other
    // pages are not checked this way.
    if (page.needsJournal && agreement().IsEmpty())
        return;
    // A grid with rows opens its current row; an empty grid starts a new one.
    if (hasRows(page.rows()))
        detailEdit(page);
    else
        detailCreate(page);
}

// --- documents -----------------------------------------------------------------------------

// The selected documents after one question, or else the current one.
void TNewAgreement::deleteDocuments()
{
    Dataset& documents = *DM1()->TbAgrDoc;
    // An empty selection means only the current row is deleted, after a question that names its
    // date.
    const QVariantList selected = DBGridDoc->selectedKeys();
    Dialogs& dialogs = Dialogs::current();
    if (selected.isEmpty()) {
        const QString date = documents.FieldByName(QStringLiteral("DateTake")).DisplayText();
        if (dialogs.messageDlg(QStringLiteral("Ви впевнені, що бажаєте видалити документ від ") +
                                   date + QStringLiteral(" ?"),
                               MsgType::Confirmation, mbOKCancel) == mrOk)
            documents.Delete();
    } else if (dialogs.messageDlg(QStringLiteral("Ви впевнені, що бажаєте видалити обрані "
                                                 "документи ?"),
                                  MsgType::Confirmation, mbOKCancel) == mrOk) {
        // Each selected ID_AgrDoc is located again before deletion, because every Delete moves the
        // cursor. A key that is no longer found is skipped.
        for (const QVariant& key : selected)
            if (documents.Locate(QStringLiteral("ID_AgrDoc"), key))
                documents.Delete();
    }
    // Clears the selection so keys of deleted rows are not used again by a later delete.
    DBGridDoc->clearSelection();
}

// An attached file opens in the program the desktop gives its type; a
// missing file or a program is reported instead.
void TNewAgreement::openDocumentFile()
{
    Dataset* documents = DM1()->TbAgrDoc;
    if (!hasRows(documents))
        return;
    // Reads the AttachDoc field of the current document row and passes it to the opener together
    // with the program's StartPath.
    const QString path = documents->FieldByName(QStringLiteral("AttachDoc")).AsString();
    DocumentOpener::openAttachment(path, MainRoutines::current().StartPath);
}

void TNewAgreement::stampDocumentDate()
{
    Dataset* documents = DM1()->TbAgrDoc;
    if (!hasRows(documents))
        return;
    // Overwrites any existing DateTake with today's date and posts it at once.
    documents->Edit();
    documents->FieldByName(QStringLiteral("DateTake")).setAsDateTime(WallClock::today());
    documents->Post();
}

void TNewAgreement::documentsFromTemplate()
{
    // Uses the TListDoc list form to pick a template; the data module then adds that template's
    // documents.
    rowsFromTemplate(QStringLiteral("TListDoc"), [] { DM1()->AddDocumentsFromTemplate(); });
}

void TNewAgreement::templateFromDocuments()
{
    templateFromRows(QStringLiteral("TNewDoc"), DM1()->QbListDoc,
                     [] { DM1()->AddTemplateLinesFromDocuments(); });
}

void TNewAgreement::worksFromTemplate()
{
    rowsFromTemplate(QStringLiteral("TListWork"), [] { DM1()->AddServicesFromTemplate(); });
}

void TNewAgreement::templateFromWorks()
{
    templateFromRows(QStringLiteral("TNewWork"), DM1()->QbListWork,
                     [] { DM1()->AddTemplateLinesFromServices(); });
}

// The rows of a template picked from its list join the agreement.
void TNewAgreement::rowsFromTemplate(const QString& list, const std::function<void()>& add)
{
    // The checks run in order: the list form must be registered, the agreement must be saved, and
    // a template must be picked. The rows are added only when all three succeed.
    if (FormRegistry::hasName(list) && SaveFirst() && pickFrom(list))
        add();
}

// A new template of the agreement's subject: once its editor answers "Ok",
// its lines are the agreement's rows.
void TNewAgreement::templateFromRows(const QString& editor, Dataset* templates,
                                     const std::function<void()>& addLines)
{
    if (!FormRegistry::hasName(editor))
        return;
    // The template row is appended before its editor opens, so the editor starts on that new row
    // in "New" mode.
    DM1()->AppendTemplateForAgreement(*templates);
    const TForm* form = FormRegistry::showByName(editor, QStringLiteral("New"));
    // A null form, or a Hint other than "Ok", means the editor was not accepted, and no lines are
    // added.
    if (form && form->Hint == QLatin1String("Ok"))
        addLines();
}

// --- payments -------------------------------------------------------------------------------

QWidget* TNewAgreement::buildPaymentsPage()
{
    // The grid shows the agreement's payment orders. The date and sum fields below it are bound to
    // the agreement record.
    DBGridPayment = grid("DBGridPayment", {column("ID_AgrPay", QStringLiteral("Код")),
                                           column("PaymentDate", QStringLiteral("Дата")),
                                           column("Number", QStringLiteral("Номер")),
                                           column("Firm_Name", QStringLiteral("Платник"), 220),
                                           column("Summ", QStringLiteral("Сума")),
                                           column("Note", QStringLiteral("Коментарі"), 220),
                                           column("TypeOrder", QStringLiteral("Форма ордеру"))});
    DBGridPayment->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        // A positive ID_TypeOrder marks a payment that pays out. Highlighted cells take a separate
        // colour from the other cells.
        if (cell.value(QStringLiteral("ID_TypeOrder")).toInt() > 0)
            style.foreground = cell.highlighted ? kPaidOutHighlighted : kPaidOut;
    });
    auto* below = new QWidget;
    auto* fields = new QGridLayout(below);
    fields->setContentsMargins(0, 0, 0, 0);
    // Column 0 holds the check box of the date pair and column 1 its date box.
    DateBox* paid = addDatePair(QStringLiteral("Payment_Date"), QStringLiteral("Дата оплати"));
    fields->addWidget(datePair(QStringLiteral("Payment_Date"))->check, 0, 0);
    fields->addWidget(paid, 0, 1);
    dbPayment_Sum = dbEdit(below, "dbPayment_Sum", QStringLiteral("Payment_Sum"));
    row(fields, 1, QStringLiteral("Сума оплати"), {dbPayment_Sum});
    dbSum_Other = dbEdit(below, "dbSum_Other", QStringLiteral("Sum_Other"));
    row(fields, 2, QStringLiteral("Сума інших робіт"), {dbSum_Other});
    // The empty stretching column 2 keeps the fields packed to the left.
    fields->setColumnStretch(2, 1);

    PopupPayment = new QMenu(this);
    PopupPayment->setObjectName(QStringLiteral("PopupPayment"));
    nPayCreateBank = menuItem(PopupPayment, "nPayCreateBank", QStringLiteral("Створити (р/р)"));
    nPayCreateCash = menuItem(PopupPayment, "nPayCreateCash", QStringLiteral("Створити (готівка)"));
    nPayEdit = menuItem(PopupPayment, "nPayEdit", QStringLiteral("Змінити"));
    nPayDelete = menuItem(PopupPayment, "nPayDelete", QStringLiteral("Видалити"));
    PopupPayment->addSeparator();
    nPayTaxBlank = menuItem(PopupPayment, "nPayTaxBlank", QStringLiteral("Податкова накладна"));
    // Kind 0 is the bank-account order and kind 1 the cash order, as the menu texts say.
    connect(nPayCreateBank, &QAction::triggered, this, guarded([this] { createPayment(0); }));
    connect(nPayCreateCash, &QAction::triggered, this, guarded([this] { createPayment(1); }));
    connect(nPayEdit, &QAction::triggered, this, guarded(this, &TNewAgreement::editPayment));
    connect(nPayDelete, &QAction::triggered, this, guarded(this, &TNewAgreement::deletePayment));
    connect(nPayTaxBlank, &QAction::triggered, this,
            guarded(this, &TNewAgreement::taxInvoiceFromPayment));
    // Commands are enabled from the current rights and rows just before the menu shows.
    connect(DBGridPayment, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        enablePaymentCommands();
        PopupPayment->popup(DBGridPayment->viewport()->mapToGlobal(at));
    });
    DBGridPayment->viewport()->installEventFilter(this);
    return pageWith("tsPayment", DBGridPayment, below);
}

// The rights the main window's payment commands need, and a row for those of a payment.
void TNewAgreement::enablePaymentCommands()
{
    const TDM1& dm1 = *DM1();
    // Edit, delete and tax invoice act on the current payment row, so they need one.
    const bool rows = hasRows(dm1.TaPayment);
    for (QAction* action : {nPayCreateBank, nPayCreateCash})
        action->setEnabled(dm1.RightPayment);
    for (QAction* action : {nPayEdit, nPayDelete})
        action->setEnabled(rows && dm1.RightPayment);
    // The tax invoice checks RightTaxBlank instead of RightPayment.
    nPayTaxBlank->setEnabled(rows && dm1.RightTaxBlank);
}

bool TNewAgreement::paymentFormAnswered() const
{
    const QString form = QStringLiteral("TNewPayment");
    // hasName is checked first so byName is asked only for a registered form. The form's Hint of
    // "Ok" is taken as the user's acceptance.
    return FormRegistry::hasName(form) && FormRegistry::byName(form)->Hint == QLatin1String("Ok");
}

// The payment rules wrote the agreement's paid date and handover date
// through their own cursor; the record took them in, and so do the pickers.
void TNewAgreement::reopenPayments(const QVariant& payment)
{
    Dataset& payments = *DM1()->TaPayment;
    // Closing and opening the dataset reads it again. Locate then puts the cursor back on the
    // given payment id.
    payments.Close();
    payments.Open();
    payments.Locate(QStringLiteral("ID_AgrPay"), payment);
    for (const char* name : {"Payment_Date", "Termin_Date"})
        showDate(QString::fromLatin1(name));
}

// The main window's payment list on the payment of the grid's row.
bool TNewAgreement::locatePayment()
{
    TDM1& dm1 = *DM1();
    // The id comes from this editor's payment row, and the same ID_AgrPay is looked up in the main
    // window's list. The edit, delete and tax invoice commands all act on that list's current row.
    const QVariant payment = dm1.TaPayment->FieldByName(QStringLiteral("ID_AgrPay")).Value();
    if (dm1.QbPayment->Locate(QStringLiteral("ID_AgrPay"), payment))
        return true;
    Dialogs::current().showMessage(QStringLiteral("Платёжное поручение не найдено !"));
    return false;
}

// A payment order is linked to a saved agreement: a new one is saved first
// when the user agrees, and stays open for editing.
void TNewAgreement::createPayment(int kind)
{
    // An agreement still in insert state has no saved row for a payment to link to. Cancel, or a
    // failed save, ends the command with no payment created.
    if (agreement().State() == DatasetState::Insert) {
        if (Dialogs::current().messageDlg(
                QStringLiteral("Договір ще не збережено. Зберегти його перед створенням "
                               "платіжного доручення ?"),
                MsgType::Confirmation, mbOKCancel) != mrOk ||
            !SaveAgreement())
            return;
        // The saved agreement is put back into editing so the form stays open for changes.
        ensureEditing();
    }
    MainRoutines::current().CreatePaymentFromAgreement(kind);
    // The id is read from QbPayment's current row after the payment form is accepted.
    if (paymentFormAnswered())
        reopenPayments(DM1()->QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).Value());
}

void TNewAgreement::editPayment()
{
    if (!hasRows(DM1()->TaPayment) || !locatePayment())
        return;
    // The id is read before the main window's edit runs, and the payment rows are found again by
    // that id once the edit is accepted.
    const QVariant payment = DM1()->QbPayment->FieldByName(QStringLiteral("ID_AgrPay")).Value();
    MainRoutines::current().nPaymentEditClick();
    if (paymentFormAnswered())
        reopenPayments(payment);
}

// Only with the right to change payments; for good with the right to see
// deleted payments, otherwise marked deleted and logged in one step, and the
// main window's list moves on past it.
void TNewAgreement::deletePayment()
{
    TDM1& dm1 = *DM1();
    if (!dm1.RightPayment || !hasRows(dm1.TaPayment) || !locatePayment())
        return;
    Dataset& payment = *dm1.QbPayment;
    if (Dialogs::current().messageDlg(
            QStringLiteral("Ви впевнені, що бажаєте видалити платіжне доручення - ") +
                payment.FieldByName(QStringLiteral("PaymentDate")).DisplayText() +
                QStringLiteral(" № ") +
                payment.FieldByName(QStringLiteral("Number")).DisplayText() + QStringLiteral(" ?"),
            MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    // With RightDelPayment the row is removed. Without it, the row is kept with fDelete set.
    if (dm1.RightDelPayment) {
        payment.Delete();
    } else {
        // The fDelete flag and the event entry are written under one transaction and committed
        // together.
        Transaction transaction(dm1.connection());
        payment.Edit();
        payment.FieldByName(QStringLiteral("fDelete")).setAsBoolean(true);
        payment.Post();
        dm1.WriteEventEdit(QStringLiteral("agrpay"), 3);
        transaction.commit();
        // Moves the main window's list off the row now marked deleted before that list is
        // refreshed.
        payment.Next();
        MainRoutines::current().RefreshPayments();
    }
    // Reloads the payments with a null id after either kind of delete, and refreshes the two date
    // pickers.
    reopenPayments(QVariant());
}

void TNewAgreement::taxInvoiceFromPayment()
{
    // The main window's tax invoice command runs only once its list is on the same payment as this
    // grid.
    if (hasRows(DM1()->TaPayment) && locatePayment())
        MainRoutines::current().nCreateTaxblankClick();
}

void TNewAgreement::paymentDoubleClick()
{
    // Without RightPayment a double-click does nothing. With it, an empty grid starts a
    // bank-account order, kind 0.
    if (!DM1()->RightPayment)
        return;
    if (hasRows(DM1()->TaPayment))
        editPayment();
    else
        createPayment(0);
}
