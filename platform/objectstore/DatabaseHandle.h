// An open database: the sort order it was opened with, and its position,
// kept by key (the current record's sort key and CEOID), so that changes made
// through other handles never leave it pointing at nothing.
#pragma once

#include "Store.h"
#include "StreamedWalk.h"
#include <kernel/Environment.h>
#include <memory>
#include <optional>

namespace ObjectStore {

enum class ValueSeek {
    FirstEqual,
    NextEqual,
    Greater,
    Smaller,
};

// Receives the record being read; an error refuses the read (for example a
// buffer too small), and the position does not move.
class ReadSink {
public:
    virtual ~ReadSink() = default;
    virtual Result<void> accept(IndexedRecord const&) = 0;
    // A record read straight from the file, which memory does not hold.
    virtual Result<void> accept_stored(std::span<std::byte const> properties) = 0;
};

class DatabaseHandle final : public Kernel::KernelObject {
public:
    enum class AutoIncrement {
        No,
        Yes,
    };
    // sort_propid 0: no sort order, records in CEOID order.
    static Result<std::unique_ptr<DatabaseHandle>> open(
        Store&, DatabaseInfo, uint32_t sort_propid, AutoIncrement);
    ~DatabaseHandle() override;

    // Null once the store this handle was opened on has been closed.
    Store* store() const;
    // The same for a caller holding lock_store().
    Store* store_locked() const;
    DatabaseInfo const& database() const { return m_database; }
    bool is_sorted() const { return m_slot >= 0; }
    SortSpec sort_spec() const { return is_sorted() ? m_database.sort_specs[m_slot] : SortSpec {}; }

    struct Found {
        uint32_t oid;
        uint32_t index;
    };
    Result<Found> seek_oid(uint32_t oid);
    Result<Found> seek_beginning(uint32_t count);
    Result<Found> seek_end(uint32_t count);
    Result<Found> seek_current(int32_t offset);
    Result<Found> seek_value(ValueSeek, PropertyView const& value);

    // Reads the current record; with auto-increment the position then moves
    // one record on. Returns the record's CEOID.
    Result<uint32_t> read(ReadSink&);
    Result<uint32_t> write(uint32_t oid, std::span<PropertyChange const>);
    Result<void> remove(uint32_t oid);

private:
    struct Anchor {
        std::string key;
        int64_t oid { 0 };
    };
    enum class State {
        Gap, // before the first record after the anchor
        On, // on the anchor's record (which may have been deleted since)
        End,
    };
    using Position = SortedRecords::Position;

    DatabaseHandle(Store&, DatabaseInfo, int slot, AutoIncrement);
    Result<SortedRecords const*> order();
    // A walk from the beginning while the records are not in memory reads
    // them from the file (StreamedWalk.h); anything else, or a change in
    // between, leaves it to the records in memory from the anchor on.
    bool streaming();
    void stop_streaming() { m_stream.reset(); }
    Result<Found> seek_beginning_streamed();
    Result<uint32_t> read_streamed(ReadSink&);
    // The record after (forward) or before (backward) an anchor, `skip`
    // records further on.
    std::optional<Position> step_forward(SortedRecords const&, Anchor const& from, uint32_t skip);
    std::optional<Position> step_backward(SortedRecords const&, Anchor const& from, uint32_t skip);
    // Where the record after the anchor is.
    Position after_anchor(SortedRecords const&);
    Result<void> resolve();
    Result<Found> land_on(SortedRecords const&, std::optional<Position>);
    void stand_on(SortedRecords const&, Position);
    Anchor current_anchor() const { return { m_key, m_oid }; }
    static Anchor end_anchor() { return { std::string(1, '\xff'), 0 }; }

    Store* m_store;
    uint64_t m_epoch;
    DatabaseInfo m_database;
    int m_slot;
    AutoIncrement m_auto_increment;
    State m_state { State::Gap };
    std::string m_key;
    int64_t m_oid { 0 };
    // Where the anchor's record stood, while the store has not changed since
    // (its generation): a walk steps from there instead of searching.
    Position m_position;
    uint64_t m_position_generation { 0 };
    SortedRecords const* m_order { nullptr };
    uint64_t m_order_generation { 0 };
    std::unique_ptr<StreamedWalk> m_stream;
    // The stream stands on the record after the anchor, which a failed read
    // did not take.
    bool m_stream_ahead { false };
};

}
