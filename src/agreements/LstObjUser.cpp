// The land registry list and its search window.
#include "agreements/LstObjUser.h"

#include "agreements/EditorParts.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AgreementDetails;

namespace {

// Text-labelled tool button whose tooltip is the hint, or the text itself when no hint is given.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    return b;
}

using EditorParts::column;

// Turns a member handler into a no-argument lambda that runs it inside Application::guarded. The
// form and the handler are captured by value, so the result can be passed straight to connect.
template <class Form> auto guard(Form* form, void (Form::*handler)())
{
    return [form, handler] { Application::guarded([=] { (form->*handler)(); }); };
}

// The registry fields copied into Picked when the list closes.
const char* const kRegistryColumns[] = {
    "ID_Object", "ID_User", "ID_TypeOwner", "ID_TypePerson", "ID_Decision", "DateFirst", "DateLast",
    "Part",      "IKN",     "Address",      "NameUser",      "Area",        "ID_People", "ID_Firm"};

} // namespace

// --- the registry list -----------------------------------------------------------------------

TListObjUser::TListObjUser(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ListObjUser"));
    setWindowTitle(QStringLiteral("Земельні ділянки та суб'єкти права"));
    resize(820, 520);
    auto* bar = new QHBoxLayout;
    ToolButton2 = toolButton(this, "ToolButton2", QStringLiteral("Обрати"));
    ToolButton8 = toolButton(this, "ToolButton8", QStringLiteral("Пошук ..."));
    ToolButton9 = toolButton(this, "ToolButton9", QStringLiteral("Продовжити пошук"));
    sbEntry =
        toolButton(this, "sbEntry", QStringLiteral("№"), QStringLiteral("Сортування за порядком"));
    sbNumber = toolButton(this, "sbNumber", QStringLiteral("Кад. №"),
                          QStringLiteral("Сортування за кадастровим номером"));
    sbHolder = toolButton(this, "sbHolder", QStringLiteral("Суб'єкт"),
                          QStringLiteral("Сортування за субїектом права"));
    sbAddress = toolButton(this, "sbAddress", QStringLiteral("Адреса"),
                           QStringLiteral("Сортування за адресою"));
    // The group is exclusive, so exactly one order button is down at a time; ordering by cadastral
    // number is the starting choice.
    auto* sorts = new QButtonGroup(this);
    sorts->setExclusive(true);
    for (QToolButton* sort : {sbEntry, sbNumber, sbHolder, sbAddress}) {
        sort->setCheckable(true);
        sorts->addButton(sort);
    }
    sbNumber->setChecked(true);
    EditKuatu = new QLineEdit(this);
    EditKuatu->setObjectName(QStringLiteral("EditKuatu"));
    ToolButton6 =
        toolButton(this, "ToolButton6", QStringLiteral("…"), QStringLiteral("Обрати код КУАТУ"));
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton2, ToolButton8, ToolButton9,
                                                      sbEntry, sbNumber, sbHolder, sbAddress})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Код КУАТУ"), this));
    bar->addWidget(EditKuatu);
    bar->addWidget(ToolButton6);
    bar->addStretch(1);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows DM1()->DbObjUser, while reloading and picking work on DM1()->QbObjUser.
    DBGrid1->setDataSource(DM1()->DbObjUser);
    DBGrid1->setColumns({column("IKN", QStringLiteral("Кадастровий номер"), 170),
                         column("Address", QStringLiteral("Адреса земельної ділянки"), 300),
                         column("NameUser", QStringLiteral("Суб'єкт права"), 220),
                         column("Area", QStringLiteral("Площа"), 80)});
    // A character typed in the grid starts searchTyped with that character, under guard.
    DBGrid1->setSearchHook(
        [this](QChar typed) { Application::guarded([this, typed] { searchTyped(typed); }); });
    // The viewport is filtered so that a double click picks the row.
    DBGrid1->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);

    connect(ToolButton2, &QToolButton::clicked, this, guard(this, &TListObjUser::ToolButton2Click));
    connect(ToolButton6, &QToolButton::clicked, this, guard(this, &TListObjUser::ToolButton6Click));
    connect(ToolButton8, &QToolButton::clicked, this, guard(this, &TListObjUser::ToolButton8Click));
    connect(ToolButton9, &QToolButton::clicked, this, guard(this, &TListObjUser::ToolButton9Click));
    // Clicking any order button, or pressing Enter in the code box, reads the list again.
    connect(sorts, &QButtonGroup::buttonClicked, this,
            guard(this, &TListObjUser::ReloadObjectList));
    connect(EditKuatu, &QLineEdit::returnPressed, this,
            guard(this, &TListObjUser::ReloadObjectList));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const QString& text, const QKeySequence& keys,
                             void (TListObjUser::*handler)()) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, guard(this, handler));
        return action;
    };
    N1 = item("N1", QStringLiteral("Обрати"), QKeySequence(Qt::Key_Return),
              &TListObjUser::ToolButton2Click);
    PopupMenu1->addSeparator();
    N2 = item("N2", QStringLiteral("Пошук ..."), QKeySequence(Qt::CTRL | Qt::Key_F),
              &TListObjUser::ToolButton8Click);
    N3 = item("N3", QStringLiteral("Продовжити пошук"), QKeySequence(Qt::Key_F3),
              &TListObjUser::ToolButton9Click);
    // The pick answers both the main Return key and the keypad Enter.
    N1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Enter picks the row in the grid only: in the code box it reloads the list.
    removeAction(N1);
    DBGrid1->addAction(N1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

void TListObjUser::ReloadObjectList()
{
    Dataset& list = *DM1()->QbObjUser;
    // The current ID_Object is remembered before closing; it stays null when the list is closed or
    // empty.
    const QVariant object = list.Active() && !list.IsEmpty()
                                ? list.FieldByName(QStringLiteral("ID_Object")).Value()
                                : QVariant();
    list.Close();
    // The order comes from the button that is down, with Number as the fallback; for example,
    // sbHolder down gives RegistryOrder::Holder.
    const RegistryOrder order = sbEntry->isChecked()     ? RegistryOrder::Entry
                                : sbHolder->isChecked()  ? RegistryOrder::Holder
                                : sbAddress->isChecked() ? RegistryOrder::Address
                                                         : RegistryOrder::Number;
    // registryListSql builds the SQL for the connection's dialect from the code box text and the
    // order, and fills binds. Code is bound only when a value came back.
    QVariantList binds;
    list.setCommandText(
        registryListSql(DM1()->connection().dialect(), EditKuatu->text(), order, binds));
    if (!binds.isEmpty())
        list.setParamValue(QStringLiteral("Code"), binds.first());
    list.Open();
    // After reopening, the cursor is moved back to the remembered object; with nothing remembered
    // there is nothing to restore.
    if (!object.isNull())
        list.Locate(QStringLiteral("ID_Object"), object);
}

void TListObjUser::FormShow()
{
    // Focus goes to the grid so that typed characters and Enter reach it at once.
    Application::guarded([this] { ReloadObjectList(); });
    DBGrid1->setFocus();
}

void TListObjUser::ToolButton2Click()
{
    const Dataset& list = *DM1()->QbObjUser;
    // A closed or empty list cannot be picked from.
    if (!list.Active() || list.IsEmpty())
        return;
    // Hint is set before done so that done keeps "Ok" instead of turning it into "Cancel".
    Hint = QStringLiteral("Ok");
    done(mrOk);
}

void TListObjUser::ToolButton6Click()
{
    // The current code is handed to SelectKuatu and its answer replaces the box text. Setting the
    // text does not reload the list; Enter in the box does.
    EditKuatu->setText(DM2()->SelectKuatu(EditKuatu->text()));
}

void TListObjUser::ToolButton8Click()
{
    // The search window comes from the form registry and is shown modally.
    FormRegistry::get<TSeekObject>().ShowModal();
}

void TListObjUser::ToolButton9Click()
{
    // F3 does nothing until a search window exists; exists is checked so that F3 does not create
    // one.
    if (FormRegistry::exists<TSeekObject>())
        FormRegistry::get<TSeekObject>().sbFindNextClick();
}

void TListObjUser::searchTyped(QChar typed)
{
    // The typed character seeds the input box, where the user can complete the text; Cancel or an
    // empty answer stops here.
    QString text = typed;
    Dialogs& dialogs = Dialogs::current();
    if (!dialogs.inputQuery(QStringLiteral("Знайти земельну ділянку"), QString(), text) ||
        text.isEmpty())
        return;
    // Text starting with a digit is looked up in the IKN field of the list itself.
    if (text.front().isDigit()) {
        if (DM1()->QbObjUser->Locate(QStringLiteral("IKN"), text, {true, true}))
            return;
        // A number that is not found only beeps and reports it.
        dialogs.beep();
        dialogs.showMessage(QStringLiteral("Кадастровий номер ") + text +
                            QStringLiteral(" не знайдено у базі !"));
        return;
    }
    // Any other text runs an address search through the search window without showing it: the
    // address criterion is selected, the text goes into its box and Find runs, which moves the
    // list to the first hit.
    TSeekObject& seek = FormRegistry::get<TSeekObject>();
    seek.rbAddress->setChecked(true);
    seek.Edit3->setText(text);
    seek.sbFindClick();
    // hits counts the rows of the search result, so zero means no address matched.
    if (seek.hits() == 0) {
        dialogs.beep();
        dialogs.showMessage(QStringLiteral("Адресу земельної ділянки ") + text +
                            QStringLiteral(" не знайдено у базі !"));
    }
}

bool TListObjUser::eventFilter(QObject* watched, QEvent* event)
{
    // A double click anywhere in the grid viewport picks the current row; returning true keeps the
    // event from reaching the grid.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Application::guarded([this] { ToolButton2Click(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TListObjUser::done(int result)
{
    // Picked is reset and then filled from the current row only when the list is open and not
    // empty, so a cancelled or empty list leaves it empty. The list is closed on every close path.
    Application::guarded([this] {
        Dataset& list = *DM1()->QbObjUser;
        Picked = {};
        if (list.Active() && !list.IsEmpty())
            for (const char* name : kRegistryColumns)
                Picked.values.insert(QString::fromLatin1(name),
                                     list.FieldByName(QString::fromLatin1(name)).Value());
        list.Close();
    });
    // Any answer other than "Ok" becomes "Cancel" for the caller.
    if (Hint != QLatin1String("Ok"))
        Hint = QStringLiteral("Cancel");
    TForm::done(result);
}

// --- the registry search ----------------------------------------------------------------------

TSeekObject::TSeekObject(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SeekObject"));
    setWindowTitle(QStringLiteral("Пошук земельної ділянки та суб'єкту права"));
    resize(520, 420);
    auto* criteria = new QGridLayout;
    rbHolder = new QRadioButton(QStringLiteral("Суб'єкт права"), this);
    rbAddress = new QRadioButton(QStringLiteral("Адреса ділянки"), this);
    rbNumber = new QRadioButton(QStringLiteral("Кадастровий номер"), this);
    Edit1 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    // at numbers the grid rows 0, 1 and 2, one per criterion.
    int at = 0;
    for (auto [radio, edit, name] :
         {std::tuple{rbHolder, Edit1, "Edit1"}, std::tuple{rbAddress, Edit3, "Edit3"},
          std::tuple{rbNumber, Edit5, "Edit5"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        criteria->addWidget(radio, at, 0);
        criteria->addWidget(edit, at++, 1);
        // The filter on each edit selects its criterion on focus and runs Find on Return.
        edit->installEventFilter(this);
    }
    rbHolder->setChecked(true);
    sbFind = toolButton(this, "sbFind", QStringLiteral("Знайти"));
    sbFindNext = toolButton(this, "sbFindNext", QStringLiteral("Продовжити пошук"));
    sbCancel = toolButton(this, "sbCancel", QStringLiteral("Відмінити"));
    // Find next stays disabled until a search has opened the result.
    sbFindNext->setEnabled(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(sbFind);
    bar->addWidget(sbFindNext);
    bar->addStretch(1);
    bar->addWidget(sbCancel);

    // The result is the form's own query dataset on the first data module's connection, so its
    // hits can be matched against the registry list.
    Result = new Dataset(ComponentKind::AdoQuery, this);
    Result->setObjectName(QStringLiteral("QbSeekObject"));
    Result->setKind(DatasetKind::Query);
    Result->setConnection(&DM1()->connection());
    m_source = new DataSource(Result, this);
    DBGridSelect = new DbGrid(this);
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    DBGridSelect->setDataSource(m_source);
    DBGridSelect->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addLayout(bar);
    layout->addWidget(DBGridSelect, 1);
    connect(sbFind, &QToolButton::clicked, this, guard(this, &TSeekObject::sbFindClick));
    connect(sbFindNext, &QToolButton::clicked, this, guard(this, &TSeekObject::sbFindNextClick));
    connect(sbCancel, &QToolButton::clicked, this, [this] { done(mrCancel); });
}

int TSeekObject::hits() const
{
    // Before any search, or after a failed open, the result is inactive and the count is 0.
    return Result->Active() ? Result->RecordCount() : 0;
}

void TSeekObject::sbFindClick()
{
    // The old result is closed and Find next disabled first, so a failing open leaves them that
    // way.
    Result->Close();
    sbFindNext->setEnabled(false);
    const RegistrySearch by = rbAddress->isChecked()  ? RegistrySearch::Address
                              : rbNumber->isChecked() ? RegistrySearch::Number
                                                      : RegistrySearch::Holder;
    // The text comes from the edit that belongs to the chosen criterion; Holder is used when
    // neither of the other radio buttons is checked.
    const QString text = (by == RegistrySearch::Address  ? Edit3
                          : by == RegistrySearch::Number ? Edit5
                                                         : Edit1)
                             ->text();
    QVariantList binds;
    Result->setCommandText(registrySearchSql(DM1()->connection().dialect(), by, text, binds));
    Result->setParamValue(QStringLiteral("Text"), binds.first());
    Result->Open();
    DbColumn shown;
    // The result grid is rebuilt on each search with one column for the searched field.
    shown.fieldName = registrySearchColumn(by);
    shown.title = by == RegistrySearch::Holder ? QStringLiteral("Фізична особа")
                  : by == RegistrySearch::Address ? QStringLiteral("Адреса земельної ділянки")
                                                  : QStringLiteral("Кадастровий номер");
    shown.width = 420;
    DBGridSelect->setColumns({shown});
    sbFindNext->setEnabled(Result->Active());
    // Find ends by calling Find next, so the list moves to the first hit at once and the result
    // cursor moves on to the second hit.
    sbFindNextClick();
}

void TSeekObject::locateInList()
{
    Dataset& list = *DM1()->QbObjUser;
    if (!list.Active())
        return;
    // When the result has ID_User, the list is located by object and holder together, so an object
    // listed with several holders lands on the matching holder's row.
    const QVariant object = Result->FieldByName(QStringLiteral("ID_Object")).Value();
    if (const Field* user = Result->FindField(QStringLiteral("ID_User")))
        list.Locate(QStringLiteral("ID_Object;ID_User"), QVariantList{object, user->Value()});
    else
        list.Locate(QStringLiteral("ID_Object"), object);
}

// The list is moved to the current hit, and then the result cursor steps ahead, wrapping at the
// end. With 3 hits: at row 1 it locates hit 1 and moves to 2, and so on; at row 3 (3 >= 3) it
// locates hit 3 and goes back to First.
void TSeekObject::sbFindNextClick()
{
    if (!Result->Active() || Result->IsEmpty())
        return;
    locateInList();
    if (Result->RecNo() >= Result->RecordCount())
        Result->First();
    else
        Result->Next();
}

bool TSeekObject::eventFilter(QObject* watched, QEvent* event)
{
    // Focusing an edit checks its radio button, so Find searches by the box the user last entered.
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit1)
            rbHolder->setChecked(true);
        else if (watched == Edit3)
            rbAddress->setChecked(true);
        else if (watched == Edit5)
            rbNumber->setChecked(true);
    } else if (event->type() == QEvent::KeyRelease &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return &&
               (watched == Edit1 || watched == Edit3 || watched == Edit5)) {
        Application::guarded([this] { sbFindClick(); });
        return true;
    } else if (watched == DBGridSelect->viewport() &&
               event->type() == QEvent::MouseButtonDblClick) {
        Application::guarded([this] { locateInList(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}
