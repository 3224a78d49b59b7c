// The store file: opening and checking it, the schema, the catalog of
// databases, record rows, the pending transaction and SQLite error mapping.
// Reads are answered from the contents in memory (RecordIndex), which every
// change updates once the file has taken it and every rollback drops.
#include "Store.h"
#include "StoreFolder.h"
#include "UncleanStop.h"

#include <atomic>
#include <kernel/Environment.h>
#include <kernel/PrivateFiles.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ObjectStore {

// Written into the file header so a foreign SQLite file is told apart.
static constexpr int32_t application_id = 0x56544F53; // "VTOS"
static constexpr int32_t schema_version = 1;

static uint64_t s_next_epoch = 1;

char const* key_column(size_t slot)
{
    static char const* const columns[max_sort_orders] = { "k1", "k2", "k3", "k4" };
    return columns[slot];
}

Error Store::error_from_sqlite(int result_code, char const* doing) const
{
    std::string message = doing;
    message += ": ";
    message += sqlite3_errstr(result_code);
    if (m_connection && sqlite3_errcode(m_connection) == result_code) {
        message += " (";
        message += sqlite3_errmsg(m_connection);
        message += ")";
    }
    ErrorKind kind = kind_of_sqlite_result(result_code);
    if (kind == ErrorKind::Corrupt)
        m_found_damaged = true;
    return { kind, message };
}

ErrorKind Store::kind_of_sqlite_result(int result_code)
{
    switch (result_code & 0xff) {
    case SQLITE_CORRUPT:
        return ErrorKind::Corrupt;
    case SQLITE_NOTADB:
        return ErrorKind::NotADatabase;
    case SQLITE_FULL:
        return ErrorKind::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ErrorKind::ReadOnly;
    case SQLITE_NOMEM:
        return ErrorKind::OutOfMemory;
    case SQLITE_CANTOPEN:
        return ErrorKind::CantOpen;
    case SQLITE_IOERR:
        if (result_code == SQLITE_IOERR_READ || result_code == SQLITE_IOERR_SHORT_READ)
            return ErrorKind::ReadFault;
        return ErrorKind::WriteFault;
    case SQLITE_TOOBIG:
        return ErrorKind::InvalidParameter;
    default:
        return ErrorKind::Internal;
    }
}

Result<void> Store::exec(char const* sql)
{
    int rc = sqlite3_exec(m_connection, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), sql);
    return {};
}

// The store file, its journal and its shared-memory index must be the
// user's own and closed to others: a file planted by another account would
// be read, written and trusted through our descriptor. A missing store is
// created here, exclusively and private, before SQLite opens it.
static Result<void> check_store_files(std::filesystem::path const& path, OpenMode mode)
{
    std::string file = path.string();
    for (char const* suffix : { "", "-wal", "-shm", "-journal" }) {
        std::filesystem::path entry = file + suffix;
        struct stat info { };
        if (::lstat(entry.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return Error { ErrorKind::CantOpen, entry.string() + ": " + std::strerror(errno) };
            if (*suffix == 0 && mode == OpenMode::ReadWrite) {
                StoreFolder folder(path);
                int created = folder.fd() < 0
                    ? -1
                    : Kernel::create_private_file(folder.fd(), path.filename().c_str(), O_RDWR);
                int error = errno;
                if (created >= 0)
                    ::close(created);
                if (created < 0 && error != EEXIST)
                    return Error { error == ENOSPC ? ErrorKind::DiskFull : ErrorKind::CantOpen,
                        "creating " + entry.string() + ": " + std::strerror(error) };
            }
            continue;
        }
        auto problem = S_ISLNK(info.st_mode) ? std::optional<std::string>("it is a symbolic link")
                                             : Kernel::private_entry_problem(info, Kernel::EntryKind::File);
        if (problem)
            return Error { ErrorKind::NotPrivate, "refusing " + entry.string() + ": " + *problem };
    }
    return {};
}

Result<std::unique_ptr<Store>> Store::open(std::filesystem::path const& path, OpenMode mode)
{
    TRY(check_store_files(path, mode));
    // SQLite takes a file shorter than its header for an empty database and
    // would build a new store over it; no database is smaller than one
    // 512-byte page, so such a file is a damaged store, kept as it is.
    std::error_code size_error;
    auto size = std::filesystem::file_size(path, size_error);
    if (!size_error && size > 0 && size < 512)
        return Error { ErrorKind::NotADatabase, "the store file is too short to be a database" };

    std::unique_ptr<Store> store(new Store);
    store->m_path = path;
    store->m_read_only = mode == OpenMode::ReadOnly;
    store->m_epoch = s_next_epoch++;
    int flags = store->m_read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &store->m_connection, flags, nullptr);
    if (rc != SQLITE_OK)
        return store->error_from_sqlite(rc, "opening the object store");
    sqlite3_extended_result_codes(store->m_connection, 1);
    sqlite3_update_hook(store->m_connection, row_changed, store.get());
    sqlite3_commit_hook(
        store->m_connection,
        [](void*) {
            tell_transaction_listeners(true);
            return 0;
        },
        nullptr);
    sqlite3_rollback_hook(
        store->m_connection, [](void*) { tell_transaction_listeners(false); }, nullptr);
    TRY(store->configure(mode));
    if (mode == OpenMode::ReadWrite) {
        // Not closed the last time (killed, crashed, the power cut): checked
        // in full before anything is written to it. A store that fails is
        // refused as a damaged one, and keeps its mark for the next start.
        if (open_mark_found(path)) {
            TRY(check_whole_store(*store));
            store->m_checked_in_full = true;
        }
        TRY(place_open_mark(path));
        store->m_marked_open = true;
    }
    return store;
}

