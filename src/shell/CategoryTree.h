#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One category as the table holds it; a parent of 0 (or none) is the top level.
struct CategoryRow
{
    int key = 0;
    int parent = 0;
    QString name;
};

// A category of the tree with its agreement counts: `direct` in the category
// itself, `total` in it and every category below it.
struct CategoryNode
{
    int key = 0;
    QString name;
    int direct = 0;
    int total = 0;
    QList<CategoryNode> children;

    // "Name (d з t)", as the tree shows it.
    QString text() const;
};

// The categories under the top level, each under its parent whatever the
// order of the rows; siblings keep the order of the rows. A category whose
// chain of parents does not reach the top (its parent is missing, or it lies
// on a cycle) gets no node. `direct` holds the agreement count per category.
QList<CategoryNode> buildCategoryNodes(const QList<CategoryRow>& rows,
                                       const QHash<int, int>& direct);
