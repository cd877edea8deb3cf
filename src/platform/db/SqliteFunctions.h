#pragma once

#include "platform/db/SqlOrder.h"

struct sqlite3;

// Unicode-aware lower/upper, a like that folds Cyrillic case, the Ukrainian
// collation "UKRAINIAN", and stored_date/stored_bit (other programs' date
// and bit texts in the form this program stores), registered on one SQLite
// handle.
class SqliteFunctions
{
public:
    // Registers the functions; the object must outlive the handle's use.
    void registerOn(sqlite3* handle);
    int compare(QStringView left, QStringView right) const;

private:
    QCollator m_collator = ukrainianCollator();
};

// SQL LIKE with % and _ (and an optional escape character) over already
// case-folded texts.
bool likeMatches(QStringView pattern, QStringView text, QChar escape);
