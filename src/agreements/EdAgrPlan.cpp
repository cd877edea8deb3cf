// Calendar plans: the stage editor, the templates with their editors, and
// the plan page's template commands.
#include "agreements/EdAgrPlan.h"

#include "agreements/EdAgreement.h"
#include "agreements/EditorParts.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace AgreementDetails;

namespace {

// Builds a multi-line box bound to one field of the given source and owned by the form. Its height
// is capped at 70 and its width floored at 380, so a long name scrolls inside the box instead of
// stretching the dialog.
DbMemo* memo(DetailEditor& form, DataSource* source, const char* name, const char* field)
{
    auto* box = new DbMemo(&form);
    box->setObjectName(QString::fromLatin1(name));
    box->setDataSource(source);
    box->setDataField(QString::fromLatin1(field));
    box->setMaximumHeight(70);
    box->setMinimumWidth(380);
    return box;
}

// The object name is "db" followed by the field, so the field "Date_Start" gives the box the name
// "dbDate_Start".
DbDateEdit* dateBox(QWidget* parent, DataSource* source, const char* field)
{
    auto* box = new DbDateEdit(parent);
    box->setObjectName(QStringLiteral("db") + QString::fromLatin1(field));
    box->setDataSource(source);
    box->setDataField(QString::fromLatin1(field));
    return box;
}

// A stage is saved with a name and a number.
bool stageFilled(const Dataset& rows, const QString& message)
{
    // Both parts must hold. A name of only spaces trims to empty and fails. A stage named "Survey"
    // with number 0 also fails and shows the caller's message.
    if (!rows.FieldByName(QStringLiteral("NamePlan")).AsString().trimmed().isEmpty() &&
        rows.FieldByName(QStringLiteral("Number")).AsInteger() != 0)
        return true;
    // The message is shown here, so the callers only need to return false and skip their Post.
    Dialogs::current().error(message);
    return false;
}

using EditorParts::column;

// Creates the button with its text and tooltip only. Its click is wired up later by the
// constructor's command helper.
QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// A closed dataset counts as empty. Commands on an unopened list therefore return quietly instead
// of acting on an inactive dataset.
bool hasRows(const Dataset& rows)
{
    return rows.Active() && !rows.IsEmpty();
}

} // namespace

// --- the agreement's stages ---------------------------------------------------------------------

TNewAgrPlan::TNewAgrPlan(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення етапу робіт"), QStringLiteral("Зміна етапу робіт"),
                    [] { return DM1()->TbAgrPlan; }, true},
                   parent)
{
    setObjectName(QStringLiteral("NewAgrPlan"));
    // The widgets are bound to DbAgrPlan, while the row that is checked and posted comes from
    // TbAgrPlan, which the lambda passed to the base class returns.
    DataSource* source = DM1()->DbAgrPlan;
    dbNamePlan = memo(*this, source, "dbNamePlan", "NamePlan");
    addRow(QStringLiteral("Назва етапу робіт"), dbNamePlan);
    addEdit(QStringLiteral("Термін виконання, діб "), "dbTermin", QStringLiteral("Termin"), source);
    addEdit(QStringLiteral("Порядковий номер"), "dbNumber", QStringLiteral("Number"), source);
    addRow(QStringLiteral("Початок дії"), dateBox(this, source, "Date_Start"));
    addRow(QStringLiteral("Закінчення дії"), dateBox(this, source, "Date_Finish"));
    addEdit(QStringLiteral("Сума етапу робіт, грн"), "dbPayment", QStringLiteral("Payment"),
            source);
    addRow(QStringLiteral("Дата оплати"), dateBox(this, source, "Payment_Date"));
    addStamps(source);
}

// Puts the cursor in the stage's name, the first field that save checks.
void TNewAgrPlan::FormShow()
{
    dbNamePlan->setFocus();
}

// When the check fails, nothing is posted and the row stays in its insert or edit state, so what
// the user typed is kept.
bool TNewAgrPlan::save()
{
    if (!stageFilled(rows(), QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                            "\"Порядковий номер\" та \"Назва етапу робіт\" !")))
        return false;
    // Post runs only after both the name and the number passed the check.
    rows().Post();
    return true;
}

// --- templates ----------------------------------------------------------------------------------

