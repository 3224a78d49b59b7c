// The walk of a database's records read from the file's index, in the order
// the records in memory keep: (key, CEOID), keys compared bytewise as SQLite
// compares blobs.
#include "StreamedWalk.h"

#include "StoreInstance.h"

namespace ObjectStore {

// Every key column has its own partial index on (db, key, oid); naming the
// index's condition lets SQLite walk it in order without sorting.
static std::string walk_sql(int slot)
{
    if (slot < 0)
        return "SELECT oid, props, NULL FROM records WHERE db = ?1 ORDER BY oid";
    std::string column = key_column(static_cast<size_t>(slot));
    return "SELECT oid, props, " + column + " FROM records WHERE db = ?1 AND " + column
        + " IS NOT NULL ORDER BY " + column + ", oid";
}

Result<std::unique_ptr<StreamedWalk>> StreamedWalk::begin(Store& store, uint32_t database, int slot)
{
    auto* statement = TRY(store.prepare_live_statement(walk_sql(slot)));
    sqlite3_bind_int64(statement, 1, database);
    return std::unique_ptr<StreamedWalk>(new StreamedWalk(store, statement));
}

StreamedWalk::StreamedWalk(Store& store, sqlite3_stmt* statement)
    : m_store(&store)
    , m_statement(statement)
    , m_generation(store.generation())
    , m_epoch(store.epoch())
{
}

StreamedWalk::~StreamedWalk()
{
    // A store closed first has let its connection go already; the statement
    // is then finalized on its own, which lets SQLite close it.
    if (store_if_current_locked(m_epoch) == m_store)
        m_store->finalize_live_statement(m_statement);
    else
        sqlite3_finalize(m_statement);
}

Result<bool> StreamedWalk::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        m_oid = static_cast<uint32_t>(sqlite3_column_int64(m_statement, 0));
        // Each value's bytes before its length, as SQLite asks.
        auto const* properties = static_cast<std::byte const*>(sqlite3_column_blob(m_statement, 1));
        m_properties
            = { properties, properties ? static_cast<size_t>(sqlite3_column_bytes(m_statement, 1)) : 0 };
        auto const* key = static_cast<char const*>(sqlite3_column_blob(m_statement, 2));
        m_key = { key, key ? static_cast<size_t>(sqlite3_column_bytes(m_statement, 2)) : 0 };
        return true;
    }
    m_oid = 0;
    m_key = {};
    m_properties = {};
    // Done (or failed): the read transaction the walk held ends here.
    sqlite3_reset(m_statement);
    if (rc == SQLITE_DONE)
        return false;
    return m_store->error_from_sqlite(rc, "walking the records");
}

bool StreamedWalk::can_go_on() const
{
    return m_store->unchanged_since(m_generation) && sqlite3_stmt_busy(m_statement);
}

}
