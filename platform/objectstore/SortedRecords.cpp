// The chunked order of a database's records in memory.
#include "SortedRecords.h"

#include <algorithm>

namespace ObjectStore {

// Keeps record pointers sorted by key and then CEOID in a list of chunks, finding a place by one
// binary search over the chunks' last records and another inside the chunk. Two rules make this
// work: no chunk is ever empty, and a record's key must not change while the record is in the
// order. Inserting, erasing or assigning can shift records, so positions taken earlier may then
// name other records. The CEOID to compare with is 64 bits wide, so a caller can pass -1 to stand
// before all records of a key.
bool SortedRecords::less(IndexedRecord const* record, std::string_view key, int64_t oid) const
{
    int order = key_of(*record).compare(key);
    return order < 0 || (order == 0 && int64_t(record->oid) < oid);
}

bool SortedRecords::less_or_equal(IndexedRecord const* record, std::string_view key, int64_t oid) const
{
    int order = key_of(*record).compare(key);
    return order < 0 || (order == 0 && int64_t(record->oid) <= oid);
}

// Gives each place a single form, so that positions can be compared with ==. With chunks of 3 and
// 2 records, { 0, 3 } becomes { 1, 0 } and { 1, 2 } becomes { 2, 0 }, the end.
SortedRecords::Position SortedRecords::normal(Position position) const
{
    while (position.chunk < m_chunks.size() && position.offset >= m_chunks[position.chunk].size()) {
        ++position.chunk;
        position.offset = 0;
    }
    if (position.chunk >= m_chunks.size())
        return end();
    return position;
}

// Stepping from the end stays at the end, because normal() resets the offset.
SortedRecords::Position SortedRecords::next(Position position) const
{
    return normal({ position.chunk, position.offset + 1 });
}

// The chunk whose records reach (key, oid) or beyond: the first whose last
// record is not before it.
size_t SortedRecords::chunk_for(std::string_view key, int64_t oid) const
{
    auto it = std::partition_point(m_chunks.begin(), m_chunks.end(),
        [&](std::vector<IndexedRecord*> const& chunk) { return less(chunk.back(), key, oid); });
    return static_cast<size_t>(it - m_chunks.begin());
}

SortedRecords::Position SortedRecords::lower_bound(std::string_view key, int64_t oid) const
{
    size_t chunk = chunk_for(key, oid);
    if (chunk >= m_chunks.size())
        return end();
    auto const& records = m_chunks[chunk];
    auto it = std::partition_point(
        records.begin(), records.end(), [&](IndexedRecord const* record) { return less(record, key, oid); });
    return normal({ chunk, static_cast<size_t>(it - records.begin()) });
}

SortedRecords::Position SortedRecords::upper_bound(std::string_view key, int64_t oid) const
{
    // chunk_for won't do here: it stops at a chunk whose last record equals (key, oid), while this
    // search must pass over it to the record after.
    auto it = std::partition_point(m_chunks.begin(), m_chunks.end(),
        [&](std::vector<IndexedRecord*> const& chunk) { return less_or_equal(chunk.back(), key, oid); });
    size_t chunk = static_cast<size_t>(it - m_chunks.begin());
    if (chunk >= m_chunks.size())
        return end();
    auto const& records = m_chunks[chunk];
    auto at = std::partition_point(records.begin(), records.end(),
        [&](IndexedRecord const* record) { return less_or_equal(record, key, oid); });
    return normal({ chunk, static_cast<size_t>(at - records.begin()) });
}

// Adds up the sizes of the chunks before the position, so the cost grows with the number of
// chunks. The end gives size().
size_t SortedRecords::index_of(Position position) const
{
    size_t index = 0;
    size_t last = std::min(position.chunk, m_chunks.size());
    for (size_t chunk = 0; chunk < last; ++chunk)
        index += m_chunks[chunk].size();
    return index + (position.chunk < m_chunks.size() ? position.offset : 0);
}

// The reverse of index_of: with chunks of 256, index 300 leaves 300 - 256 = 44 and gives { 1, 44
// }. An index of size() or more gives the end.
SortedRecords::Position SortedRecords::nth(size_t index) const
{
    for (size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
        if (index < m_chunks[chunk].size())
            return { chunk, index };
        index -= m_chunks[chunk].size();
    }
    return end();
}

// A key's first eight bytes as one number that orders as they do (a shorter
// key padded with zeros): a smaller number means a smaller key; only equal
// numbers need the whole keys compared.
static uint64_t key_prefix(std::string_view key)
{
    uint64_t prefix = 0;
    size_t const taken = std::min<size_t>(key.size(), 8);
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the others.
    // The key bytes 01 80 give 0x0180000000000000.
    for (size_t i = 0; i < taken; ++i)
        prefix |= uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
    return prefix;
}

void SortedRecords::assign(std::vector<IndexedRecord*> records)
{
    auto before = [&](IndexedRecord const* a, IndexedRecord const* b) { return less(a, key_of(*b), b->oid); };
    if (!std::is_sorted(records.begin(), records.end(), before)) {
        // Sorted by each key's prefix held beside its record, so that most
        // comparisons touch no record: records lie scattered over the heap.
        struct Entry {
            uint64_t prefix;
            IndexedRecord* record;
        };
        std::vector<Entry> entries;
        entries.reserve(records.size());
        for (auto* record : records)
            entries.push_back({ key_prefix(key_of(*record)), record });
        std::sort(entries.begin(), entries.end(), [&](Entry const& a, Entry const& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            // Equal prefixes don't mean equal keys: they may differ after the eighth byte or just
            // in trailing zeros, and equal keys still need the CEOID to decide.
            return before(a.record, b.record);
        });
        for (size_t i = 0; i < entries.size(); ++i)
            records[i] = entries[i].record;
    }
    m_chunks.clear();
    m_size = records.size();
    // Half-full chunks leave room to grow on either side without a split.
    constexpr size_t fill = chunk_limit / 2;
    // 600 records become chunks of 256, 256 and 88; an empty list makes no chunk at all.
    for (size_t first = 0; first < records.size(); first += fill) {
        size_t last = std::min(records.size(), first + fill);
        m_chunks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(first),
            records.begin() + static_cast<std::ptrdiff_t>(last));
    }
}

