/*
 * Exercises the agreement category tree. buildCategoryNodes turns category rows into nodes with
 * counts, the window's AgrTreeView shows them, and commands, clicks, keys and drops filter the
 * journal or move agreements and categories. Categories seeds a small hierarchy with seven
 * agreements that most tests share, and the anonymous helpers press nodes, click grid rows and
 * build drag data the way a user would. Each node line reads as the name, then the agreements
 * directly in the category "з" those in its whole subtree, with one dash per level. Tests press a
 * node with pressNode before triggering a tree command.
 */
#include "tst_journalpages.h"

namespace {

// Returns the centre of a node's row in viewport coordinates; key 0 gives the root line.
QPoint pointOf(AgrTreeView* tree, int category)
{
    return tree->visualItemRect(tree->itemOfKey(category)).center();
}

// A press on a category's node, as the user starts every tree command.
void pressNode(AgrTreeView* tree, int category)
{
    // On failure QCOMPARE returns only from this helper; the calling test goes on but is already
    // marked failed.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, category));
    QCOMPARE(tree->pressedKey(), category);
}

void clickRow(DbGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    // Clicks the centre of column 1 in the row; Control passed in modifiers adds the row to the
    // grid's selection, as the assignment test relies on.
    const QModelIndex index = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(index).center());
}

// The caller owns the returned object; the key is stored as decimal text under the given format.
QMimeData* dragged(const QString& format, int key)
{
    auto* data = new QMimeData;
    data->setData(format, QByteArray::number(key));
    return data;
}

// Categories for the tree tests: A at the top holding B holding C, and D at the top.
struct Categories
{
    // Keys of the four categories, filled by seed; 0 stands for the root and for no category.
    int a = 0, b = 0, c = 0, d = 0;
    QList<int> agreements; // 3 in A, 2 in B, 1 in D, 1 without a category

    // Agreements are numbered n/1 in insertion order, so when the journal is sorted by creation,
    // grid row i holds agreements[i].
    void seed(JournalFixture& f)
    {
        a = add(f, 0, "A");
        b = add(f, a, "B");
        c = add(f, b, "C");
        d = add(f, 0, "D");
        int n = 0;
        for (int category : {a, a, a, b, b, d, 0})
            agreements.append(f.insert(
                QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree) VALUES (?, ?)"),
                {QStringLiteral("%1/1").arg(++n), category}, QStringLiteral("ID_Agreement")));
    }

    // parent is a QVariant so that a test can store a null ID_Primary as well as 0 or a key no row
    // has.
    static int add(JournalFixture& f, const QVariant& parent, const char* name)
    {
        return f.insert(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (?, ?)"),
                        {parent, QString::fromUtf8(name)}, QStringLiteral("ID_AgrTree"));
    }
    // A null ID_Primary reads as 0, the same as a top-level category.
    int parentOf(JournalFixture& f, int category) const
    {
        return f
            .value(QStringLiteral("SELECT ID_Primary FROM AgrTree WHERE ID_AgrTree = ?"),
                   {category})
            .toInt();
    }
};

} // namespace

// --- category tree
// --------------------------------------------------------------------------------

void TestJournalPages::categoryNodes_data()
{
    // Each row is {key, parent key, name}. Each expected line is the dashes for its depth, the
    // name, then the agreements directly in the category "з" those in its subtree.
    QTest::addColumn<QList<CategoryRow>>("rows");
    QTest::addColumn<QStringList>("lines");
    const QHash<int, int> none;
    QTest::newRow("flat") << QList<CategoryRow>{{1, 0, "A"}, {2, 0, "B"}}
                          << QStringList{"A (3 з 3)", "B (0 з 0)"};
    // With three agreements each in 1 and 3, A counts 3 of 6 because C below it holds 3 more, and
    // B, holding none itself, counts C's 3.
    QTest::newRow("nested") << QList<CategoryRow>{{1, 0, "A"}, {2, 1, "B"}, {3, 2, "C"}}
                            << QStringList{"A (3 з 6)", "-B (0 з 3)", "--C (3 з 3)"};
    // The rows arrive child first: P (key 1) hangs under Q (key 3) and W under P, so Q's 6 are its
    // own 3 plus P's 3.
    QTest::newRow("parent row after its child")
        << QList<CategoryRow>{{3, 0, "Q"}, {2, 1, "W"}, {1, 3, "P"}}
        << QStringList{"Q (3 з 6)", "-P (3 з 3)", "--W (0 з 0)"};
    // O points at a key no row has, and X and Y point at each other; none of them reaches the top,
    // so only A is listed.
    QTest::newRow("missing parent, and a cycle")
        << QList<CategoryRow>{{1, 0, "A"}, {4, 99, "O"}, {5, 6, "X"}, {6, 5, "Y"}}
        << QStringList{"A (3 з 3)"};
    // Я and Б stay in row order instead of being sorted by name.
    QTest::newRow("siblings keep the rows' order")
        << QList<CategoryRow>{{1, 0, "A"}, {7, 1, "Я"}, {8, 1, "Б"}}
        << QStringList{"A (3 з 3)", "-Я (0 з 0)", "-Б (0 з 0)"};
}

