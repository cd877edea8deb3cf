// The category tree of the agreements page: its nodes with their agreement
// counts, the category filter, assigning categories to agreements, moving a
// category under another, and the category list walked level by level.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "shell/AgrTreeView.h"
#include "shell/CategoryTree.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSqlQuery>

namespace {

const QString kKey = QStringLiteral("ID_Agreement");

void addNodes(QTreeWidgetItem* parent, const QList<CategoryNode>& nodes)
{
    for (const CategoryNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, {node.text()});
        AgrTreeView::setKey(item, node.key);
        addNodes(item, node.children);
    }
}

} // namespace

int TMain::pressedCategory() const
{
    return tvAgrTree->pressedKey();
}

void TMain::BuildCategoryTree()
{
    TDM1* dm1 = DM1();
    if (!dm1)
        return;
    Connection& db = dm1->connection();
    QList<CategoryRow> rows;
    QSqlQuery categories =
        db.query(QStringLiteral("Select ID_AgrTree, ID_Primary, Name From AgrTree Order By ") +
                 db.dialect().coalesce(QStringLiteral("ID_Primary"), QStringLiteral("0")) +
                 QStringLiteral(", ") + db.dialect().collated(QStringLiteral("Name")));
    while (categories.next())
        rows.append({categories.value(0).toInt(), categories.value(1).toInt(),
                     categories.value(2).toString()});
    // Agreements per category, soft-deleted ones too.
    QHash<int, int> direct;
    int all = 0;
    QSqlQuery counts =
        db.query(QStringLiteral("Select ID_AgrTree, Count(*) From Agreement Group By ID_AgrTree"));
    while (counts.next()) {
        direct[counts.value(0).toInt()] += counts.value(1).toInt();
        all += counts.value(1).toInt();
    }
    tvAgrTree->clear();
    auto* root = new QTreeWidgetItem(tvAgrTree, {QStringLiteral("Весь список (%1)").arg(all)});
    AgrTreeView::setKey(root, 0);
    addNodes(tvAgrTree->invisibleRootItem(), buildCategoryNodes(rows, direct));
    tvAgrTree->expandAll();
    // The category pressed last stays chosen; else the current agreement's.
    QTreeWidgetItem* pressed = tvAgrTree->itemOfKey(pressedCategory());
    if (pressed && pressedCategory() > 0)
        tvAgrTree->setCurrentItem(pressed);
    else
        selectCurrentCategory();
    markFilteredCategory();
}

// The category the journal is filtered by is shown in bold; the root, which
// clears the filter, when there is none.
void TMain::markFilteredCategory()
{
    const TDM1* dm1 = DM1();
    const int filtered = dm1 ? dm1->FilterTree : 0;
    QTreeWidgetItem* marked = tvAgrTree->itemOfKey(filtered);
    for (QTreeWidgetItemIterator it(tvAgrTree); *it; ++it) {
        QFont font = (*it)->font(0);
        font.setBold(*it == marked);
        (*it)->setFont(0, font);
        // The whole caption, which a narrow panel cuts, and what the bold one means.
        const QString caption = (*it)->text(0);
        (*it)->setToolTip(
            0, *it == marked && filtered > 0
                   ? caption + QStringLiteral("\nФільтр журналу; \"Весь список\" знімає його")
                   : caption);
    }
}

// The node of the current agreement's category.
void TMain::selectCurrentCategory()
{
    const TDM1* dm1 = DM1();
    if (!dm1 || QApplication::activeModalWidget())
        return;
    const Dataset* list = dm1->QbAgreement;
    if (!list->Active() || list->IsEmpty())
        return;
    const int category = list->FieldByName(QStringLiteral("ID_AgrTree")).AsInteger();
    if (category <= 0)
        return;
    if (QTreeWidgetItem* item = tvAgrTree->itemOfKey(category))
        tvAgrTree->setCurrentItem(item);
}

// Exactly the category pressed.
void TMain::tvAgrTreeDblClick()
{
    TDM1& dm1 = *DM1();
    dm1.FilterTree = pressedCategory();
    dm1.FilterTreeIds = QString::number(dm1.FilterTree);
    RefreshAgreements(0);
    markFilteredCategory();
    if (QTreeWidgetItem* item = tvAgrTree->currentItem())
        item->setExpanded(true);
}

