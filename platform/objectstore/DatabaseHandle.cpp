// Positions and moves of an open database. A position is a sort key and a
// CEOID, never a row pointer: every move is a query on the sort order's
// index from that key, and a walk steps one live query while nothing has
// changed in between.
#include "DatabaseHandle.h"

#include "StoreInstance.h"

namespace ObjectStore {

namespace {
    enum Query {
        StepForward,
        StepBackward,
        Lookup,
        Walk,
        ScanBefore,
        ScanFrom,
        QueryCount,
    };
}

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
    Store* live = store();
    if (!live) {
        // The connection is a zombie waiting for this statement; finalizing
        // it lets the connection go.
        if (m_cursor)
            sqlite3_finalize(m_cursor);
        return;
    }
    if (m_cursor)
        live->finalize_live_statement(m_cursor);
    live->handle_closed(m_database.oid);
}

Store* DatabaseHandle::store() const
{
    return store_if_current(m_epoch) == m_store ? m_store : nullptr;
}

// The queries of this handle's sort order. Keys are compared as (key, CEOID)
// pairs so that equal keys come in CEOID order; without a sort order the key
// is empty and only the CEOID counts.
std::string const& DatabaseHandle::sql(int which)
{
    std::string& text = m_sql[which];
    if (!text.empty())
        return text;
    if (is_sorted()) {
        std::string k = key_column(m_slot);
        std::string where = " FROM records WHERE db = ?1 AND " + k + " IS NOT NULL AND (" + k + ", oid) ";
        switch (which) {
        case StepForward:
            text = "SELECT oid, " + k + where + "> (?2, ?3) ORDER BY " + k + ", oid LIMIT 1 OFFSET ?4";
            break;
        case StepBackward:
            text = "SELECT oid, " + k + where + "< (?2, ?3) ORDER BY " + k
                + " DESC, oid DESC LIMIT 1 OFFSET ?4";
            break;
        case ScanBefore:
            text = "SELECT oid" + where + "< (?2, ?3) ORDER BY " + k + " DESC, oid DESC";
            break;
        case ScanFrom:
            text = "SELECT oid" + where + ">= (?2, ?3) ORDER BY " + k + ", oid";
            break;
        case Lookup:
            text = "SELECT " + k + ", props FROM records WHERE oid = ?1 AND db = ?2";
            break;
        case Walk:
            text = "SELECT oid, " + k + ", props" + where + "> (?2, ?3) ORDER BY " + k + ", oid";
            break;
        }
    } else {
        switch (which) {
        case StepForward:
            text = "SELECT oid, x'' FROM records WHERE db = ?1 AND oid > ?3 AND ?2 IS NOT NULL ORDER BY oid "
                   "LIMIT 1 OFFSET ?4";
            break;
        case StepBackward:
            text = "SELECT oid, x'' FROM records WHERE db = ?1 AND oid < ?3 AND ?2 IS NOT NULL ORDER BY oid "
                   "DESC LIMIT 1 OFFSET ?4";
            break;
        case ScanBefore:
            text = "SELECT oid FROM records WHERE db = ?1 AND oid < ?3 AND ?2 IS NOT NULL ORDER BY oid DESC";
            break;
        case ScanFrom:
            text = "SELECT oid FROM records WHERE db = ?1 AND oid >= ?3 AND ?2 IS NOT NULL ORDER BY oid";
            break;
        case Lookup:
            text = "SELECT x'', props FROM records WHERE oid = ?1 AND db = ?2";
            break;
        case Walk:
            text = "SELECT oid, x'', props FROM records WHERE db = ?1 AND oid > ?3 AND ?2 IS NOT NULL ORDER "
                   "BY oid";
            break;
        }
    }
    return text;
}

static void bind_anchor(sqlite3_stmt* statement, uint32_t database, std::string const& key, int64_t oid)
{
    sqlite3_bind_int64(statement, 1, database);
    // data() is never null, so an empty key binds as an empty blob, not NULL.
    // A copy: the walk's query may compare with it on every row while the
    // position's key moves on.
    sqlite3_bind_blob(statement, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 3, oid);
}

static std::string column_bytes(sqlite3_stmt* statement, int column)
{
    auto const* data = static_cast<char const*>(sqlite3_column_blob(statement, column));
    return data ? std::string(data, sqlite3_column_bytes(statement, column)) : std::string();
}

Result<std::optional<DatabaseHandle::Row>> DatabaseHandle::step(
    Anchor const& from, Direction direction, uint32_t skip)
{
    auto statement
        = TRY(m_store->cached_statement(sql(direction == Direction::Forward ? StepForward : StepBackward)));
    StatementUse use(statement);
    bind_anchor(statement, m_database.oid, from.key, from.oid);
    sqlite3_bind_int64(statement, 4, skip);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return std::optional<Row> {};
    if (rc != SQLITE_ROW)
        return m_store->error_from_sqlite(rc, "moving in a database");
    return std::optional<Row> { Row {
        static_cast<uint32_t>(sqlite3_column_int64(statement, 0)), column_bytes(statement, 1) } };
}

