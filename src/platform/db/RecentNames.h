#pragma once

// Answers lately given for names, found again by a cheap sum over the
// name's letters instead of a keyed hash: an import asks by the same few
// dozen names for every row it writes, mostly spelt by the same literal,
// whose text is then the very same memory. A name that shares its slot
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
        if (!slot.filled || slot.name.size() != name.size())
            return nullptr;
        // Two texts held in the same memory are the same text.
        const bool same = slot.name.constData() == name.constData() || slot.name == name;
        return same ? &slot.value : nullptr;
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
    static constexpr size_t kSlots = 127; // prime: names differing in case spread out

    static size_t slotOf(const QString& name)
    {
        size_t sum = size_t(name.size());
        for (const QChar letter : name)
            sum = sum * 31 + letter.unicode();
        return sum % kSlots;
    }

    std::array<Slot, kSlots> m_slots;
};
