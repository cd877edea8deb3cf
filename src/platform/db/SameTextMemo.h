#pragma once

// Answers kept for texts a caller sends again and again as the very same
// string: a batch writes its rows by the same few statement texts, each
// built once and then passed on, and asks by the same literal names. A text
// found here is known by where its letters lie. The memo keeps a copy of
// each string it answers for: letters on the heap then cannot be freed,
// reused or changed in place while the answer stands (a string shared is
// copied before it is changed). Letters it cannot hold so (a literal, or raw
// data the caller keeps) are compared with a copy of their own as well. A
// text built anew each time is simply not found, and the caller looks it up
// the long way.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T, size_t Slots = 16> class SameTextMemo
{
public:
    const T* find(const QString& text) const
    {
        const Slot& slot = m_slots[slotOf(text)];
        if (!slot.filled || slot.text.constData() != text.constData() ||
            slot.text.size() != text.size())
            return nullptr;
        // Raw data changed in place; the sizes are equal, so the letters compare as bytes.
        if (!slot.letters.isNull() && std::memcmp(slot.letters.constData(), text.constData(),
                                                  size_t(text.size()) * sizeof(QChar)) != 0)
            return nullptr;
        return &slot.value;
    }
    void remember(const QString& text, const T& value)
    {
        if (text.isEmpty())
            return;
        const bool shared = text.data_ptr().isMutable();
        m_slots[slotOf(text)] = {text, shared ? QString() : QString(text.constData(), text.size()),
                                 value, true};
    }
    void clear() { m_slots.fill({}); }

private:
    struct Slot
    {
        QString text;
        QString letters; // a copy of letters the memo does not share in
        T value{};
        bool filled = false;
    };

    static size_t slotOf(const QString& text)
    {
        const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(text.constData()));
        return size_t((address * 0x9E3779B97F4A7C15ull) >> 32) % Slots;
    }

    std::array<Slot, Slots> m_slots;
};