void TestJournalPages::categoryNodes()
{
    QFETCH(QList<CategoryRow>, rows);
    QFETCH(QStringList, lines);
    // Three agreements in categories 1 and 3 each.
    const QHash<int, int> direct = {{1, 3}, {3, 3}};
    QStringList found;
    // std::function lets the lambda call itself; each level adds one dash before the node's text.
    std::function<void(const QList<CategoryNode>&, int)> walk = [&](const auto& nodes, int depth) {
        for (const CategoryNode& node : nodes) {
            found.append(QString(depth, u'-') + node.text());
            walk(node.children, depth + 1);
        }
    };
    walk(buildCategoryNodes(rows, direct), 0);
    QCOMPARE(found, lines);
}

void TestJournalPages::categoryTreeShapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("lines");
    // The root line counts every agreement, categorised or not: 2 + 1 + 1 = 4. B is added before A
    // yet listed after it.
    QTest::newRow("flat") << 0 << QStringList{"Весь список (4)", "A (2 з 2)", "B (1 з 1)"};
    // A's 3 of 5 include B's 2, which are marked deleted; C holds none.
    QTest::newRow("nested") << 1
                            << QStringList{"Весь список (6)", "A (3 з 5)", "-B (2 з 2)",
                                           "--C (0 з 0)"};
    // P was moved under Q after W went under P, so the tree reads Q, P, W even though P's row was
    // stored first.
    QTest::newRow("parent row sorted later")
        << 2 << QStringList{"Весь список (2)", "Q (0 з 1)", "-P (0 з 1)", "--W (1 з 1)"};
    // N's parent is null and N sits at the top; O's parent 999 does not exist, so O is left out,
    // while the root still counts its agreement, giving 3.
    QTest::newRow("a Null parent and a missing one")
        << 3 << QStringList{"Весь список (3)", "A (1 з 1)", "N (1 з 1)"};
    // Names holding %1 to %9 must come through literally, not be filled in as placeholders.
    QTest::newRow("names holding %1 to %9")
        << 4 << QStringList{"Весь список (3)", "Знижка 5%1 і 3%2 (1 з 2)", "-%9 %3 (1 з 1)"};
}

void TestJournalPages::categoryTreeShapes()
{
    QFETCH(int, shape);
    QFETCH(QStringList, lines);
    JournalFixture f;
    const auto agreements = [&f](int category, int count) {
        for (int i = 0; i < count; ++i)
            f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, ID_AgrTree) VALUES (?, ?)"),
                     {QStringLiteral("x"), category}, QStringLiteral("ID_Agreement"));
    };
    switch (shape) {
    case 0: {
        const int b = Categories::add(f, 0, "B");
        const int a = Categories::add(f, 0, "A");
        agreements(a, 2);
        agreements(b, 1);
        agreements(0, 1);
        break;
    }
    case 1: {
        const int a = Categories::add(f, 0, "A");
        const int b = Categories::add(f, a, "B");
        Categories::add(f, b, "C");
        agreements(a, 3);
        agreements(b, 2);
        agreements(0, 1); // a deleted one counts too
        f.db->exec(QStringLiteral("UPDATE Agreement SET fDelete = 1 WHERE ID_AgrTree = ?"), {b});
        break;
    }
    case 2: {
        // P was moved under Q after W had been put under P.
        const int pKey = Categories::add(f, 0, "P");
        const int w = Categories::add(f, pKey, "W");
        const int q = Categories::add(f, 0, "Q");
        f.db->exec(QStringLiteral("UPDATE AgrTree SET ID_Primary = ? WHERE ID_AgrTree = ?"),
                   {q, pKey});
        agreements(w, 1);
        agreements(0, 1);
        break;
    }
    case 3: {
        agreements(Categories::add(f, 0, "A"), 1);
        // A null int QVariant stores a NULL parent rather than 0.
        agreements(Categories::add(f, QVariant(QMetaType::fromType<int>()), "N"), 1);
        agreements(Categories::add(f, 999, "O"), 1);
        break;
    }
    case 4: {
        const int discount = Categories::add(f, 0, "Знижка 5%1 і 3%2");
        agreements(discount, 1);
        agreements(Categories::add(f, discount, "%9 %3"), 1);
        agreements(0, 1);
        break;
    }
    default:
        break;
    }
    // The tree is built when the window opens, from the rows written above.
    Window w(f);
    QCOMPARE(treeLines(w->tvAgrTree), lines);
}

