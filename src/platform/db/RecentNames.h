#pragma once

// Answers lately given for names, found again by the name's length and a
// few of its letters instead of a hash of all of it: an import asks by the
// same few names for every row it writes. A name that shares its slot
// with another only costs the full look-up again.

#include <QString>

#include <array>
#include <cstddef>

template <typename T> class RecentNames
{
public:
    const T* find(const QString& name) const
    {
        const Slot& slot = m_slots[slotOf(name)];
        return slot.filled && slot.name == name ? &slot.value : nullptr;
    }
    void remember(const QString& name, const T& value)
    {
        m_slots[slotOf(name)] = {name, value, true};
    }
    void clear() { m_slots.fill({}); }

private:
    struct Slot
    {
        QString name;
        T value{};
        bool filled = false;
    };
    static constexpr size_t kSlots = 61; // prime: names differing in case spread out

    static size_t slotOf(const QString& name)
    {
        const qsizetype size = name.size();
        if (size == 0)
            return 0;
        return (size_t(size) * 7 + name.at(0).unicode() + name.at(size / 2).unicode() * 3 +
                name.at(size - 1).unicode() * 5) %
               kSlots;
    }

    std::array<Slot, kSlots> m_slots;
};
