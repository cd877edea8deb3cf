#pragma once

#include <QList>
#include <QString>

// One column of a data grid: the field it shows, its title, width in pixels
// (0: sized from the field), text alignment (0: by the field's type) and
// whether it is shown. The order of a list of columns is the order on screen.
struct DbColumn
{
    QString fieldName;
    QString title;
    int width = 0;
    Qt::Alignment alignment = {};
    bool visible = true;

    bool operator==(const DbColumn&) const = default;
};

using DbColumns = QList<DbColumn>;
