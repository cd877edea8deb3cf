#pragma once

// Answers lately given for names, found again by a cheap sum over the
// name's letters instead of a keyed hash: an import asks by the same few
// dozen names for every row it writes, mostly spelt by the same literal,
// whose text is then the very same memory. Each sum leads to a pair of
// slots, the name answered last in front, so that two names of one sum
// asked in turn both stay; a third only costs the full look-up again.

#include <QString>

#include <array>
#include <cstddef>
#include <utility>

template <typename T> class RecentNames
{
public:
    const T* find(const QString& name) const
    {
        const size_t first = 2 * pairOf(name);
        for (size_t at = first; at < first + 2; ++at)
            if (holds(m_slots[at], name))
                return &m_slots[at].value;
        return nullptr;
    }
    void remember(const QString& name, const T& value)
    {
        const size_t first = 2 * pairOf(name);
        // The name answered before it moves behind, unless it is this one.
        if (!holds(m_slots[first], name))
            m_slots[first + 1] = std::move(m_slots[first]);
        m_slots[first] = {name, value, true};
    }
    void clear() { m_slots.fill({}); }

private:
    struct Slot
    {
        QString name;
        T value{};
        bool filled = false;
    };
    static constexpr size_t kPairs = 67; // prime: names differing in case spread out

    static bool holds(const Slot& slot, const QString& name)
    {
        if (!slot.filled || slot.name.size() != name.size())
            return false;
        // Two texts held in the same memory are the same text.
        return slot.name.constData() == name.constData() || slot.name == name;
    }
    static size_t pairOf(const QString& name)
    {
        size_t sum = size_t(name.size());
        for (const QChar letter : name)
            sum = sum * 31 + letter.unicode();
        return sum % kPairs;
    }

    std::array<Slot, 2 * kPairs> m_slots;
};
