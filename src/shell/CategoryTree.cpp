/*
 * Builds the category tree from flat rows: they are indexed by parent key, then childrenOf walks
 * down from key 0. Each node gets its direct count and a total summed from its children. The
 * placed set gives each key at most one node, so a cycle among reachable rows stops there.
 */
#include "shell/CategoryTree.h"

#include <QSet>

QString CategoryNode::text() const
{
    return QStringLiteral("%1 (%2 з %3)")
        .arg(name, QString::number(direct), QString::number(total));
}

namespace {

struct Builder
{
    const QList<CategoryRow>& rows;
    const QHash<int, int>& direct;
    QMultiHash<int, int> childRows; // parent key -> row indexes
    QSet<int> placed;

    QList<CategoryNode> childrenOf(int parent)
    {
        QList<int> indexes = childRows.values(parent);
        std::sort(indexes.begin(), indexes.end()); // QMultiHash returns them newest first
        QList<CategoryNode> nodes;
        for (int index : std::as_const(indexes)) {
            const CategoryRow& row = rows[index];
            if (placed.contains(row.key))
                continue; // a key seen twice is shown once
            placed.insert(row.key);
            CategoryNode node;
            node.key = row.key;
            node.name = row.name;
            node.direct = direct.value(row.key);
            node.children = childrenOf(row.key);
            // Example: direct 2 with children totalling 3 and 4 gives a total of 9.
            node.total = node.direct;
            for (const CategoryNode& child : std::as_const(node.children))
                node.total += child.total;
            nodes.append(node);
        }
        return nodes;
    }
};

} // namespace

QList<CategoryNode> buildCategoryNodes(const QList<CategoryRow>& rows,
                                       const QHash<int, int>& direct)
{
    // Rows keyed 0 are skipped, so the root never becomes its own child; a row whose parent is
    // never reached gets no node.
    Builder builder{rows, direct, {}, {}};
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].key != 0)
            builder.childRows.insert(rows[i].parent, i);
    return builder.childrenOf(0);
}