// Another process (the inspection command, a checkpoint) may hold a lock
// for a moment; a change waits a little instead of failing at once.
static std::atomic<int> s_lock_wait_ms { 2000 };

void Store::set_lock_wait(std::chrono::milliseconds wait)
{
    s_lock_wait_ms = int(wait.count());
}

void Store::apply_lock_wait()
{
    sqlite3_busy_timeout(m_connection, s_lock_wait_ms);
}

Result<void> Store::configure(OpenMode mode)
{
    apply_lock_wait();
    // Reading the header is the first access: a file that is not a database
    // fails here.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_connection, "PRAGMA application_id", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "reading the object store");
    rc = sqlite3_step(statement);
    int32_t found_id = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "reading the object store");

    rc = sqlite3_prepare_v2(m_connection, "SELECT count(*) FROM sqlite_schema", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "reading the object store");
    rc = sqlite3_step(statement);
    int64_t object_count = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "reading the object store");

    bool fresh = found_id == 0 && object_count == 0;
    if (!fresh && found_id != application_id)
        return Error { ErrorKind::ForeignFile, "the file is an SQLite database of another program" };

    if (mode == OpenMode::ReadWrite) {
        TRY(exec("PRAGMA journal_mode=WAL"));
        TRY(exec("PRAGMA synchronous=FULL"));
    }
    // A large page cache keeps a walk of every record in memory.
    TRY(exec("PRAGMA cache_size=-65536"));
    TRY(exec("PRAGMA temp_store=MEMORY"));

    if (fresh) {
        if (mode == OpenMode::ReadOnly)
            return {}; // an empty store: no databases, nothing to read
        TRY(create_schema());
    } else {
        sqlite3_prepare_v2(m_connection, "PRAGMA user_version", -1, &statement, nullptr);
        int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        if (version != schema_version)
            return Error { ErrorKind::ForeignFile, "the object store was written by an unknown version" };
    }
    return load_next_oid();
}

Result<void> Store::create_schema()
{
    TRY(exec("BEGIN IMMEDIATE"));
    auto created = exec("CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
                        "INSERT INTO meta VALUES('next_oid', 1);"
                        "CREATE TABLE databases("
                        "  oid INTEGER PRIMARY KEY, name TEXT NOT NULL, folded_name TEXT NOT NULL UNIQUE,"
                        "  type INTEGER NOT NULL, sort_specs BLOB NOT NULL,"
                        "  record_count INTEGER NOT NULL DEFAULT 0, data_size INTEGER NOT NULL DEFAULT 0,"
                        "  modified INTEGER NOT NULL);"
                        "CREATE TABLE records("
                        "  oid INTEGER PRIMARY KEY, db INTEGER NOT NULL, props BLOB NOT NULL,"
                        "  k1 BLOB, k2 BLOB, k3 BLOB, k4 BLOB);"
                        "CREATE INDEX records_by_oid ON records(db, oid);"
                        "CREATE INDEX records_by_k1 ON records(db, k1, oid) WHERE k1 IS NOT NULL;"
                        "CREATE INDEX records_by_k2 ON records(db, k2, oid) WHERE k2 IS NOT NULL;"
                        "CREATE INDEX records_by_k3 ON records(db, k3, oid) WHERE k3 IS NOT NULL;"
                        "CREATE INDEX records_by_k4 ON records(db, k4, oid) WHERE k4 IS NOT NULL;"
                        "PRAGMA application_id=1448365907;"
                        "PRAGMA user_version=1;");
    if (created.is_error()) {
        exec("ROLLBACK").release_value();
        return created.error();
    }
    return exec("COMMIT");
}