std::vector<IndexedRecord*> SortedRecords::records() const
{
    std::vector<IndexedRecord*> all;
    all.reserve(m_size);
    for (auto const& chunk : m_chunks)
        all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

void SortedRecords::insert(IndexedRecord* record)
{
    ++m_size;
    if (m_chunks.empty()) {
        m_chunks.push_back({ record });
        return;
    }
    std::string_view key = key_of(*record);
    // A record beyond all others gets the chunk count from chunk_for, so it is brought back to the
    // last chunk and appended there. The empty case has returned above, so the subtraction can't
    // wrap.
    size_t chunk = std::min(chunk_for(key, record->oid), m_chunks.size() - 1);
    auto& records = m_chunks[chunk];
    auto it = std::partition_point(records.begin(), records.end(),
        [&](IndexedRecord const* other) { return less(other, key, record->oid); });
    records.insert(it, record);
    // At 512 records the upper 256 move to a new chunk right behind. The old chunk is cut before
    // m_chunks grows, since that insertion can invalidate the reference records.
    if (records.size() >= chunk_limit) {
        std::vector<IndexedRecord*> upper(records.begin() + chunk_limit / 2, records.end());
        records.resize(chunk_limit / 2);
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk + 1), std::move(upper));
    }
}

bool SortedRecords::erase(IndexedRecord const* record)
{
    // The search uses the record's current key, so it must still be the one it was inserted under.
    // The pointer is compared too, so another record with the same key and CEOID is not removed in
    // its place.
    Position position = lower_bound(key_of(*record), record->oid);
    if (is_end(position) || at(position) != record)
        return false;
    auto& records = m_chunks[position.chunk];
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(position.offset));
    // An empty chunk has to go, because the searches read the last record of the chunks they test.
    if (records.empty())
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(position.chunk));
    --m_size;
    return true;
}

}
