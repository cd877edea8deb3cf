#pragma once

// Answers kept for texts a caller sends again and again as the very same
// string: a batch writes its rows by the same few statement texts, each
// built once and then passed on. A text found here is known by where its
// letters lie, not by reading them: the memo keeps a copy of each string it
// answers for, so that memory cannot be freed, reused or changed in place
// while the answer stands (a string shared is copied before it is changed).
// A text built anew each time is simply not found, and the caller looks it
// up the long way.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

template <typename T, size_t Slots = 16> class SameTextMemo
{
public:
    const T* find(const QString& text) const
    {
        const Slot& slot = m_slots[slotOf(text)];
        const bool same = slot.filled && slot.text.constData() == text.constData() &&
                          slot.text.size() == text.size();
        return same ? &slot.value : nullptr;
    }
    void remember(const QString& text, const T& value)
    {
        // Only shared or static letters stay where they are for as long as
        // the memo's copy lives: an empty or null text has none.
        if (text.isEmpty())
            return;
        m_slots[slotOf(text)] = {text, value, true};
    }
    void clear() { m_slots.fill({}); }

private:
    struct Slot
    {
        QString text;
        T value{};
        bool filled = false;
    };

    static size_t slotOf(const QString& text)
    {
        // Letters are allocated on 8-byte bounds at least.
        return (reinterpret_cast<std::uintptr_t>(text.constData()) >> 4) % Slots;
    }

    std::array<Slot, Slots> m_slots;
};