Result<void> Store::load_next_oid()
{
    if (m_read_only)
        return {};
    // The counter is stored in the same commit as the identifiers it handed
    // out, so it never lags behind them.
    auto statement = TRY(cached_statement("SELECT value FROM meta WHERE name = 'next_oid'"));
    StatementUse use(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        return error_from_sqlite(rc == SQLITE_DONE ? SQLITE_CORRUPT : sqlite3_extended_errcode(m_connection),
            "reading the next object identifier");
    // Never hand out an identifier twice, even one of a change rolled back.
    m_next_oid = std::max<uint64_t>(m_next_oid, static_cast<uint64_t>(sqlite3_column_int64(statement, 0)));
    return {};
}

// Identifiers are counted in memory; the counter is stored with the commit.
Result<uint32_t> Store::allocate_oid()
{
    if (m_next_oid == 0 || m_next_oid > 0xFFFFFFFFull)
        return Error { ErrorKind::OutOfIdentifiers, "every object identifier has been used" };
    m_next_oid_unsaved = true;
    return static_cast<uint32_t>(m_next_oid++);
}

Result<void> Store::save_next_oid()
{
    if (!m_next_oid_unsaved)
        return {};
    auto statement = TRY(cached_statement("UPDATE meta SET value = max(value, ?1) WHERE name = 'next_oid'"));
    StatementUse use(statement);
    sqlite3_bind_int64(statement, 1, static_cast<int64_t>(m_next_oid));
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return error_from_sqlite(rc, "storing the next object identifier");
    m_next_oid_unsaved = false;
    return {};
}

// The records in memory are not given back one by one as a store closes,
// which at the end of a run only delays its exit: the last closed store's
// stay reachable from here (so a leak checker counts them as in use) until
// the process ends, and each close frees the ones before.
static void set_aside(RecordIndex index)
{
    static RecordIndex* last_closed = nullptr;
    delete std::exchange(last_closed, new RecordIndex(std::move(index)));
}

Store::~Store()
{
    set_aside(std::move(m_index));
    if (!m_connection)
        return;
    reset_live_statements();
    if (m_in_transaction)
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    drop_private_statements();
    // A damaged file is left as it is: what the journal holds stays there
    // rather than being folded into damaged pages.
    if (m_found_damaged)
        sqlite3_db_config(m_connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Handles that outlive the store still own their statements; close_v2
    // lets the connection go once they are finalized.
    sqlite3_close_v2(m_connection);
    // A store found damaged keeps its mark: the next start checks it in full
    // and refuses it.
    if (m_marked_open && !m_found_damaged)
        remove_open_mark(m_path);
}

Result<sqlite3_stmt*> Store::cached_statement(std::string const& sql)
{
    if (auto it = m_statements.find(sql); it != m_statements.end())
        return it->second;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(m_connection, sql.c_str(), static_cast<int>(sql.size()),
        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "preparing a query");
    m_statements.emplace(sql, statement);
    return statement;
}

Result<sqlite3_stmt*> Store::prepare_live_statement(std::string const& sql)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(m_connection, sql.c_str(), static_cast<int>(sql.size()),
        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        return error_from_sqlite(sqlite3_extended_errcode(m_connection), "preparing a query");
    m_live_statements.insert(statement);
    return statement;
}

void Store::finalize_live_statement(sqlite3_stmt* statement)
{
    m_live_statements.erase(statement);
    sqlite3_finalize(statement);
}

void Store::reset_live_statements()
{
    for (auto* statement : m_live_statements)
        sqlite3_reset(statement);
    for (auto& [sql, statement] : m_private_statements)
        sqlite3_reset(statement);
}

sqlite3_stmt* Store::private_statement(char const* sql, int* result_code)
{
    if (auto it = m_private_statements.find(sql); it != m_private_statements.end())
        return it->second;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(m_connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        *result_code = rc;
        return nullptr;
    }
    m_private_statements.emplace(sql, statement);
    return statement;
}

void Store::drop_private_statements()
{
    for (auto& [sql, statement] : m_private_statements)
        sqlite3_finalize(statement);
    m_private_statements.clear();
}

void Store::handle_closed(uint32_t database)
{
    if (auto it = m_open_handles.find(database); it != m_open_handles.end() && --it->second == 0)
        m_open_handles.erase(it);
}

// ---- Transactions ---------------------------------------------------------

// Runs a statement without results through the statement cache: the
// savepoint of every change is too frequent to parse each time.
Result<void> Store::run_cached(char const* sql)
{
    auto statement = TRY(cached_statement(sql));
    StatementUse use(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return error_from_sqlite(rc, sql);
    return {};
}

Result<void> Store::begin_transaction()
{
    if (m_read_only)
        return Error { ErrorKind::ReadOnly, "the store is open read-only" };
    if (!m_in_transaction) {
        if (m_marked_open && !m_mark_durable) {
            TRY(make_open_mark_durable(m_path));
            m_mark_durable = true;
        }
        reset_live_statements();
        TRY(exec("BEGIN IMMEDIATE"));
        m_in_transaction = true;
    }
    return {};
}

Result<void> Store::begin_savepoint()
{
    TRY(begin_transaction());
    return run_cached("SAVEPOINT change");
}

// A failed single statement undoes itself, unless SQLite had to end the
// whole transaction (a full disk, an I/O error).
Error Store::statement_failed(int result_code, char const* doing)
{
    Error error = error_from_sqlite(result_code, doing);
    if (m_in_transaction && sqlite3_get_autocommit(m_connection))
        after_transaction_lost(error.message);
    return error;
}

Result<void> Store::release_savepoint()
{
    return run_cached("RELEASE change");
}

void Store::after_transaction_lost(std::string reason)
{
    m_in_transaction = false;
    m_lost_transaction = std::move(reason);
    forget_contents();
    load_next_oid().release_value();
}

// The file went back to its last commit: what memory holds is read again.
void Store::forget_contents()
{
    m_unwritten.reset();
    m_index.clear();
    m_foreign_change = false;
    ++m_generation;
}

void Store::abandon_savepoint(Error const& cause)
{
    ++m_generation;
    if (sqlite3_get_autocommit(m_connection)) {
        // SQLite rolled the whole transaction back itself (a full disk, an
        // I/O error): the earlier changes of this action are gone too.
        after_transaction_lost(cause.message);
        return;
    }
    reset_live_statements();
    if (run_cached("ROLLBACK TO change").is_error() || run_cached("RELEASE change").is_error()) {
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        after_transaction_lost(cause.message);
    }
}

Result<void> Store::join_pending_change()
{
    if (m_found_damaged)
        return Error { ErrorKind::Corrupt, "the store file is damaged; nothing more is written to it" };
    return begin_transaction();
}

Result<void> Store::commit_pending(std::function<Result<void>()> const& before_commit)
{
    if (m_lost_transaction) {
        std::string reason = std::move(*m_lost_transaction);
        m_lost_transaction.reset();
        if (m_in_transaction)
            rollback_pending();
        return Error { ErrorKind::WriteFault, "changes were rolled back: " + reason };
    }
    if (!m_in_transaction)
        return {};
    if (sqlite3_get_autocommit(m_connection)) {
        // A statement on the shared connection failed and SQLite ended the
        // transaction itself.
        after_transaction_lost("the transaction was ended by a failed change");
        m_lost_transaction.reset();
        return Error { ErrorKind::WriteFault, "changes were rolled back: a change failed" };
    }
    reset_live_statements();
    auto committed = write_unwritten();
    if (committed.is_error()) {
        m_lost_transaction.reset();
        return Error { ErrorKind::WriteFault, "changes were rolled back: " + committed.error().message };
    }
    committed = save_next_oid();
    if (!committed.is_error())
        committed = save_counters();
    if (!committed.is_error() && before_commit)
        committed = before_commit();
    if (!committed.is_error())
        committed = exec("COMMIT");
    if (committed.is_error()) {
        if (!sqlite3_get_autocommit(m_connection))
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        m_in_transaction = false;
        forget_contents();
        load_next_oid().release_value();
        return committed.error();
    }
    m_in_transaction = false;
    return {};
}

void Store::rollback_pending()
{
    m_lost_transaction.reset();
    if (!m_in_transaction)
        return;
    reset_live_statements();
    sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
    m_in_transaction = false;
    forget_contents();
    load_next_oid().release_value();
}

// ---- Catalog --------------------------------------------------------------

static std::string encode_sort_specs(std::vector<SortSpec> const& orders)
{
    std::string bytes;
    for (auto const& order : orders) {
        bytes.append(reinterpret_cast<char const*>(&order.propid), 4);
        bytes.append(reinterpret_cast<char const*>(&order.flags), 4);
    }
    return bytes;
}

static std::vector<SortSpec> decode_sort_specs(void const* data, int size)
{
    std::vector<SortSpec> orders;
    auto const* bytes = static_cast<std::byte const*>(data);
    for (int offset = 0; offset + 8 <= size && orders.size() < max_sort_orders; offset += 8)
        orders.push_back({ Detail::load_u32(bytes + offset), Detail::load_u32(bytes + offset + 4) });
    return orders;
}

static DatabaseInfo database_from_row(sqlite3_stmt* statement)
{
    DatabaseInfo info;
    info.oid = static_cast<uint32_t>(sqlite3_column_int64(statement, 0));
    auto const* name = static_cast<char16_t const*>(sqlite3_column_text16(statement, 1));
    info.name = name ? std::u16string(name) : std::u16string();
    info.type = static_cast<uint32_t>(sqlite3_column_int64(statement, 2));
    info.sort_specs
        = decode_sort_specs(sqlite3_column_blob(statement, 3), sqlite3_column_bytes(statement, 3));
    info.record_count = static_cast<uint64_t>(sqlite3_column_int64(statement, 4));
    info.data_size = static_cast<uint64_t>(sqlite3_column_int64(statement, 5));
    info.modified = sqlite3_column_int64(statement, 6);
    return info;
}

// A store opened read-only on a file nobody has written yet has no tables.
static bool lacks_schema(sqlite3* connection)
{
    return sqlite3_table_column_metadata(
               connection, nullptr, "databases", "oid", nullptr, nullptr, nullptr, nullptr, nullptr)
        != SQLITE_OK;
}

// ---- Contents in memory ---------------------------------------------------

// Rows of ours change only through the statements below; any other change
// of them on this connection (a module or a test writing SQL) makes memory
// read the file again.
void Store::row_changed(void* context, int, char const*, char const* table, sqlite3_int64)
{
    auto* store = static_cast<Store*>(context);
    if (store->m_writing)
        return;
    if (std::strcmp(table, "records") == 0 || std::strcmp(table, "databases") == 0)
        store->m_foreign_change = true;
}

Result<int64_t> Store::data_version()
{
    auto statement = TRY(cached_statement("PRAGMA data_version"));
    StatementUse use(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        return error_from_sqlite(rc, "reading the store's version");
    return sqlite3_column_int64(statement, 0);
}

Result<void> Store::refresh(Freshness freshness)
{
    if (m_in_transaction && sqlite3_get_autocommit(m_connection))
        after_transaction_lost("the transaction was ended by a failed change");
    if (m_foreign_change) {
        // Memory is read again from the file, which must then hold
        // everything memory does.
        TRY(write_unwritten());
        forget_contents();
    }
    // Inside the pending transaction nobody else can commit. Outside it, a
    // walk trusts what its seek saw; a seek and an open look at the file.
    if (freshness == Freshness::Checked && !m_in_transaction && m_index.has_catalog()) {
        int64_t version = TRY(data_version());
        if (version != m_loaded_version)
            forget_contents();
    }
    return {};
}

// The catalog and every record, read in one go so that both come from the
// same state of the file: records in CEOID order, the sort orders built
// when first walked.
Result<void> Store::load_contents(bool with_records)
{
    if (m_index.has_catalog() && (m_index.has_records() || !with_records))
        return {};
    for (int attempt = 0;; ++attempt) {
        m_index.clear();
        int64_t before = TRY(data_version());
        if (m_read_only && lacks_schema(m_connection)) {
            m_index.set_catalog_loaded();
            m_index.set_records_loaded();
            m_loaded_version = before;
            return {};
        }
        auto catalog = TRY(cached_statement("SELECT oid, name, type, sort_specs, record_count, data_size, "
                                            "modified FROM databases ORDER BY oid"));
        {
            StatementUse use(catalog);
            while (true) {
                int rc = sqlite3_step(catalog);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW) {
                    m_index.clear();
                    return error_from_sqlite(rc, "reading the catalog");
                }
                m_index.add_database(database_from_row(catalog));
            }
        }
        m_index.set_catalog_loaded();
        if (with_records) {
            auto records = TRY(cached_statement("SELECT oid, db, props, k1, k2, k3, k4 FROM records"));
            StatementUse use(records);
            while (true) {
                int rc = sqlite3_step(records);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW) {
                    m_index.clear();
                    return error_from_sqlite(rc, "reading the records");
                }
                auto record = std::make_unique<IndexedRecord>();
                record->oid = static_cast<uint32_t>(sqlite3_column_int64(records, 0));
                auto column = [&](int index) {
                    auto const* data = static_cast<char const*>(sqlite3_column_blob(records, index));
                    return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(records, index)))
                                : std::string();
                };
                record->properties = column(2);
                for (size_t slot = 0; slot < max_sort_orders; ++slot)
                    record->keys[slot] = column(static_cast<int>(3 + slot));
                m_index.load_record(
                    static_cast<uint32_t>(sqlite3_column_int64(records, 1)), std::move(record));
            }
            m_index.set_records_loaded();
        }
        int64_t after = TRY(data_version());
        if (after == before || attempt >= 3) {
            m_loaded_version = after;
            ++m_generation;
            return {};
        }
    }
}