void TestJournalPages::categoryFilters()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    AgrTreeView* tree = w->tvAgrTree;
    // A double click filters by exactly that category.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, c.a));
    QCOMPARE(w.shown().size(), 3);
    QCOMPARE(f.dm1->FilterTreeIds, QString::number(c.a));
    QVERIFY(tree->itemOfKey(c.a)->font(0).bold());
    // "фільтрувати рахунки" takes the categories below it too.
    pressNode(tree, c.a);
    w->N14->trigger();
    QCOMPARE(w.shown().size(), 5);
    QCOMPARE(AgreementQuery::parseIds(f.dm1->FilterTreeIds), (QList<int>{c.a, c.b, c.c}));
    // Enter does the same for the node in view.
    tree->setCurrentItem(tree->itemOfKey(c.b));
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(w.shown().size(), 2);
    // The root lists the whole journal again.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pointOf(tree, 0));
    QCOMPARE(w.shown().size(), 7);
    QCOMPARE(f.dm1->FilterTree, 0);
    QVERIFY(!tree->itemOfKey(c.a)->font(0).bold());
}

void TestJournalPages::categoryFilterFromIniShown()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    IniFile ini(f.startup.work.filePath(kIni));
    // The single key and the key list are stored as separate entries; the list separates keys with
    // ", ".
    ini.writeInteger(QStringLiteral("Интерфейс"), QStringLiteral("Код фильтра по категории"), c.b);
    ini.writeString(QStringLiteral("Интерфейс"), QStringLiteral("Кода для фильтра по категориям"),
                    QStringLiteral("%1, %2").arg(c.b).arg(c.c));
    Window w(f);
    w.allFirms();
    // Only B's two agreements are listed: the ini list names B and C, and C holds none.
    QCOMPARE(w.shown().size(), 2);
    // The user sees which category filters the journal ...
    QVERIFY(w->tvAgrTree->itemOfKey(c.b)->font(0).bold());
    QVERIFY(!w->tvAgrTree->itemOfKey(c.a)->font(0).bold());
    QVERIFY(!w->tvAgrTree->itemOfKey(c.b)->toolTip(0).isEmpty());
    // ... and clears it on the root.
    QTest::mouseDClick(w->tvAgrTree->viewport(), Qt::LeftButton, {}, pointOf(w->tvAgrTree, 0));
    QCOMPARE(w.shown().size(), 7);
    QVERIFY(!w->tvAgrTree->itemOfKey(c.b)->font(0).bold());
}