// The category pressed and every category below it.
void TMain::N14Click()
{
    TDM1& dm1 = *DM1();
    dm1.FilterTree = pressedCategory();
    dm1.FilterTreeIds = dm1.TreeBranchIds(dm1.FilterTree);
    RefreshAgreements(0);
    markFilteredCategory();
}

void TMain::N66Click()
{
    assignCategory(pressedCategory());
}

// The current agreement, or every selected one, takes the category; 0
// leaves them without one.
void TMain::assignCategory(int category)
{
    TDM1& dm1 = *DM1();
    Dataset* list = dm1.QbAgreement;
    if (!dm1.RightAgreement || !list->Active() || list->IsEmpty())
        return;
    QVariantList keys = DBGridAgreement->selectedKeys();
    if (keys.isEmpty())
        keys.append(list->FieldByName(kKey).Value());
    for (const QVariant& key : std::as_const(keys)) {
        if (!list->Locate(kKey, key))
            continue;
        list->Edit();
        list->FieldByName(QStringLiteral("ID_AgrTree")).setAsInteger(category);
        list->Post();
    }
    BuildCategoryTree();
}

// An agreement dragged onto a category: only the current one, and only
// while no rows are selected.
void TMain::agreementDropped(int category)
{
    TDM1& dm1 = *DM1();
    Dataset* list = dm1.QbAgreement;
    if (!dm1.RightAgreement || !list->Active() || list->IsEmpty() ||
        !DBGridAgreement->selectedKeys().isEmpty())
        return;
    list->Edit();
    list->FieldByName(QStringLiteral("ID_AgrTree")).setAsInteger(category);
    list->Post();
}

void TMain::moveCategory(int dragged, int parent)
{
    TDM1& dm1 = *DM1();
    if (dragged <= 0 || dragged == parent)
        return;
    Connection& db = dm1.connection();
    if (db.scalar(QStringLiteral("Select ID_AgrTree From AgrTree Where ID_AgrTree = ?"), {dragged})
            .isNull())
        return;
    // A category never goes below itself: that would make a cycle.
    if (parent > 0 && AgreementQuery::parseIds(dm1.TreeBranchIds(dragged)).contains(parent)) {
        Dialogs::current().beep();
        return;
    }
    db.exec(QStringLiteral("Update AgrTree Set ID_Primary = ? Where ID_AgrTree = ?"),
            {parent, dragged});
    dm1.TbAgrTree->Refresh();
    BuildCategoryTree();
}

// The category list shown one level at a time: "Ok" goes down into the
// chosen category, "Cancel" up one level, and out at the top.
void TMain::N65Click()
{
    TForm* list = FormRegistry::byName(QStringLiteral("TListAgrTree"));
    TDM1* dm1 = DM1();
    if (!list || !dm1)
        return;
    Dataset* level = dm1->QbAgrTree;
    const auto show = [level](const QVariant& parent) {
        level->Close();
        level->setParamValue(QStringLiteral("idAgrTree"), parent);
        level->Open();
    };
    show(0);
    for (;;) {
        list->Hint = QStringLiteral("Edit");
        list->ShowModal();
        if (list->Hint == QLatin1String("Ok") && !level->IsEmpty()) {
            show(level->FieldByName(QStringLiteral("ID_AgrTree")).Value());
            continue;
        }
        QSqlQuery up = dm1->connection().query(
            QStringLiteral("Select ID_Primary From AgrTree Where ID_AgrTree = ?"),
            {level->ParamValue(QStringLiteral("idAgrTree"))});
        if (!up.next())
            break;
        show(up.value(0).isNull() ? QVariant(0) : up.value(0));
    }
    BuildCategoryTree();
}

// --- dragging agreements from the grid ---------------------------------------------------

// The grid's viewport: a drag of the current agreement starts from it, and
// a category dropped on it goes to the agreements ("присвоїти рахункам").
bool TMain::agreementDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_gridPress = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - m_gridPress).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        const Dataset* list = DM1() ? DM1()->QbAgreement : nullptr;
        if (!list || !list->Active() || list->IsEmpty())
            return false;
        auto* data = new QMimeData;
        data->setData(AgrTreeView::AgreementFormat,
                      QByteArray::number(list->FieldByName(kKey).AsInteger()));
        auto* drag = new QDrag(DBGridAgreement);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasFormat(AgrTreeView::CategoryFormat))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(AgrTreeView::CategoryFormat))
            return false;
        drop->acceptProposedAction();
        N66Click();
        return true;
    }
    default:
        return false;
    }
}
