// Positions and moves of an open database. A position is a sort key and a
// CEOID, never a row pointer: every move starts from that key in the sort
// order the store holds in memory, and a walk steps on from where its last
// record stood while nothing has changed in between.
#include "DatabaseHandle.h"

#include "StoreInstance.h"

namespace ObjectStore {

DatabaseHandle::DatabaseHandle(Store& store, DatabaseInfo database, int slot, AutoIncrement auto_increment)
    : m_store(&store)
    , m_epoch(store.epoch())
    , m_database(std::move(database))
    , m_slot(slot)
    , m_auto_increment(auto_increment)
{
    m_store->handle_opened(m_database.oid);
}

Result<std::unique_ptr<DatabaseHandle>> DatabaseHandle::open(
    Store& store, DatabaseInfo database, uint32_t sort_propid, AutoIncrement auto_increment)
{
    int slot = -1;
    if (sort_propid != 0) {
        for (size_t i = 0; i < database.sort_specs.size(); ++i) {
            if (database.sort_specs[i].propid == sort_propid) {
                slot = static_cast<int>(i);
                break;
            }
        }
        if (slot < 0)
            return Error { ErrorKind::InvalidParameter, "the database has no sort order on that property" };
    }
    return std::unique_ptr<DatabaseHandle>(
        new DatabaseHandle(store, std::move(database), slot, auto_increment));
}

DatabaseHandle::~DatabaseHandle()
{
    // CloseHandle reaches here through the kernel's handle table.
    auto lock = lock_store();
    m_stream.reset();
    if (Store* live = store())
        live->handle_closed(m_database.oid);
}

Store* DatabaseHandle::store() const
{
    return store_if_current(m_epoch) == m_store ? m_store : nullptr;
}

Store* DatabaseHandle::store_locked() const
{
    return store_if_current_locked(m_epoch) == m_store ? m_store : nullptr;
}

// The sort order's records, looked up again only after a change.
Result<SortedRecords const*> DatabaseHandle::order()
{
    if (m_order && m_store->unchanged_since(m_order_generation))
        return m_order;
    m_order = TRY(m_store->sorted_records(m_database.oid, m_slot));
    m_order_generation = m_store->generation();
    return m_order;
}

// Keys are compared as (key, CEOID) pairs, so equal keys come in CEOID
// order; without a sort order the key is empty and only the CEOID counts.
std::optional<DatabaseHandle::Position> DatabaseHandle::step_forward(
    SortedRecords const& records, Anchor const& from, uint32_t skip)
{
    Position position = records.upper_bound(from.key, from.oid);
    if (skip > 0 && !records.is_end(position))
        position = records.nth(records.index_of(position) + skip);
    if (records.is_end(position))
        return {};
    return position;
}

std::optional<DatabaseHandle::Position> DatabaseHandle::step_backward(
    SortedRecords const& records, Anchor const& from, uint32_t skip)
{
    size_t before = records.index_of(records.lower_bound(from.key, from.oid));
    if (before < size_t(skip) + 1)
        return {};
    return records.nth(before - 1 - skip);
}

DatabaseHandle::Position DatabaseHandle::after_anchor(SortedRecords const& records)
{
    if (m_position_generation == m_store->generation())
        return records.next(m_position);
    return records.upper_bound(m_key, m_oid);
}

void DatabaseHandle::stand_on(SortedRecords const& records, Position position)
{
    IndexedRecord const* record = records.at(position);
    m_key.assign(records.key_of(*record));
    m_oid = record->oid;
    m_position = position;
    m_position_generation = m_store->generation();
}

// A gap becomes the record after it (or the end).
Result<void> DatabaseHandle::resolve()
{
    if (m_state != State::Gap)
        return {};
    auto const& records = *TRY(order());
    Position position = after_anchor(records);
    if (records.is_end(position)) {
        m_state = State::End;
        return {};
    }
    m_state = State::On;
    stand_on(records, position);
    return {};
}

Result<DatabaseHandle::Found> DatabaseHandle::land_on(
    SortedRecords const& records, std::optional<Position> position)
{
    if (!position) {
        m_state = State::End;
        m_position_generation = 0;
        return Error { ErrorKind::NoMoreItems, "no record there" };
    }
    m_state = State::On;
    stand_on(records, *position);
    return Found { records.at(*position)->oid, static_cast<uint32_t>(records.index_of(*position)) };
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_oid(uint32_t oid)
{
    stop_streaming();
    TRY(m_store->check_for_changes());
    auto const& records = *TRY(order());
    auto const* record = TRY(m_store->record(m_database.oid, oid));
    if (!record)
        return land_on(records, {});
    return land_on(records, records.lower_bound(records.key_of(*record), record->oid));
}

bool DatabaseHandle::streaming()
{
    if (m_stream && !m_stream->can_go_on())
        m_stream.reset();
    return m_stream != nullptr;
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_beginning_streamed()
{
    m_stream = TRY(StreamedWalk::begin(*m_store, m_database.oid, m_slot));
    m_stream_ahead = false;
    m_position_generation = 0;
    auto stepped = m_stream->step();
    if (stepped.is_error() || !stepped.value()) {
        m_stream.reset();
        if (stepped.is_error())
            return stepped.error();
        m_state = State::End;
        return Error { ErrorKind::NoMoreItems, "no record there" };
    }
    m_state = State::On;
    m_key.assign(m_stream->key());
    m_oid = m_stream->oid();
    return Found { m_stream->oid(), 0 };
}

Result<uint32_t> DatabaseHandle::read_streamed(ReadSink& sink)
{
    if (m_state == State::On) {
        // The stream stands on the current record.
        TRY(sink.accept_stored(m_stream->properties()));
        m_state = State::Gap;
        return static_cast<uint32_t>(m_oid);
    }
    if (m_state == State::End)
        return Error { ErrorKind::NoMoreItems, "no more records" };
    if (!m_stream_ahead) {
        bool found = TRY(m_stream->step());
        if (!found) {
            m_stream.reset();
            m_state = State::End;
            return Error { ErrorKind::NoMoreItems, "no more records" };
        }
        m_stream_ahead = true;
    }
    // A read that fails leaves the walk where it was: on the gap before the
    // record the stream stands on.
    TRY(sink.accept_stored(m_stream->properties()));
    m_stream_ahead = false;
    m_key.assign(m_stream->key());
    m_oid = m_stream->oid();
    return static_cast<uint32_t>(m_oid);
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_beginning(uint32_t count)
{
    stop_streaming();
    TRY(m_store->check_for_changes());
    if (count == 0 && m_auto_increment == AutoIncrement::Yes && !m_store->has_records_in_memory())
        return seek_beginning_streamed();
    auto const& records = *TRY(order());
    Position position = records.nth(count);
    if (records.is_end(position))
        return land_on(records, {});
    return land_on(records, position);
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_end(uint32_t count)
{
    stop_streaming();
    TRY(m_store->check_for_changes());
    auto const& records = *TRY(order());
    if (records.size() < size_t(count) + 1)
        return land_on(records, {});
    return land_on(records, records.nth(records.size() - 1 - count));
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_current(int32_t offset)
{
    stop_streaming();
    TRY(m_store->check_for_changes());
    TRY(resolve());
    auto const& records = *TRY(order());
    if (m_state == State::End) {
        if (offset >= 0)
            return land_on(records, {});
        return land_on(records, step_backward(records, end_anchor(), static_cast<uint32_t>(-(offset + 1))));
    }
    if (offset == 0) {
        auto const* record = TRY(m_store->record(m_database.oid, static_cast<uint32_t>(m_oid)));
        if (!record)
            return Error { ErrorKind::RecordDeleted, "the current record was deleted" };
        return land_on(records, records.lower_bound(records.key_of(*record), record->oid));
    }
    if (offset > 0)
        return land_on(records, step_forward(records, current_anchor(), static_cast<uint32_t>(offset - 1)));
    return land_on(records, step_backward(records, current_anchor(), static_cast<uint32_t>(-(offset + 1))));
}

static bool anchor_less(std::string const& key_a, int64_t oid_a, std::string const& key_b, int64_t oid_b)
{
    int order = key_a.compare(key_b);
    return order < 0 || (order == 0 && oid_a < oid_b);
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_value(ValueSeek kind, PropertyView const& value)
{
    stop_streaming();
    if (!is_sorted() || value.propid != sort_spec().propid)
        return Error { ErrorKind::InvalidParameter, "the value is not of the handle's sort property" };
    TRY(m_store->check_for_changes());
    std::string key = sort_key(&value, sort_spec().flags);
    auto const& records = *TRY(order());
    auto equal_or_none = [&](std::optional<Position> position) -> std::optional<Position> {
        if (position && records.key_of(*records.at(*position)) != key)
            return {};
        return position;
    };
    switch (kind) {
    case ValueSeek::FirstEqual:
        return land_on(records, equal_or_none(step_forward(records, Anchor { key, 0 }, 0)));
    case ValueSeek::NextEqual: {
        TRY(resolve());
        if (m_state == State::End)
            return land_on(records, {});
        return land_on(records, equal_or_none(step_forward(records, current_anchor(), 0)));
    }
    case ValueSeek::Greater: {
        // From the current record on, the first whose key is at or after the
        // value in the sort order.
        TRY(resolve());
        if (m_state == State::End)
            return land_on(records, {});
        Anchor from { m_key, m_oid - 1 };
        if (anchor_less(from.key, from.oid, key, 0))
            from = { key, 0 };
        return land_on(records, step_forward(records, from, 0));
    }
    case ValueSeek::Smaller: {
        // From the current record back, the first whose key is at or before
        // the value in the sort order.
        TRY(resolve());
        int64_t const beyond_every_oid = int64_t(1) << 33;
        Anchor from = m_state == State::End ? Anchor { end_anchor().key, beyond_every_oid }
                                            : Anchor { m_key, m_oid + 1 };
        if (anchor_less(key, beyond_every_oid, from.key, from.oid))
            from = { key, beyond_every_oid };
        return land_on(records, step_backward(records, from, 0));
    }
    }
    return Error { ErrorKind::InvalidParameter, "unknown seek" };
}

// A walk touches each record once, scattered over the heap: asking for the
// next one's laid-out form and key, and the one after it, early hides most
// of the wait for memory.
static void prefetch_ahead(SortedRecords const& records, SortedRecords::Position position, int slot)
{
    auto next = records.next(position);
    if (records.is_end(next))
        return;
    IndexedRecord const* record = records.at(next);
    char const* data = record->unpacked.data();
    for (size_t offset = 0; offset < record->unpacked.size(); offset += 64)
        __builtin_prefetch(data + offset);
    if (slot >= 0)
        __builtin_prefetch(&record->keys[slot]);
    auto after = records.next(next);
    if (!records.is_end(after))
        __builtin_prefetch(records.at(after));
}

static Result<void> hand_out(ReadSink& sink, IndexedRecord const& record)
{
    return sink.accept(record);
}

Result<uint32_t> DatabaseHandle::read(ReadSink& sink)
{
    if (streaming())
        return read_streamed(sink);
    // From here the walk goes on from its anchor in memory, which also finds
    // again a record the stream stood on but no read took.
    m_stream_ahead = false;
    auto const& records = *TRY(order());
    if (m_auto_increment == AutoIncrement::Yes) {
        if (m_state == State::On) {
            auto const* record = TRY(m_store->record(m_database.oid, static_cast<uint32_t>(m_oid)));
            if (record) {
                TRY(hand_out(sink, *record));
                m_key.assign(records.key_of(*record));
                m_state = State::Gap;
                return record->oid;
            }
            // The current record was deleted: read on with the one after it.
            m_state = State::Gap;
        }
        if (m_state == State::End)
            return Error { ErrorKind::NoMoreItems, "no more records" };
        Position position = after_anchor(records);
        if (records.is_end(position)) {
            m_state = State::End;
            m_position_generation = 0;
            return Error { ErrorKind::NoMoreItems, "no more records" };
        }
        // A read that fails leaves the walk where it was.
        TRY(hand_out(sink, *records.at(position)));
        stand_on(records, position);
        prefetch_ahead(records, position, m_slot);
        return static_cast<uint32_t>(m_oid);
    }
    TRY(resolve());
    if (m_state == State::End)
        return Error { ErrorKind::NoMoreItems, "no current record" };
    auto const* record = TRY(m_store->record(m_database.oid, static_cast<uint32_t>(m_oid)));
    if (!record)
        return Error { ErrorKind::RecordDeleted, "the current record was deleted" };
    TRY(hand_out(sink, *record));
    m_key.assign(records.key_of(*record));
    return record->oid;
}

Result<uint32_t> DatabaseHandle::write(uint32_t oid, std::span<PropertyChange const> changes)
{
    stop_streaming();
    std::string key;
    uint32_t written = TRY(m_store->write_record(m_database, oid, changes, m_slot, &key));
    // The current record keeps its place by identity: follow its new key.
    if (m_state == State::On && m_oid == written)
        m_key = std::move(key);
    return written;
}

Result<void> DatabaseHandle::remove(uint32_t oid)
{
    stop_streaming();
    return m_store->delete_record(m_database, oid);
}

}
