// One sort order of a database held in memory: its records in (key, CEOID)
// order, in chunks of a few hundred, so that a step is a pointer step, and a
// seek by value, an insertion, a removal and the index of a position (the
// records before it) cost a binary search and a move inside one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ObjectStore {

constexpr size_t max_sort_orders = 4;

// A record as the store holds it in memory: its stored properties, its key
// in each sort order of its database, and, once a read of every property
// has laid it out, that layout (what the read call copies into the caller's
// buffer, its pointers as offsets), dropped whenever the properties change.
struct IndexedRecord {
    // What a walk reads first, together at the front.
    mutable std::string unpacked;
    mutable uint16_t unpacked_count { 0 };
    uint32_t oid { 0 };
    std::string keys[max_sort_orders];
    std::string properties;
};

class SortedRecords {
public:
    // slot: the sort order whose key orders the records; -1 orders them by
    // CEOID alone.
    explicit SortedRecords(int slot = -1)
        : m_slot(slot)
    {
    }

    // A place between records: `chunk` and `offset` name the record after it;
    // the end is { chunk count, 0 }.
    struct Position {
        size_t chunk { 0 };
        size_t offset { 0 };
        bool operator==(Position const&) const = default;
    };

    // Builds the order from records in any order (in linear time when they
    // come in order).
    void assign(std::vector<IndexedRecord*>);
    // Every record, in this order.
    std::vector<IndexedRecord*> records() const;
    void insert(IndexedRecord*);
    // False when the record is not in this order.
    bool erase(IndexedRecord const*);

    size_t size() const { return m_size; }
    std::string_view key_of(IndexedRecord const& record) const
    {
        return m_slot < 0 ? std::string_view() : std::string_view(record.keys[m_slot]);
    }

    Position begin() const { return normal({ 0, 0 }); }
    Position end() const { return { m_chunks.size(), 0 }; }
    bool is_end(Position position) const { return position.chunk >= m_chunks.size(); }
    IndexedRecord* at(Position position) const { return m_chunks[position.chunk][position.offset]; }
    Position next(Position) const;
    // The first record at or after (key, oid).
    Position lower_bound(std::string_view key, int64_t oid) const;
    // The first record after (key, oid).
    Position upper_bound(std::string_view key, int64_t oid) const;
    // The records before a position, and the position with that many before it.
    size_t index_of(Position) const;
    Position nth(size_t index) const;

private:
    // A chunk that reaches this many is split in two; one that runs empty
    // is dropped.
    static constexpr size_t chunk_limit = 512;
    bool less(IndexedRecord const* record, std::string_view key, int64_t oid) const;
    bool less_or_equal(IndexedRecord const* record, std::string_view key, int64_t oid) const;
    Position normal(Position) const;
    size_t chunk_for(std::string_view key, int64_t oid) const;

    int m_slot;
    size_t m_size { 0 };
    std::vector<std::vector<IndexedRecord*>> m_chunks;
};

}
