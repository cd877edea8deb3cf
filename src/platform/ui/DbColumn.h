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

namespace Columns {

// A column of a field, as the forms declare their grids; width 0 sizes it
// from the field.
inline DbColumn column(const char* field, const QString& title, int width = 0)
{
    DbColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    return c;
}

} // namespace Columns
