#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace topohelp {
namespace geom {
namespace detail {

// Keys to non-negative ints in one open-addressed table: a route search files hundreds of
// thousands of keys and looks each up a few times, and a node per key costs more than the
// search's own work. Nothing is ever removed; no order is kept or given out.
template<typename Key, typename Hash>
class FlatIndex
{
public:
    // The value filed under key, or nullptr; the pointer holds until the next insert.
    int *find(const Key &key)
    {
        if (m_slots.empty()) {
            return nullptr;
        }
        for (size_t at = home(key);; at = (at + 1) & mask()) {
            Slot &slot = m_slots[at];
            if (slot.value < 0) {
                return nullptr;
            }
            if (slot.key == key) {
                return &slot.value;
            }
        }
    }

    // Files value (not negative) under a key not filed yet.
    void insert(const Key &key, int value)
    {
        if (2 * (m_size + 1) > m_slots.size()) {
            grow();
        }
        place(key, value);
        ++m_size;
    }

    size_t size() const { return m_size; }

private:
    struct Slot {
        Key key {};
        int value = -1; // -1: empty
    };

    size_t mask() const { return m_slots.size() - 1; }

    // The table takes the low bits, and hashes of coordinates vary most in their high bits.
    size_t home(const Key &key) const
    {
        quint64 hash = quint64(Hash()(key));
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        hash *= 0xc4ceb9fe1a85ec53ull;
        hash ^= hash >> 33;
        return size_t(hash) & mask();
    }

    void place(const Key &key, int value)
    {
        size_t at = home(key);
        while (m_slots[at].value >= 0) {
            at = (at + 1) & mask();
        }
        m_slots[at].key = key;
        m_slots[at].value = value;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.value >= 0) {
                place(slot.key, slot.value);
            }
        }
    }

    std::vector<Slot> m_slots; // a power of two of them, at most half filled
    size_t m_size = 0;
};

} // namespace detail
} // namespace geom
} // namespace topohelp