void TestJournalPages::assignToSelectedAgreements()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    // Sorting by creation puts agreements[i] on row i, so rows 0, 3 and 6 hold agreements in A, in
    // B and in no category.
    w->sbSortID->click();
    DbGrid* grid = w->DBGridAgreement;
    clickRow(grid, 0, Qt::ControlModifier);
    clickRow(grid, 3, Qt::ControlModifier);
    clickRow(grid, 6, Qt::ControlModifier);
    const QVariantList chosen = grid->selectedKeys();
    QCOMPARE(chosen.size(), 3);
    // N66 gives the pressed category D to the three selected agreements, which join the one
    // already in D, for 4.
    pressNode(w->tvAgrTree, c.d);
    w->N66->trigger();
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_AgrTree = ?"), {c.d}), 4);
    for (const QVariant& k : chosen)
        QCOMPARE(
            f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"), {k})
                .toInt(),
            c.d);
    // The tree counts them at once.
    QVERIFY(treeLines(w->tvAgrTree).contains(QStringLiteral("D (4 з 4)")));
    // Without a selection the current agreement alone; the root clears it.
    clickRow(grid, 1);
    // A plain click clears the selection and makes row 1, agreements[1], current; the root then
    // assigns 0, meaning no category.
    QVERIFY(grid->selectedKeys().isEmpty());
    pressNode(w->tvAgrTree, 0);
    w->N66->trigger();
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"),
                     {c.agreements[1]})
                 .toInt(),
             0);
    // The grid takes a category's node dragged onto it (and then assigns it
    // as above), nothing else.
    QScopedPointer<QMimeData> category(dragged(AgrTreeView::CategoryFormat, c.c));
    // The grid accepts a drag enter only for CategoryFormat and refuses an agreement dragged onto
    // it.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, category.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QScopedPointer<QMimeData> agreement(dragged(AgrTreeView::AgreementFormat, c.agreements[0]));
    QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, agreement.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &other);
    QVERIFY(!other.isAccepted());
}

void TestJournalPages::dropsOnTheTree()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    AgrTreeView* tree = w->tvAgrTree;
    DialogScript script;
    // A category never goes below itself or its own sub-categories.
    QScopedPointer<QMimeData> a(dragged(AgrTreeView::CategoryFormat, c.a));
    tree->dropData(a.get(), pointOf(tree, c.c));
    tree->dropData(a.get(), pointOf(tree, c.a));
    QCOMPARE(c.parentOf(f, c.a), 0);
    QCOMPARE(script->beeps(), 1);
    // Onto another category: its last child; onto empty space: the top level.
    QScopedPointer<QMimeData> b(dragged(AgrTreeView::CategoryFormat, c.b));
    // B moves under D together with its child C, so D counts 1 of its own and 3 in all.
    tree->dropData(b.get(), pointOf(tree, c.d));
    QCOMPARE(c.parentOf(f, c.b), c.d);
    QVERIFY(treeLines(tree).contains(QStringLiteral("-B (2 з 2)")));
    QVERIFY(treeLines(tree).contains(QStringLiteral("D (1 з 3)")));
    // A point just above the viewport's bottom edge hits no node, so B moves back to the top and
    // appears once, without a dash.
    tree->dropData(b.get(), QPoint(5, tree->viewport()->height() - 2));
    QCOMPARE(c.parentOf(f, c.b), 0);
    QCOMPARE(treeLines(tree).count(QStringLiteral("B (2 з 2)")), 1);
    // The root is no category: dropping it changes nothing.
    QScopedPointer<QMimeData> root(dragged(AgrTreeView::CategoryFormat, 0));
    tree->dropData(root.get(), pointOf(tree, c.d));
    QCOMPARE(c.parentOf(f, c.d), 0);
    // An agreement dragged onto a category: only while no rows are selected.
    w->sbSortID->click();
    clickRow(w->DBGridAgreement, 6);
    QScopedPointer<QMimeData> agreement(dragged(AgrTreeView::AgreementFormat, c.agreements[6]));
    tree->dropData(agreement.get(), pointOf(tree, c.c));
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrTree FROM Agreement WHERE ID_Agreement = ?"),
                     {c.agreements[6]})
                 .toInt(),
             c.c);
    clickRow(w->DBGridAgreement, 5);
    clickRow(w->DBGridAgreement, 4, Qt::ControlModifier);
    tree->dropData(agreement.get(), pointOf(tree, c.a));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE ID_AgrTree = ?"), {c.a}), 3);
}

void TestJournalPages::treeFollowsTheJournal()
{
    JournalFixture f;
    Categories c;
    c.seed(f);
    Window w(f);
    w.allFirms();
    // Locating agreements of A, B and D moves the tree's current item to each agreement's category
    // in turn.
    for (int i : {0, 3, 5}) {
        QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), c.agreements[i]));
        const int category = w.list().FieldByName(QStringLiteral("ID_AgrTree")).AsInteger();
        QCOMPARE(AgrTreeView::keyOf(w->tvAgrTree->currentItem()), category);
    }
    // Agreements of one date: the tree follows every move all the same.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), c.agreements[0]));
    QCOMPARE(AgrTreeView::keyOf(w->tvAgrTree->currentItem()), c.a);
}