// The index of a position: the records before it. An index has no rank, so
// this counts from both ends at once and stops at the nearer one: finding a
// record just added at either end costs a step, not a scan.
Result<uint32_t> DatabaseHandle::count_before(Anchor const& anchor)
{
    auto info = TRY(m_store->database(m_database.oid));
    uint64_t total = info ? info->record_count : 0;
    auto before = TRY(m_store->cached_statement(sql(ScanBefore)));
    auto from = TRY(m_store->cached_statement(sql(ScanFrom)));
    StatementUse use_before(before);
    StatementUse use_from(from);
    bind_anchor(before, m_database.oid, anchor.key, anchor.oid);
    bind_anchor(from, m_database.oid, anchor.key, anchor.oid);
    uint64_t counted = 0;
    while (true) {
        int rc = sqlite3_step(before);
        if (rc == SQLITE_DONE)
            return static_cast<uint32_t>(counted);
        if (rc != SQLITE_ROW)
            return m_store->error_from_sqlite(rc, "counting records");
        rc = sqlite3_step(from);
        if (rc == SQLITE_DONE)
            return static_cast<uint32_t>(total > counted ? total - counted : 0);
        if (rc != SQLITE_ROW)
            return m_store->error_from_sqlite(rc, "counting records");
        ++counted;
    }
}

Result<bool> DatabaseHandle::lookup(uint32_t oid, std::string* key, std::string* properties)
{
    auto statement = TRY(m_store->cached_statement(sql(Lookup)));
    StatementUse use(statement);
    sqlite3_bind_int64(statement, 1, oid);
    sqlite3_bind_int64(statement, 2, m_database.oid);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        return m_store->error_from_sqlite(rc, "reading a record");
    if (key)
        *key = column_bytes(statement, 0);
    if (properties)
        *properties = column_bytes(statement, 1);
    return true;
}

// A gap becomes the record after it (or the end).
Result<void> DatabaseHandle::resolve()
{
    if (m_state != State::Gap)
        return {};
    auto row = TRY(step(current_anchor(), Direction::Forward, 0));
    m_cursor_aligned = false;
    if (!row) {
        m_state = State::End;
        return {};
    }
    m_state = State::On;
    m_key = std::move(row->key);
    m_oid = row->oid;
    return {};
}

