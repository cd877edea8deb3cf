/*
 * Shows one level of agreement categories in a grid over the category dataset of the first data
 * module. Tool buttons, navigator buttons, keyboard actions and a grid pop-up menu all lead to the
 * same few handlers. Create and Edit put the dataset into append or edit state and open the
 * category editor modally, passing the mode in the editor's Hint. Delete asks for confirmation
 * first. Choosing a row sets Hint to "Ok" and closes with mrOk; any other close leaves "Cancel",
 * which is how the caller tells going down into a category from leaving the level.
 */
#include "agreements/LstAgrTree.h"

#include "agreements/EdAgrTree.h"
#include "data/Data1.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds an auto-raised tool button. The SP_CustomBase default means "no icon": the text becomes
// the label. Any other pixmap shows that standard icon and moves the text into the tooltip;
// NavFirst, for example, gets the skip-backward icon with "Перший запис" as its tooltip.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    if (icon == QStyle::SP_CustomBase) {
        button->setText(text);
    } else {
        // The icon is taken from the parent's style, so a parent is required whenever an icon is
        // asked for.
        button->setIcon(parent->style()->standardIcon(icon));
        button->setToolTip(text);
    }
    return button;
}

// Every handler and navigator button reaches the dataset through this one accessor, so the grid,
// the navigator and the editor always work on the same level dataset.
Dataset* level()
{
    return DM1()->QbAgrTree;
}

} // namespace