Result<RecordIndex::Database*> Store::indexed_database(uint32_t oid)
{
    TRY(refresh(Freshness::Cheap));
    TRY(load_contents(true));
    return m_index.database(oid);
}

Result<SortedRecords const*> Store::sorted_records(uint32_t database, int slot)
{
    auto* found = TRY(indexed_database(database));
    if (!found)
        return Error { ErrorKind::InvalidHandle, "the database was deleted" };
    return &m_index.order(*found, slot);
}

Result<IndexedRecord const*> Store::record(uint32_t database, uint32_t oid)
{
    auto* found = TRY(indexed_database(database));
    if (!found)
        return Error { ErrorKind::InvalidHandle, "the database was deleted" };
    auto it = found->records.find(oid);
    return it == found->records.end() ? nullptr : it->second.get();
}

Result<void> Store::check_for_changes()
{
    return refresh(Freshness::Checked);
}

// The counters change with every write in memory and reach the catalog row
// once, with the commit.
Result<void> Store::save_counters()
{
    auto changed = m_index.take_changed_counters();
    if (changed.empty())
        return {};
    auto statement = TRY(cached_statement(
        "UPDATE databases SET record_count = ?2, data_size = ?3, modified = ?4 WHERE oid = ?1"));
    Writing writing(*this);
    for (uint32_t oid : changed) {
        auto* database = m_index.database(oid);
        if (!database)
            continue;
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, oid);
        sqlite3_bind_int64(statement, 2, static_cast<int64_t>(database->info.record_count));
        sqlite3_bind_int64(statement, 3, static_cast<int64_t>(database->info.data_size));
        sqlite3_bind_int64(statement, 4, database->info.modified);
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE)
            return error_from_sqlite(rc, "updating a database's counters");
    }
    return {};
}