Result<DatabaseHandle::Found> DatabaseHandle::land_on(std::optional<Row> row)
{
    m_cursor_aligned = false;
    if (!row) {
        m_state = State::End;
        return Error { ErrorKind::NoMoreItems, "no record there" };
    }
    m_state = State::On;
    m_key = std::move(row->key);
    m_oid = row->oid;
    uint32_t index = TRY(count_before(current_anchor()));
    return Found { row->oid, index };
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_oid(uint32_t oid)
{
    std::string key;
    bool exists = TRY(lookup(oid, &key, nullptr));
    if (!exists)
        return land_on({});
    return land_on(Row { oid, std::move(key) });
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_beginning(uint32_t count)
{
    return land_on(TRY(step(Anchor {}, Direction::Forward, count)));
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_end(uint32_t count)
{
    return land_on(TRY(step(end_anchor(), Direction::Backward, count)));
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_current(int32_t offset)
{
    TRY(resolve());
    if (m_state == State::End) {
        if (offset >= 0)
            return land_on({});
        return land_on(TRY(step(end_anchor(), Direction::Backward, static_cast<uint32_t>(-(offset + 1)))));
    }
    if (offset == 0) {
        std::string key;
        bool exists = TRY(lookup(static_cast<uint32_t>(m_oid), &key, nullptr));
        if (!exists)
            return Error { ErrorKind::RecordDeleted, "the current record was deleted" };
        return land_on(Row { static_cast<uint32_t>(m_oid), std::move(key) });
    }
    if (offset > 0)
        return land_on(TRY(step(current_anchor(), Direction::Forward, static_cast<uint32_t>(offset - 1))));
    return land_on(TRY(step(current_anchor(), Direction::Backward, static_cast<uint32_t>(-(offset + 1)))));
}

static bool anchor_less(std::string const& key_a, int64_t oid_a, std::string const& key_b, int64_t oid_b)
{
    int order = key_a.compare(key_b);
    return order < 0 || (order == 0 && oid_a < oid_b);
}

Result<DatabaseHandle::Found> DatabaseHandle::seek_value(ValueSeek kind, PropertyView const& value)
{
    if (!is_sorted() || value.propid != sort_spec().propid)
        return Error { ErrorKind::InvalidParameter, "the value is not of the handle's sort property" };
    std::string key = sort_key(&value, sort_spec().flags);
    switch (kind) {
    case ValueSeek::FirstEqual: {
        auto row = TRY(step(Anchor { key, 0 }, Direction::Forward, 0));
        if (row && row->key != key)
            row.reset();
        return land_on(std::move(row));
    }
    case ValueSeek::NextEqual: {
        TRY(resolve());
        if (m_state == State::End)
            return land_on({});
        auto row = TRY(step(current_anchor(), Direction::Forward, 0));
        if (row && row->key != key)
            row.reset();
        return land_on(std::move(row));
    }
    case ValueSeek::Greater: {
        // From the current record on, the first whose key is at or after the
        // value in the sort order.
        TRY(resolve());
        if (m_state == State::End)
            return land_on({});
        Anchor from { m_key, m_oid - 1 };
        if (anchor_less(from.key, from.oid, key, 0))
            from = { key, 0 };
        return land_on(TRY(step(from, Direction::Forward, 0)));
    }
    case ValueSeek::Smaller: {
        // From the current record back, the first whose key is at or before
        // the value in the sort order.
        TRY(resolve());
        Anchor from = m_state == State::End ? end_anchor() : Anchor { m_key, m_oid + 1 };
        if (m_state == State::End)
            from.oid = int64_t(1) << 33;
        int64_t const beyond_every_oid = int64_t(1) << 33;
        if (anchor_less(key, beyond_every_oid, from.key, from.oid))
            from = { key, beyond_every_oid };
        return land_on(TRY(step(from, Direction::Backward, 0)));
    }
    }
    return Error { ErrorKind::InvalidParameter, "unknown seek" };
}

// The walk: steps the live query while nothing has changed since its last
// row; otherwise starts it again from the position's key.
Result<uint32_t> DatabaseHandle::read_with_cursor(ReadSink& sink)
{
    bool usable = m_cursor && m_cursor_aligned && m_cursor_generation == m_store->generation();
    if (!usable) {
        if (!m_cursor)
            m_cursor = TRY(m_store->prepare_live_statement(sql(Walk)));
        sqlite3_reset(m_cursor);
        bind_anchor(m_cursor, m_database.oid, m_key, m_oid);
        m_cursor_generation = m_store->generation();
    }
    m_cursor_aligned = false;
    int rc = sqlite3_step(m_cursor);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_cursor);
        m_state = State::End;
        return Error { ErrorKind::NoMoreItems, "no more records" };
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(m_cursor);
        return m_store->error_from_sqlite(rc, "reading a database");
    }
    auto const* data = static_cast<std::byte const*>(sqlite3_column_blob(m_cursor, 2));
    std::span<std::byte const> properties(
        data, data ? static_cast<size_t>(sqlite3_column_bytes(m_cursor, 2)) : 0);
    TRY(sink.accept(properties));
    auto oid = static_cast<uint32_t>(sqlite3_column_int64(m_cursor, 0));
    auto const* key = static_cast<char const*>(sqlite3_column_blob(m_cursor, 1));
    m_key.assign(key ? key : "", key ? sqlite3_column_bytes(m_cursor, 1) : 0);
    m_oid = oid;
    m_state = State::Gap;
    m_cursor_aligned = true;
    return oid;
}

Result<uint32_t> DatabaseHandle::read(ReadSink& sink)
{
    if (m_auto_increment == AutoIncrement::Yes) {
        if (m_state == State::On) {
            std::string key;
            std::string properties;
            bool exists = TRY(lookup(static_cast<uint32_t>(m_oid), &key, &properties));
            if (exists) {
                TRY(sink.accept(std::as_bytes(std::span(properties.data(), properties.size()))));
                m_key = std::move(key);
                m_state = State::Gap;
                m_cursor_aligned = false;
                return static_cast<uint32_t>(m_oid);
            }
            // The current record was deleted: read on with the one after it.
            m_state = State::Gap;
            m_cursor_aligned = false;
        }
        if (m_state == State::End)
            return Error { ErrorKind::NoMoreItems, "no more records" };
        return read_with_cursor(sink);
    }
    TRY(resolve());
    if (m_state == State::End)
        return Error { ErrorKind::NoMoreItems, "no current record" };
    std::string key;
    std::string properties;
    bool exists = TRY(lookup(static_cast<uint32_t>(m_oid), &key, &properties));
    if (!exists)
        return Error { ErrorKind::RecordDeleted, "the current record was deleted" };
    TRY(sink.accept(std::as_bytes(std::span(properties.data(), properties.size()))));
    m_key = std::move(key);
    return static_cast<uint32_t>(m_oid);
}

Result<uint32_t> DatabaseHandle::write(uint32_t oid, std::span<PropertyChange const> changes)
{
    std::string key;
    uint32_t written = TRY(m_store->write_record(m_database, oid, changes, m_slot, &key));
    // The current record keeps its place by identity: follow its new key.
    if (m_state == State::On && m_oid == written)
        m_key = std::move(key);
    return written;
}

Result<void> DatabaseHandle::remove(uint32_t oid)
{
    return m_store->delete_record(m_database, oid);
}

}