TListAgrTree::TListAgrTree(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ListAgrTree"));
    setWindowTitle(QStringLiteral("Список категорій"));
    resize(420, 360);
    auto* tools = new QWidget(this);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    ToolButton1 = toolButton(tools, "ToolButton1", QStringLiteral("Видалити"));
    NavFirst =
        toolButton(tools, "NavFirst", QStringLiteral("Перший запис"), QStyle::SP_MediaSkipBackward);
    NavPrior = toolButton(tools, "NavPrior", QStringLiteral("Попередній запис"),
                          QStyle::SP_MediaSeekBackward);
    NavNext = toolButton(tools, "NavNext", QStringLiteral("Наступний запис"),
                         QStyle::SP_MediaSeekForward);
    NavLast =
        toolButton(tools, "NavLast", QStringLiteral("Останній запис"), QStyle::SP_MediaSkipForward);
    ToolButton3 = toolButton(tools, "ToolButton3", QStringLiteral("Створити"));
    ToolButton26 = toolButton(tools, "ToolButton26", QStringLiteral("Змінити"));
    ToolButton2 = toolButton(tools, "ToolButton2", QStringLiteral("Обрати"));
    // "Обрати" is left out of this loop and added after the stretch, so it sits alone at the right
    // end of the bar.
    for (QToolButton* button :
         {ToolButton1, NavFirst, NavPrior, NavNext, NavLast, ToolButton3, ToolButton26})
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(ToolButton2);
    connect(ToolButton1, &QToolButton::clicked, this, &TListAgrTree::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TListAgrTree::ToolButton3Click);
    connect(ToolButton26, &QToolButton::clicked, this, &TListAgrTree::ToolButton26Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TListAgrTree::ToolButton2Click);
    // The navigator buttons move the dataset cursor directly; the lambdas need no capture because
    // level() is a free function.
    connect(NavFirst, &QToolButton::clicked, this, [] { level()->First(); });
    connect(NavPrior, &QToolButton::clicked, this, [] { level()->Prior(); });
    connect(NavNext, &QToolButton::clicked, this, [] { level()->Next(); });
    connect(NavLast, &QToolButton::clicked, this, [] { level()->Last(); });

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DbColumn key, name;
    key.fieldName = QStringLiteral("ID_AgrTree");
    key.title = QStringLiteral("Код");
    name.fieldName = QStringLiteral("Name");
    name.title = QStringLiteral("Найменування");
    name.width = 300;
    DBGrid1->setColumns({key, name});
    // A double click on a row acts like "Обрати", including its check for an empty level.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TListAgrTree::ToolButton2Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tools);
    layout->addWidget(DBGrid1, 1);

    // Each action is owned by the form and added to it, so its shortcut works while focus is
    // anywhere inside the form, and it is wired to the same member slot as its tool button.
    const auto action = [this](const char* objectName, const QString& text,
                               const QKeySequence& keys, void (TListAgrTree::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(objectName));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    N1 = action("N1", QStringLiteral("Створити"), QKeySequence(Qt::CTRL | Qt::Key_N),
                &TListAgrTree::ToolButton3Click);
    N2 = action("N2", QStringLiteral("Змінити"), QKeySequence(Qt::CTRL | Qt::Key_E),
                &TListAgrTree::ToolButton26Click);
    N3 = action("N3", QStringLiteral("Видалити"), QKeySequence(Qt::CTRL | Qt::Key_D),
                &TListAgrTree::ToolButton1Click);
    N5 = action("N5", QStringLiteral("Обрати"), QKeySequence(Qt::Key_Return),
                &TListAgrTree::ToolButton2Click);
    // aExit has no text and is kept out of the menu; it exists only so Escape closes the list with
    // mrCancel.
    aExit = action("aExit", QString(), QKeySequence(Qt::Key_Escape), &TListAgrTree::aExitExecute);
    auto* menu = new QMenu(this);
    menu->addActions({N1, N2, N3});
    menu->addSeparator();
    menu->addAction(N5);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped from the viewport to screen
    // coordinates before the menu pops up.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

bool TListAgrTree::levelHasRows() const
{
    // Active is tested first so IsEmpty is never asked of a closed dataset; Delete, Edit and
    // Choose all rely on this test.
    return level()->Active() && !level()->IsEmpty();
}

// An empty level asks for its first category at once.
void TListAgrTree::FormShow()
{
    // The grid is bound to the module's data source on every show.
    DBGrid1->setDataSource(DM1()->DbAgrTree);
    // A closed or empty level opens the editor in "New" mode at once; the editor is modal, so this
    // returns only after it closes.
    if (!levelHasRows())
        ToolButton3Click();
    // Hint is cleared after any editor has closed, so an "Ok" left from an earlier pick is not
    // reported again; FormClose turns the empty value into "Cancel" unless a row is chosen.
    Hint.clear();
}

// The editor over a new category of the level ("New") or the current one ("Edit").
void TListAgrTree::openEditor(const QString& mode)
{
    TNewAgrTree& editor = NewAgrTree();
    // Only the exact string "New" appends; any other mode puts the current row into edit state.
    if (mode == QLatin1String("New"))
        level()->Append();
    else
        level()->Edit();
    // The mode travels to the editor in its Hint, set before ShowModal so the editor can read it
    // when it opens.
    editor.Hint = mode;
    editor.ShowModal();
}

void TListAgrTree::ToolButton3Click()
{
    openEditor(QStringLiteral("New"));
}

void TListAgrTree::ToolButton26Click()
{
    // Editing a closed or empty level does nothing.
    if (levelHasRows())
        openEditor(QStringLiteral("Edit"));
}

void TListAgrTree::ToolButton1Click()
{
    if (!levelHasRows())
        return;
    // The name is read before the dialog because the question quotes it.
    const QString name = level()->FieldByName(QStringLiteral("Name")).AsString();
    // Only OK deletes the row; Cancel or closing the dialog leaves the level unchanged.
    if (Dialogs::current().messageDlg(
            QStringLiteral("Ви впевнені, що бажаєте видалити категорію ") + name +
                QStringLiteral(" ?"),
            MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    level()->Delete();
}

void TListAgrTree::ToolButton2Click()
{
    if (!levelHasRows())
        return;
    // Hint is set before the modal result so that FormClose finds "Ok" and keeps it.
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void TListAgrTree::aExitExecute()
{
    setModalResult(mrCancel);
}

// Whatever closes the list, only "Ok" goes down a level.
void TListAgrTree::FormClose()
{
    // Any other value, including the empty one FormShow leaves, becomes "Cancel", so the caller
    // sees only these two answers.
    if (Hint != QLatin1String("Ok"))
        Hint = QStringLiteral("Cancel");
}

TListAgrTree& ListAgrTree()
{
    // The list comes from the form registry, which hands back one shared instance.
    return FormRegistry::get<TListAgrTree>();
}
