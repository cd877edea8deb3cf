#pragma once

#include <QList>
#include <QString>

// The firm's programs that the utility prepares a database for, by the word
// their database names carry: the word preselects the database of a start
// folder, and an attach under a name holding the word tidies that program's
// settings.
struct ProductWord
{
    QString word;       // "VORN"
    QString userKey;    // its data source under the user root
    QString machineKey; // its program key under the machine root
    QString version;    // "Version" written there when present
};

namespace ProductWords {

// In the order they are tested.
const QList<ProductWord>& all();

// The entries whose word the text holds (trimmed, upper-cased), in table order.
QList<ProductWord> foundIn(const QString& text);

// Item of the database list a start folder preselects (1 for the first word,
// 2 for the second, ...; a later match wins); -1 when the path holds no word.
int startItem(const QString& folder);

} // namespace ProductWords