TNewPlan::TNewPlan(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення заготовки календарного плану"),
                    QStringLiteral("Зміна заготовки календарного плану"),
                    [] { return DM1()->QbListPlan; }, false},
                   parent)
{
    setObjectName(QStringLiteral("NewPlan"));
    // The name box is bound to DbListPlan, and the row that save reads and posts is QbListPlan.
    DataSource* source = DM1()->DbListPlan;
    dbName = memo(*this, source, "dbName", "Name");
    addRow(QStringLiteral("Назва календарного плану"), dbName);
    addStamps(source);
}

void TNewPlan::FormShow()
{
    dbName->setFocus();
}

bool TNewPlan::save()
{
    // Only the template's name is required; a name of spaces counts as empty.
    if (rows().FieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty()) {
        Dialogs::current().error(QStringLiteral(
            "Перед збереженням необхідно заповнити поле \"Назва календарного плану\" !"));
        return false;
    }
    rows().Post();
    return true;
}

TNewPlanLnk::TNewPlanLnk(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення заготовки календарного плану"),
                    QStringLiteral("Зміна заготовки календарного плану"),
                    [] { return DM1()->TbListPlanLnk; }, false},
                   parent)
{
    setObjectName(QStringLiteral("NewPlanLnk"));
    // DbListPLanLnk is a different object from DbListPlanLnk only by case; the stage rows
    // themselves come from TbListPlanLnk.
    DataSource* source = DM1()->DbListPLanLnk;
    dbNamePlan = memo(*this, source, "dbNamePlan", "NamePlan");
    addRow(QStringLiteral("Назва етапу робіт"), dbNamePlan);
    addEdit(QStringLiteral("Термін виконання"), "dbTermin", QStringLiteral("Termin"), source);
    addEdit(QStringLiteral("Порядковий номер"), "dbNumber", QStringLiteral("Number"), source);
    addStamps(source);
}

void TNewPlanLnk::FormShow()
{
    dbNamePlan->setFocus();
}

bool TNewPlanLnk::save()
{
    // Same rule as the agreement's stages, with a differently worded message.
    if (!stageFilled(rows(), QStringLiteral("Перед збереженням необхідно заповнити поле "
                                            "\"Порядковий номер\" та \"Назва етапу робіт\" !")))
        return false;
    rows().Post();
    return true;
}

// --- the template list --------------------------------------------------------------------------

TListPlan::TListPlan(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ListPlan"));
    setWindowTitle(QStringLiteral("Заготовки календарного плану"));
    resize(640, 480);
    TDM1& dm1 = *DM1();
    ToolButton3 = tool(this, "ToolButton3", QStringLiteral("Створити"), QStringLiteral("Створити"));
    ToolButton26 = tool(this, "ToolButton26", QStringLiteral("Змінити"), QStringLiteral("Знінити"));
    ToolButton1 = tool(this, "ToolButton1", QStringLiteral("Видалити"), QStringLiteral("Видалити"));
    ToolButton2 = tool(this, "ToolButton2", QStringLiteral("Обрати"), QStringLiteral("Обрати"));
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {ToolButton3, ToolButton26, ToolButton1, ToolButton2})
        bar->addWidget(b);
    bar->addStretch(1);
    // DBGrid1 lists the templates. DBGrid2, below it, lists the stages of the current template
    // through DbListPLanLnk.
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(dm1.DbListPlan);
    DBGrid1->setColumns({column("Name", QStringLiteral("Найменування календарного плану"), 520)});
    DBGrid2 = new DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(dm1.DbListPLanLnk);
    DBGrid2->setColumns({column("NamePlan", QStringLiteral("Найменування етапу робіт"), 440),
                         column("Termin", QStringLiteral("Термін робіт"), 90)});
    // Both grids are read-only. The filter goes on the grid, which gets focus and key presses, and
    // on its viewport, which gets mouse double-clicks.
    for (DbGrid* grid : {DBGrid1, DBGrid2}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBGrid2, 1);
    // Makes one action per command and adds it to the form so its shortcut works. The action and
    // the matching tool button run the same handler through Application::guarded. The action is
    // returned so the pop-up menus can reuse it.
    const auto command = [this](const char* name, QToolButton* button, const QKeySequence& keys,
                                void (TListPlan::*handler)()) {
        auto* action = new QAction(button->text(), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        addAction(action);
        const auto run = [this, handler] {
            Application::guarded([this, handler] { (this->*handler)(); });
        };
        connect(action, &QAction::triggered, this, run);
        connect(button, &QToolButton::clicked, this, run);
        return action;
    };
    // Ctrl+N, Ctrl+E and Ctrl+D create, edit and delete in whichever grid m_stages points at.
    N1 = command("N1", ToolButton3, QKeySequence(Qt::CTRL | Qt::Key_N), &TListPlan::createClick);
    N2 = command("N2", ToolButton26, QKeySequence(Qt::CTRL | Qt::Key_E), &TListPlan::editClick);
    N3 = command("N3", ToolButton1, QKeySequence(Qt::CTRL | Qt::Key_D), &TListPlan::deleteClick);
    N4 = command("N4", ToolButton2, QKeySequence(), &TListPlan::selectClick);
    // Enter picks on the templates' grid (the grid's own key filter); the menu shows it.
    N4->setShortcut(QKeySequence(Qt::Key_Return));
    // With a widget context the Return shortcut fires only when the form itself has focus, so
    // while a grid is focused the event filter is the path that handles Return.
    N4->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({N1, N2, N3});
    PopupMenu1->addSeparator();
    // Only the templates' menu offers "Обрати"; the stages' menu gets the other three actions
    // only.
    PopupMenu1->addAction(N4);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({N1, N2, N3});
    // Each grid's menu first sets m_stages for that grid. Right-clicking the stages' grid
    // therefore aims Ctrl+N and the menu's "Створити" at stages even if the focus was elsewhere.
    for (auto [grid, menu, stages] :
         {std::tuple{DBGrid1, PopupMenu1, false}, std::tuple{DBGrid2, PopupMenu2, true}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, menu, stages](const QPoint& at) {
                    m_stages = stages; // the menu's commands serve the grid it was opened on
                    menu->popup(grid->viewport()->mapToGlobal(at));
                });
    }
}

