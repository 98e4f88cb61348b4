#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace topohelp {
namespace geom {
namespace detail {

// Keys to non-negative ints in one open-addressed table: a route search files hundreds of
// thousands of keys and looks each up a few times, and a node per key costs more than the
// search's own work. The keys and values lie in filing order; the table holds a tag of each
// key's hash and its place there, so it stays small and is rebuilt from the entries alone.
// Nothing is removed but all at once; no order is kept or given out.
template<typename Key, typename Hash>
class FlatIndex
{
public:
    // The value filed under key, or nullptr; the pointer holds until the next insert or clear.
    int *find(const Key &key)
    {
        if (m_slots.empty()) {
            return nullptr;
        }
        const quint64 hash = mixed(key);
        const quint32 tag = tagOf(hash);
        for (size_t at = size_t(hash) & mask();; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[at];
            if (slot.entry < 0) {
                return nullptr;
            }
            if (slot.tag == tag) {
                Entry &entry = m_entries[size_t(slot.entry)];
                if (entry.key == key) {
                    return &entry.value;
                }
            }
        }
    }

    // Files value (not negative) under a key not filed yet.
    void insert(const Key &key, int value)
    {
        if (2 * (m_entries.size() + 1) > m_slots.size()) {
            rebuild(m_slots.empty() ? 64 : 2 * m_slots.size());
        }
        const quint64 hash = mixed(key);
        place(hash, int(m_entries.size()));
        m_entries.push_back({ key, value, hash });
    }

    size_t size() const { return m_entries.size(); }

    // Empties the index but keeps its memory for the next keys.
    void clear()
    {
        m_entries.clear();
        m_slots.clear();
    }

private:
    struct Entry {
        Key key;
        int value;
        quint64 hash; // kept, so that growing the table hashes nothing again
    };

    struct Slot {
        quint32 tag;
        int entry; // into m_entries; -1: empty
    };

    size_t mask() const { return m_slots.size() - 1; }

    // The table takes the low bits, and hashes of coordinates vary most in their high bits.
    static quint64 mixed(const Key &key)
    {
        quint64 hash = quint64(Hash()(key));
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        hash *= 0xc4ceb9fe1a85ec53ull;
        hash ^= hash >> 33;
        return hash;
    }

    // The bits the slot's place does not already tell.
    static quint32 tagOf(quint64 hash) { return quint32(hash >> 32); }

    void place(quint64 hash, int entry)
    {
        size_t at = size_t(hash) & mask();
        while (m_slots[at].entry >= 0) {
            at = (at + 1) & mask();
        }
        m_slots[at] = { tagOf(hash), entry };
    }

    void rebuild(size_t slotCount)
    {
        m_slots.assign(slotCount, Slot { 0, -1 });
        for (size_t i = 0; i < m_entries.size(); ++i) {
            place(m_entries[i].hash, int(i));
        }
    }

    std::vector<Entry> m_entries; // in filing order
    std::vector<Slot> m_slots; // a power of two of them, at most half filled
};

} // namespace detail
} // namespace geom
} // namespace topohelp
