#pragma once

#include "platform/db/SqlDialect.h"

#include <QCollator>
#include <QVariant>

#include <memory>
#include <vector>

struct UCollator;

// The Ukrainian collation of text columns, as the SQLite connection registers
// it and the PostgreSQL server's ICU collation orders: by the alphabet, case
// counted; texts the alphabet ranks alike are ordered by their code units.
QCollator ukrainianCollator();
int compareUkrainian(const QCollator& collator, QStringView left, QStringView right);

// Orders values as both engines' ORDER BY orders them: texts by the Ukrainian
// collation, numbers by value (a floating-point NaN after every number, as
// PostgreSQL puts it; integers exactly), date-times by their wall-clock time,
// and an empty value (Null) first in an ascending order, last in a descending
// one, as SqlDialect::orderedAlike has both engines order it.
class SqlOrder
{
public:
    SqlOrder();
    ~SqlOrder();
    SqlOrder(const SqlOrder&) = delete;
    SqlOrder& operator=(const SqlOrder&) = delete;

    // One value made ready for comparing many times (a text's collation key
    // is computed once). A text's key lives in the SqlOrder that made it:
    // keys are compared while that lives.
    struct Key
    {
        int rank = 0; // Nulls, numbers, date-times and texts apart
        bool integral = false;
        qint64 integer = 0;
        double number = 0;
        // The text's collation key: its first eight bytes as one number,
        // which decides most comparisons without a look elsewhere, and the
        // bytes after them, NUL-ended; then the text itself, for texts the
        // alphabet ranks alike.
        quint64 head = 0;
        const char* tail = "";
        QStringView text;
    };

    // Not thread-safe: each thread keys its values with an SqlOrder of its own.
    Key key(const QVariant& value);
    static bool isNull(const Key& key);
    // Below 0, 0 or above 0 as `left` sorts before, with or after `right` in
    // an ascending order.
    static int compare(const Key& left, const Key& right);
    // The same in one term of an order: descending reverses it, and an empty
    // value goes first or last as `nullsFirst` says.
    static int compare(const Key& left, const Key& right, bool descending, bool nullsFirst);

private:
    void collate(Key& key, const QString& text);
    const char* keep(const void* bytes, size_t size, size_t alignment);

    UCollator* m_collator;
    // The keys' tails and texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_blockNext = nullptr;
    size_t m_blockFree = 0;
};