void TListPlan::FormShow()
{
    // Each show starts on the templates' grid.
    m_stages = false;
    Application::guarded([this] {
        Dataset& templates = *DM1()->QbListPlan;
        if (!templates.Active())
            templates.Open();
        // An empty or new list opens the template editor at once, since there is nothing to pick.
        if (templates.IsEmpty())
            createClick();
    });
}

void TListPlan::createClick()
{
    TDM1& dm1 = *DM1();
    if (m_stages) {
        // A stage needs a current template to belong to. With no templates, creating a stage does
        // nothing.
        if (!hasRows(*dm1.QbListPlan))
            return;
        dm1.TbListPlanLnk->Append();
        // The hint "New" is set before ShowModal so the editor opens in its creating mode.
        FormRegistry::get<TNewPlanLnk>().Hint = QStringLiteral("New");
        FormRegistry::get<TNewPlanLnk>().ShowModal();
    } else {
        dm1.QbListPlan->Append();
        FormRegistry::get<TNewPlan>().Hint = QStringLiteral("New");
        FormRegistry::get<TNewPlan>().ShowModal();
    }
}

void TListPlan::editClick()
{
    TDM1& dm1 = *DM1();
    Dataset& rows = m_stages ? *dm1.TbListPlanLnk : *dm1.QbListPlan;
    if (!hasRows(rows))
        return;
    // The current row is put into edit state before the editor opens, so the editor only has to
    // post it.
    rows.Edit();
    TForm& editor = m_stages ? static_cast<TForm&>(FormRegistry::get<TNewPlanLnk>())
                             : static_cast<TForm&>(FormRegistry::get<TNewPlan>());
    editor.Hint = QStringLiteral("Edit");
    editor.ShowModal();
}

void TListPlan::deleteClick()
{
    TDM1& dm1 = *DM1();
    Dataset& rows = m_stages ? *dm1.TbListPlanLnk : *dm1.QbListPlan;
    if (!hasRows(rows))
        return;
    // The question names the row, e.g. "... видалити етап робіт - Survey ?" for a stage. Templates
    // are asked about by their Name field.
    const QString question =
        m_stages ? QStringLiteral("Вы впевнені, що бажаєте видалити етап робіт - ") +
                       rows.FieldByName(QStringLiteral("NamePlan")).AsString()
                 : QStringLiteral("Вы впевнені, що бажаєте видалити заготовку етапу робіт - ") +
                       rows.FieldByName(QStringLiteral("Name")).AsString();
    if (Dialogs::current().messageDlg(question + QStringLiteral(" ?"), MsgType::Confirmation,
                                      mbOKCancel) != mrOk)
        return;
    // A stage is deleted as a single row. A template goes through deletePlanTemplate instead.
    if (m_stages)
        rows.Delete();
    else
        deletePlanTemplate(dm1);
}