// ---- Catalog calls --------------------------------------------------------

Result<std::optional<DatabaseInfo>> Store::find_database(std::u16string_view name)
{
    TRY(refresh(Freshness::Checked));
    TRY(load_contents(false));
    auto* found = m_index.database_named(fold_name(name));
    if (!found)
        return std::optional<DatabaseInfo> {};
    return std::optional<DatabaseInfo> { found->info };
}

Result<std::optional<DatabaseInfo>> Store::database(uint32_t oid)
{
    TRY(refresh(Freshness::Checked));
    TRY(load_contents(false));
    auto* found = m_index.database(oid);
    if (!found)
        return std::optional<DatabaseInfo> {};
    return std::optional<DatabaseInfo> { found->info };
}

Result<std::vector<DatabaseInfo>> Store::databases(uint32_t type)
{
    TRY(refresh(Freshness::Checked));
    TRY(load_contents(false));
    std::vector<DatabaseInfo> result;
    for (auto const& [oid, database] : m_index.databases()) {
        if (type == 0 || database.info.type == type)
            result.push_back(database.info);
    }
    return result;
}

Result<uint32_t> Store::create_database(
    std::u16string_view name, uint32_t type, std::vector<SortSpec> sort_specs)
{
    TRY(refresh(Freshness::Checked));
    TRY(load_contents(false));
    if (m_index.database_named(fold_name(name)))
        return Error { ErrorKind::DuplicateName, "a database of that name exists" };
    DatabaseInfo info;
    info.name = std::u16string(name);
    info.type = type;
    info.sort_specs = std::move(sort_specs);
    info.modified = Kernel::clock().utc_now();
    auto created = change([&]() -> Result<uint32_t> {
        uint32_t oid = TRY(allocate_oid());
        auto statement = TRY(cached_statement("INSERT INTO databases(oid, name, folded_name, type, "
                                              "sort_specs, modified) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"));
        StatementUse use(statement);
        auto folded = fold_name(name);
        auto orders = encode_sort_specs(info.sort_specs);
        sqlite3_bind_int64(statement, 1, oid);
        sqlite3_bind_text16(statement, 2, name.data(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(
            statement, 3, folded.data(), static_cast<int>(folded.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 4, type);
        sqlite3_bind_blob(statement, 5, orders.data(), static_cast<int>(orders.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 6, info.modified);
        Writing writing(*this);
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE)
            return error_from_sqlite(rc, "creating a database");
        return oid;
    });
    if (created.is_error())
        return created;
    info.oid = created.value();
    if (m_index.has_catalog())
        m_index.add_database(std::move(info));
    ++m_generation;
    return created;
}

Result<void> Store::delete_database(uint32_t oid)
{
    if (m_open_handles.contains(oid))
        return Error { ErrorKind::SharingViolation, "the database is open" };
    TRY(refresh(Freshness::Checked));
    TRY(write_unwritten());
    auto deleted = change([&]() -> Result<void> {
        Writing writing(*this);
        auto records = TRY(cached_statement("DELETE FROM records WHERE db = ?1"));
        {
            StatementUse use(records);
            sqlite3_bind_int64(records, 1, oid);
            int rc = sqlite3_step(records);
            if (rc != SQLITE_DONE)
                return error_from_sqlite(rc, "deleting a database's records");
        }
        auto statement = TRY(cached_statement("DELETE FROM databases WHERE oid = ?1"));
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, oid);
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE)
            return error_from_sqlite(rc, "deleting a database");
        if (sqlite3_changes(m_connection) == 0)
            return Error { ErrorKind::NotFound, "no such database" };
        return {};
    });
    if (deleted.is_error())
        return deleted;
    m_index.remove_database(oid);
    ++m_generation;
    return {};
}

// ---- Records --------------------------------------------------------------

Result<std::optional<uint32_t>> Store::database_of_record(uint32_t oid)
{
    TRY(refresh(Freshness::Checked));
    TRY(load_contents(true));
    return m_index.database_of_record(oid);
}

// The rewrite of a record's properties and of the keys in `changed_keys`
// (bit n: sort order n), parameters numbered as in the insert.
static std::string update_sql(unsigned changed_keys)
{
    std::string sql = "UPDATE records SET props = ?3";
    for (size_t slot = 0; slot < max_sort_orders; ++slot) {
        if (changed_keys & (1u << slot))
            sql += std::string(", ") + key_column(slot) + " = ?" + std::to_string(4 + slot);
    }
    return sql + " WHERE oid = ?1 AND db = ?2";
}

Result<uint32_t> Store::write_record(DatabaseInfo const& info, uint32_t oid,
    std::span<PropertyChange const> changes, int key_slot, std::string* key_out)
{
    auto* database = TRY(indexed_database(info.oid));
    if (!database)
        return Error { ErrorKind::InvalidHandle, "the database was deleted" };
    IndexedRecord* old_record = nullptr;
    if (oid != 0) {
        auto it = database->records.find(oid);
        if (it == database->records.end())
            return Error { ErrorKind::InvalidParameter, "no such record in this database" };
        old_record = it->second.get();
    }
    std::span<std::byte const> old_bytes;
    if (old_record)
        old_bytes = std::as_bytes(std::span(old_record->properties.data(), old_record->properties.size()));
    auto properties = TRY(merge_properties(old_bytes, changes));
    std::string record = encode_record(properties);
    if (record.size() > 128 * 1024 + 16 * properties.size())
        return Error { ErrorKind::InvalidParameter, "the record is larger than a record may be" };
    auto record_bytes = std::as_bytes(std::span(record.data(), record.size()));
    std::string keys[max_sort_orders];
    auto const& sort_specs = database->info.sort_specs;
    for (size_t slot = 0; slot < sort_specs.size() && slot < max_sort_orders; ++slot)
        keys[slot] = sort_key_of_record(record_bytes, sort_specs[slot].propid, sort_specs[slot].flags);

    bool creating = oid == 0;
    if (creating)
        TRY(check_room_for_record(*database));
    TRY(begin_transaction());
    if (creating)
        oid = TRY(allocate_oid());
    // A record created in this transaction and not written yet is rewritten
    // in memory only; any other write first writes it.
    bool folded = !creating && m_unwritten && m_unwritten->oid == oid;
    if (!folded)
        TRY(write_unwritten());
    if (!creating && !folded) {
        // A rewrite sets only the keys that changed: SQLite then leaves the
        // other sort orders' indexes alone (a Paid changes none of them).
        unsigned changed_keys = 0;
        for (size_t slot = 0; slot < max_sort_orders; ++slot) {
            if (old_record->keys[slot] != keys[slot])
                changed_keys |= 1u << slot;
        }
        TRY(write_row(Row::Rewrite, info.oid, oid, record, keys, sort_specs.size(), changed_keys));
    }
    if (key_out)
        *key_out = key_slot >= 0 ? keys[key_slot] : std::string();
    if (creating) {
        auto added = std::make_unique<IndexedRecord>();
        added->oid = oid;
        added->properties = std::move(record);
        for (size_t slot = 0; slot < max_sort_orders; ++slot)
            added->keys[slot] = std::move(keys[slot]);
        m_index.add_record(*database, std::move(added));
        m_unwritten = Unwritten { info.oid, oid };
    } else {
        m_index.rewrite_record(*database, *old_record, std::move(record), keys);
    }
    ++m_generation;
    return oid;
}

// Writes the row of a record: all of it (Row::New), or its properties and
// the keys in `changed_keys` (bit n: sort order n). A key of an order the
// database does not have is NULL.
Result<void> Store::write_row(Row row, uint32_t database, uint32_t oid, std::string const& record,
    std::string const (&keys)[max_sort_orders], size_t sort_orders, unsigned changed_keys)
{
    if (row == Row::New)
        changed_keys = (1u << max_sort_orders) - 1;
    auto statement = TRY(cached_statement(row == Row::New
            ? std::string(
                "INSERT INTO records(oid, db, props, k1, k2, k3, k4) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            : update_sql(changed_keys)));
    StatementUse use(statement);
    sqlite3_bind_int64(statement, 1, oid);
    sqlite3_bind_int64(statement, 2, database);
    sqlite3_bind_blob(statement, 3, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    for (size_t slot = 0; slot < max_sort_orders; ++slot) {
        if (!(changed_keys & (1u << slot)))
            continue;
        if (slot < sort_orders)
            sqlite3_bind_blob(statement, static_cast<int>(4 + slot), keys[slot].data(),
                static_cast<int>(keys[slot].size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(statement, static_cast<int>(4 + slot));
    }
    Writing writing(*this);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return statement_failed(rc, "writing a record");
    return {};
}

// The row of the record created last, written with what memory holds of it
// now. It was reported stored when it was created: if the file refuses it
// now, the whole pending change is given up, so the commit reports the
// failure and nothing is half there.
Result<void> Store::write_unwritten()
{
    if (!m_unwritten)
        return {};
    Unwritten unwritten = *m_unwritten;
    m_unwritten.reset();
    auto* database = m_index.database(unwritten.database);
    if (!database)
        return {};
    auto it = database->records.find(unwritten.oid);
    if (it == database->records.end())
        return {};
    auto written = write_row(Row::New, unwritten.database, unwritten.oid, it->second->properties,
        it->second->keys, database->info.sort_specs.size(), 0);
    if (written.is_error() && m_in_transaction) {
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        after_transaction_lost(written.error().message);
    }
    return written;
}

Result<void> Store::delete_record(DatabaseInfo const& info, uint32_t oid)
{
    auto* database = TRY(indexed_database(info.oid));
    if (!database)
        return Error { ErrorKind::InvalidHandle, "the database was deleted" };
    if (!database->records.contains(oid))
        return Error { ErrorKind::InvalidParameter, "no such record in this database" };
    TRY(begin_transaction());
    if (m_unwritten && m_unwritten->oid == oid) {
        // Created and deleted in this transaction: the file never sees it.
        m_unwritten.reset();
        m_index.remove_record(*database, oid);
        ++m_generation;
        return {};
    }
    auto statement = TRY(cached_statement("DELETE FROM records WHERE oid = ?1 AND db = ?2"));
    {
        StatementUse use(statement);
        sqlite3_bind_int64(statement, 1, oid);
        sqlite3_bind_int64(statement, 2, info.oid);
        Writing writing(*this);
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE)
            return statement_failed(rc, "deleting a record");
    }
    m_index.remove_record(*database, oid);
    ++m_generation;
    return {};
}

Result<void> Store::check_room_for_record(RecordIndex::Database const& database)
{
    // The phone's database counts its records in a WORD: a record past
    // that is refused as the phone refuses it, as a full store.
    if (database.info.record_count >= max_records_per_database)
        return Error { ErrorKind::DiskFull, "the database holds as many records as a database can" };
    return {};
}
}
