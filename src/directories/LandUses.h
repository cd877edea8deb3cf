#pragma once

#include "directories/DirectoryForms.h"

class DbGrid;
class QMenu;
class QPushButton;

// The land uses: named kinds of land use, each linked to entries of the
// land-purpose classifier.
ListDescription usesList();
EditDescription usesEdit();

using TListUses = ListForm<&usesList>;

// The land-use editor: its code and name, and the grid of its purposes with
// buttons to add (also the Insert key) and delete them. A new use is stored
// when its first purpose is added, since the link needs its key; from then on
// the form works as on a use being changed.
class TNewUses : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewUses();

    DbGrid* DBGrid1;       // the use's purposes
    QPushButton* sbAppend; // "Створити"
    QPushButton* sbDelete; // "Видалити"
    QMenu* PopupMenu1;

    void sbAppendClick();
    void sbDeleteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void registerLandUses();