void TListPlan::selectClick()
{
    // Nothing is picked from an empty or closed template list, and the form stays open.
    if (!hasRows(*DM1()->QbListPlan))
        return;
    // "Ok" is set before done, so the override below keeps it and does not turn it into "Cancel".
    Hint = QStringLiteral("Ok");
    done(mrOk);
}

bool TListPlan::eventFilter(QObject* watched, QEvent* event)
{
    // Any focus change retargets the commands. Focus in DBGrid2 gives stages; focus in anything
    // else watched gives templates.
    if (event->type() == QEvent::FocusIn)
        m_stages = watched == DBGrid2;
    // A double-click on the templates picks the current one, or creates the first one when the
    // list is empty. The event is consumed so the grid does not react to it as well.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        m_stages = false;
        Application::guarded([this] {
            if (hasRows(*DM1()->QbListPlan))
                selectClick();
            else
                createClick();
        });
        return true;
    }
    // Return on the templates' grid picks. It is consumed here, which is what makes the Return
    // shown on "Обрати" work.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        Application::guarded([this] { selectClick(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TListPlan::done(int result)
{
    // Any close without a pick reports "Cancel". A list opened with "Select" and closed by Escape
    // therefore leaves Hint as "Cancel", and the caller's check for "Ok" fails.
    if (Hint != QLatin1String("Ok") && Hint != QLatin1String("Selected"))
        Hint = QStringLiteral("Cancel");
    TForm::done(result);
}

// --- the plan page of the agreement editor ------------------------------------------------------

void addPlanTemplateCommands(TNewAgreement& editor, QMenu* popup)
{
    popup->addSeparator();
    QAction* fromTemplate = popup->addAction(QStringLiteral("Створити з заготовки"));
    fromTemplate->setObjectName(QStringLiteral("nPlanFromTemplate"));
    QAction* makeTemplate = popup->addAction(QStringLiteral("Створити заготовку"));
    makeTemplate->setObjectName(QStringLiteral("nPlanTemplate"));
    // The agreement must first be saved, since SaveFirst returning false stops here. Then the list
    // opens for picking, and stages are copied only when it comes back with "Ok".
    QObject::connect(fromTemplate, &QAction::triggered, &editor, [&editor] {
        Application::guarded([&editor] {
            if (!editor.SaveFirst())
                return;
            TListPlan& list = FormRegistry::get<TListPlan>();
            list.Hint = QStringLiteral("Select");
            list.ShowModal();
            if (list.Hint == QLatin1String("Ok"))
                addStagesFromTemplate(*DM1());
        });
    });
    QObject::connect(makeTemplate, &QAction::triggered, &editor, [] {
        Application::guarded([] {
            TDM1& dm1 = *DM1();
            // The template list may not have been opened yet if the list form was never shown, so
            // it is opened before appending.
            Dataset& templates = *dm1.QbListPlan;
            if (!templates.Active())
                templates.Open();
            templates.Append();
            // Looks up the name of the current agreement's type by ID_TypeAgreement, to serve as
            // the new template's default name.
            const QVariant subject = DM2()->TbTypeAgreement->Lookup(
                QStringLiteral("ID_TypeAgreement"),
                dm1.QbAgreement->FieldByName(QStringLiteral("ID_TypeAgreement")).Value(),
                QStringLiteral("Name"));
            // When no type matches, the lookup is null and the name is left blank for the user to
            // type.
            if (!subject.isNull())
                templates.FieldByName(QStringLiteral("Name")).setValue(subject);
            TNewPlan& form = FormRegistry::get<TNewPlan>();
            form.Hint = QStringLiteral("New");
            form.ShowModal();
            // The agreement's stages are copied into the template only after the template editor
            // reports "Ok".
            if (form.Hint == QLatin1String("Ok"))
                addTemplateStagesFromPlan(dm1);
        });
    });
}
