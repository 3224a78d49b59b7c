// The object store's file: one SQLite database holding every property
// database (the catalog), their records (one row each, the properties
// serialised in one value, one indexed key column per sort order) and the
// pending transaction that groups the changes of one user action.
#pragma once

#include "Property.h"
#include "RecordIndex.h"
#include "Result.h"
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ObjectStore {

constexpr size_t max_name_length = 31; // characters, without the terminator
constexpr size_t max_records_per_database = 65535; // CEDBASEINFO's wNumRecords is a WORD

enum class OpenMode {
    ReadWrite,
    ReadOnly,
};

// A cached statement in use: reset and unbound again when it goes out of
// scope, so the next user finds it clean.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }
    ~StatementUse()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(StatementUse const&) = delete;
    StatementUse& operator=(StatementUse const&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

// The name of the key column of a sort order slot (0 to 3).
char const* key_column(size_t slot);

// Tells the modules that keep tables in the store's file that a transaction
// on its connection ended (PrivateTables.h); the store's hooks call it.
void tell_transaction_listeners(bool committed);

class Store {
public:
    static Result<std::unique_ptr<Store>> open(std::filesystem::path const&, OpenMode);
    // The lock wait of every store opened from now on; apply_lock_wait()
    // gives it to this one.
    static void set_lock_wait(std::chrono::milliseconds);
    void apply_lock_wait();
    ~Store();
    Store(Store const&) = delete;
    Store& operator=(Store const&) = delete;

    sqlite3* connection() const { return m_connection; }
    bool is_read_only() const { return m_read_only; }
    // SQLite has reported the file damaged: from then on nothing more is
    // written to it, so the damage cannot spread through later changes.
    bool found_damaged() const { return m_found_damaged; }
    // The store was not closed the last time it was open, and was checked in
    // full when it opened (UncleanStop.h).
    bool checked_in_full() const { return m_checked_in_full; }
    std::filesystem::path const& path() const { return m_path; }
    // Changes whenever a record, a database or what memory holds of the file
    // changes: a position found before is then looked up again.
    uint64_t generation() const { return m_generation; }
    // True when nothing has changed since `generation`, having first noticed
    // a transaction SQLite ended by itself and SQL written beside the store
    // (after which it is false).
    bool unchanged_since(uint64_t generation) const
    {
        if (m_foreign_change || (m_in_transaction && sqlite3_get_autocommit(m_connection)))
            return false;
        return generation == m_generation;
    }
    // Distinguishes this opening of a store from every other one.
    uint64_t epoch() const { return m_epoch; }

    // Runs `body` (returning a Result) as one change: inside a savepoint of
    // the pending transaction, which begins with the first change. A failed
    // body leaves nothing behind.
    template<typename Body> auto change(Body&& body) -> decltype(body());

    bool has_pending_changes() const { return m_in_transaction; }
    // Makes every change since the last commit durable in one transaction.
    // On failure everything since then is rolled back.
    // `before_commit` runs inside the transaction just before it commits.
    Result<void> commit_pending(std::function<Result<void>()> const& before_commit = {});
    // Starts the pending transaction if none is running, for changes made
    // beside the database calls on the same connection.
    Result<void> join_pending_change();
    void rollback_pending();

    Result<uint32_t> create_database(
        std::u16string_view name, uint32_t type, std::vector<SortSpec> sort_specs);
    Result<std::optional<DatabaseInfo>> find_database(std::u16string_view name);
    Result<std::optional<DatabaseInfo>> database(uint32_t oid);
    // Every database in CEOID order; type 0 means all.
    Result<std::vector<DatabaseInfo>> databases(uint32_t type = 0);
    Result<void> delete_database(uint32_t oid);

    // The records of a database in memory, in one of its sort orders (-1:
    // CEOID order), and one record (null when the database has none of that
    // CEOID). Valid until the generation changes.
    Result<SortedRecords const*> sorted_records(uint32_t database, int slot);
    Result<IndexedRecord const*> record(uint32_t database, uint32_t oid);
    // Whether the records are in memory, or would be read in full by the
    // next call that needs one.
    bool has_records_in_memory() const { return m_index.has_records(); }
    // Reads again what another connection has committed since memory read
    // the file (a handle's open and seeks call this; a walk does not).
    Result<void> check_for_changes();

    // The database a record belongs to, if the record exists.
    Result<std::optional<uint32_t>> database_of_record(uint32_t oid);
    // Creates (oid 0) or changes a record of `database`; returns its CEOID.
    // When key_out is given it receives the record's new key in sort order
    // key_slot (empty for -1, no sort order).
    Result<uint32_t> write_record(DatabaseInfo const& database, uint32_t oid, std::span<PropertyChange const>,
        int key_slot = -1, std::string* key_out = nullptr);
    Result<void> delete_record(DatabaseInfo const& database, uint32_t oid);

    // A statement prepared once and kept for the life of the store.
    Result<sqlite3_stmt*> cached_statement(std::string const& sql);
    // A statement of another module's tables, prepared once per SQL text
    // (found by its address) and reset with the live statements. Null with
    // the SQLite result code when it cannot be prepared.
    sqlite3_stmt* private_statement(char const* sql, int* result_code);
    void drop_private_statements();
    // A statement owned by the caller (finalize it); registered so the store
    // resets it before it commits or rolls back.
    Result<sqlite3_stmt*> prepare_live_statement(std::string const& sql);
    void finalize_live_statement(sqlite3_stmt*);

    Error error_from_sqlite(int result_code, char const* doing) const;
    // The one mapping of SQLite's (extended) result codes to the store's
    // errors.
    static ErrorKind kind_of_sqlite_result(int result_code);

    void handle_opened(uint32_t database) { ++m_open_handles[database]; }
    void handle_closed(uint32_t database);

private:
    enum class Freshness {
        Cheap, // notices rollbacks and SQL written beside the store
        Checked, // and, outside a transaction, another connection's commit
    };
    // Marks the store's own row changes, so the update hook tells them from
    // SQL that other code ran on the connection.
    struct Writing {
        explicit Writing(Store& store)
            : m_store(store)
        {
            m_store.m_writing = true;
        }
        ~Writing() { m_store.m_writing = false; }
        Store& m_store;
    };
    static void row_changed(void*, int, char const*, char const*, sqlite3_int64);
    Result<int64_t> data_version();
    Result<void> refresh(Freshness);
    Result<void> load_contents(bool with_records);
    Result<RecordIndex::Database*> indexed_database(uint32_t oid);
    Result<void> save_counters();
    void forget_contents();
    Result<void> begin_transaction();
    Error statement_failed(int result_code, char const* doing);

    Store() = default;
    Result<void> configure(OpenMode);
    Result<void> create_schema();
    Result<void> load_next_oid();
    Result<uint32_t> allocate_oid();
    Result<void> save_next_oid();
    Result<void> exec(char const* sql);
    Result<void> run_cached(char const* sql);
    Result<void> begin_savepoint();
    void abandon_savepoint(Error const& cause);
    Result<void> release_savepoint();
    void reset_live_statements();
    void after_transaction_lost(std::string reason);
    enum class Row {
        New,
        Rewrite,
    };
    Result<void> write_row(Row, uint32_t database, uint32_t oid, std::string const& record,
        std::string const (&keys)[max_sort_orders], size_t sort_orders, unsigned changed_keys);
    Result<void> write_unwritten();
    // Fails with DiskFull when the database holds as many records as it may.
    Result<void> check_room_for_record(RecordIndex::Database const&);

    sqlite3* m_connection { nullptr };
    std::filesystem::path m_path;
    bool m_read_only { false };
    bool m_in_transaction { false };
    mutable bool m_found_damaged { false };
    bool m_marked_open { false };
    bool m_mark_durable { false };
    bool m_checked_in_full { false };
    std::optional<std::string> m_lost_transaction;
    uint64_t m_generation { 1 };
    uint64_t m_epoch { 0 };
    uint64_t m_next_oid { 1 };
    bool m_next_oid_unsaved { false };
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    std::unordered_set<sqlite3_stmt*> m_live_statements;
    std::unordered_map<char const*, sqlite3_stmt*> m_private_statements;
    std::unordered_map<uint32_t, int> m_open_handles;
    RecordIndex m_index;
    int64_t m_loaded_version { -1 };
    bool m_foreign_change { false };
    // The record created last in this transaction, while its row is not yet
    // written: a rewrite of it before any other write (a new record is
    // stored, then written again with its own identifier) changes only
    // memory, and its row is written once, before any other row and before
    // the commit.
    struct Unwritten {
        uint32_t database;
        uint32_t oid;
    };
    std::optional<Unwritten> m_unwritten;
    bool m_writing { false };
};

template<typename Body> auto Store::change(Body&& body) -> decltype(body())
{
    if (m_read_only)
        return Error { ErrorKind::ReadOnly, "the store is open read-only" };
    if (m_found_damaged)
        return Error { ErrorKind::Corrupt, "the store file is damaged; nothing more is written to it" };
    if (auto begun = begin_savepoint(); begun.is_error())
        return begun.error();
    auto result = body();
    if (result.is_error()) {
        abandon_savepoint(result.error());
        return result;
    }
    if (auto released = release_savepoint(); released.is_error()) {
        abandon_savepoint(released.error());
        return released.error();
    }
    ++m_generation;
    return result;
}

}
