// The notification store on the object store's SQLite connection. The
// schema is private to this file; rows hold every string as the UTF-16
// bytes given (NULL for a string not given).
#include "NotificationStore.h"
#include "NotificationRows.h"

#include <objectstore/ObjectStore.h>

#include <winerror.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace Notify {

namespace {

    using Kernel::Error;
    using Kernel::Result;

    constexpr char const* schema_sql
        = "CREATE TABLE IF NOT EXISTS notify_meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT "
          "ROWID;"
          "CREATE TABLE IF NOT EXISTS notifications("
          "  handle INTEGER PRIMARY KEY, type INTEGER NOT NULL, event INTEGER NOT NULL,"
          "  application BLOB, arguments BLOB, start_time BLOB NOT NULL, end_time BLOB NOT NULL,"
          "  has_user INTEGER NOT NULL, action_flags INTEGER NOT NULL, title BLOB, text BLOB, sound BLOB,"
          "  max_sound INTEGER NOT NULL, reserved INTEGER NOT NULL,"
          "  state INTEGER NOT NULL DEFAULT 0, snoozed_until INTEGER);";

#define NOTIFICATION_COLUMNS                                                                                 \
    "handle, type, event, application, arguments, start_time, end_time, has_user, action_flags, title, "     \
    "text, "                                                                                                 \
    "sound, max_sound, reserved, state, snoozed_until"

    constexpr char const* replace_sql
        = "INSERT OR REPLACE INTO notifications(" NOTIFICATION_COLUMNS
          ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, NULL)";
    // A new registration never takes the row of another: a handle counted
    // wrongly fails instead of replacing someone's notification.
    constexpr char const* insert_sql
        = "INSERT INTO notifications(" NOTIFICATION_COLUMNS
          ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, NULL)";
    constexpr char const* select_one_sql
        = "SELECT " NOTIFICATION_COLUMNS " FROM notifications WHERE handle = ?1";
    constexpr char const* select_all_sql
        = "SELECT " NOTIFICATION_COLUMNS " FROM notifications ORDER BY handle";

    // The Win32 code for an SQLite result, as the object store gives it.
    Error error_from(sqlite3*, int rc)
    {
        return Error { ObjectStore::error_code_for_sqlite_result(rc) };
    }

    // Statements prepared once per connection. When the object store opens
    // another file, the old ones are finalized (the old connection, closed with
    // close_v2, goes away then).
    class Statements {
    public:
        ~Statements() { drop(); }

        // `sql` must be a string with static storage: statements are found by
        // its address, which keeps the lookup cheap on the search's hot path.
        Result<sqlite3_stmt*> get(sqlite3* connection, char const* sql)
        {
            if (connection != m_connection) {
                drop();
                m_connection = connection;
            }
            for (auto& [text, statement] : m_cache) {
                if (text == sql)
                    return statement;
            }
            sqlite3_stmt* statement = nullptr;
            int rc = sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK)
                return error_from(connection, rc);
            m_cache.emplace_back(sql, statement);
            return statement;
        }

        // After a schema change (a rolled-back creation of the tables) the
        // statements are prepared again.
        void drop()
        {
            for (auto& [text, statement] : m_cache)
                sqlite3_finalize(statement);
            m_cache.clear();
            m_connection = nullptr;
        }

    private:
        sqlite3* m_connection { nullptr };
        std::vector<std::pair<char const*, sqlite3_stmt*>> m_cache;
    };

    std::mutex s_mutex;
    Statements s_statements;
    // Never hand out a handle twice in this process, even one of a registration
    // that was rolled back.
    uint64_t s_next_handle_floor = 1;

    // Resets a statement when the use ends, so no read stays open across the
    // object store's commit.
    struct StatementUse {
        sqlite3_stmt* statement;
        ~StatementUse()
        {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    };

    void drop_statements_before_close();
    bool save_handle_counter(std::string* reason);

    Result<sqlite3*> open_connection()
    {
        static std::once_flag listening;
        std::call_once(listening, [] {
            ObjectStore::add_close_listener(drop_statements_before_close);
            ObjectStore::add_commit_step(save_handle_counter);
        });
        sqlite3* connection = ObjectStore::connection();
        if (!connection)
            return Error { ERROR_OPEN_FAILED };
        return connection;
    }

    // What this module remembers of the file (the tables, the cached rows) stays
    // true until one of two things happens: a rollback of the pending
    // transaction (seen through the connection's rollback hook), or a commit by
    // another connection (PRAGMA data_version, which ignores this connection's
    // own commits). The device's own commits keep it.
    struct Stamp {
        sqlite3* connection { nullptr };
        uint64_t rollbacks { 0 };
        int64_t data_version { -1 };
        bool operator==(Stamp const&) const = default;
    };
    std::atomic<uint64_t> s_rollbacks { 0 };

    // Each end of a transaction on the connection, commit or rollback.
    std::atomic<uint64_t> s_transaction_ends { 0 };
    // The data version read inside the transaction that is running, if one
    // was: nobody else can commit while this connection holds the pending
    // transaction, so it holds until that transaction ends.
    struct VersionInTransaction {
        uint64_t transaction { 0 }; // s_transaction_ends + 1 when read; 0: none
        int64_t version { -1 };
    };
    VersionInTransaction s_version_in_transaction;
    // The handle counter as it should be stored with the next commit; 0 when
    // nothing is to be stored. Handed to the commit step without the module's
    // lock, which the committing thread may not take.
    std::atomic<uint64_t> s_unsaved_next_handle { 0 };

    void count_rollback(void*)
    {
        s_rollbacks.fetch_add(1);
        s_transaction_ends.fetch_add(1);
        // What the counter handed out in the transaction is gone with it (the
        // process still never hands those handles out again).
        s_unsaved_next_handle.store(0);
    }

    int count_commit(void*)
    {
        s_transaction_ends.fetch_add(1);
        return 0;
    }

    // How much of the file to look at. Reading the data version costs a read
    // transaction outside the pending one, and a statement inside it, which a
    // search of a thousand lookups cannot pay for each: a lookup by handle
    // trusts what the last listing or change on this connection saw (inside the
    // pending transaction nobody else can commit at all).
    enum class Look {
        Listing,
        Lookup,
    };

    sqlite3* s_hooked_connection = nullptr;

    Stamp stamp_of(sqlite3* connection, Look look, Stamp const& known)
    {
        // The store may have opened another connection since.
        if (connection != s_hooked_connection) {
            sqlite3_rollback_hook(connection, count_rollback, nullptr);
            sqlite3_commit_hook(connection, count_commit, nullptr);
            s_hooked_connection = connection;
            s_version_in_transaction = {};
        }
        Stamp stamp { connection, s_rollbacks.load(), known.data_version };
        if (look == Look::Lookup && known.connection == connection)
            return stamp;
        bool in_transaction = sqlite3_get_autocommit(connection) == 0;
        uint64_t transaction = s_transaction_ends.load() + 1;
        if (in_transaction && s_version_in_transaction.transaction == transaction) {
            stamp.data_version = s_version_in_transaction.version;
            return stamp;
        }
        auto statement = s_statements.get(connection, "PRAGMA data_version");
        if (statement.is_error()) {
            stamp.data_version = -1;
            return stamp;
        }
        StatementUse use { statement.value() };
        stamp.data_version
            = sqlite3_step(statement.value()) == SQLITE_ROW ? sqlite3_column_int64(statement.value(), 0) : -1;
        if (in_transaction && stamp.data_version >= 0)
            s_version_in_transaction = { transaction, stamp.data_version };
        return stamp;
    }

    // Whether the tables exist (a store the device never wrote notifications to
    // has none; read-only inspection must not create them), remembered so a
    // store without reminders does not ask on every search.
    enum class Tables {
        Unknown,
        Present,
        Absent,
    };
    struct TablesKnown {
        Tables tables { Tables::Unknown };
        Stamp stamp;
    };
    TablesKnown s_tables;

    bool query_tables_exist(sqlite3* connection)
    {
        auto statement = s_statements.get(
            connection, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='notifications'");
        if (statement.is_error())
            return false;
        StatementUse use { statement.value() };
        return sqlite3_step(statement.value()) == SQLITE_ROW;
    }

    bool tables_exist(sqlite3* connection, Look look)
    {
        Stamp stamp = stamp_of(connection, look, s_tables.stamp);
        if (s_tables.tables == Tables::Unknown || !(s_tables.stamp == stamp)) {
            s_tables.tables = query_tables_exist(connection) ? Tables::Present : Tables::Absent;
            s_tables.stamp = stamp;
        }
        return s_tables.tables == Tables::Present;
    }

    void forget_tables()
    {
        s_tables = {};
    }

    // Joins the object store's pending transaction and makes sure the tables
    // exist in it.
    Result<sqlite3*> begin_write()
    {
        std::string reason;
        if (!ObjectStore::begin_change(&reason))
            return Error { ERROR_ACCESS_DENIED };
        auto connection = open_connection();
        if (connection.is_error())
            return Error { connection.error() };
        if (!tables_exist(connection.value(), Look::Lookup)) {
            s_statements.drop();
            forget_tables();
            char* message = nullptr;
            int rc = sqlite3_exec(connection.value(), schema_sql, nullptr, nullptr, &message);
            sqlite3_free(message);
            if (rc != SQLITE_OK)
                return error_from(connection.value(), rc);
        }
        return connection;
    }

    // For reads: the connection, or nullptr when there are no tables yet.
    Result<sqlite3*> begin_read(Look look)
    {
        auto connection = open_connection();
        if (connection.is_error())
            return Error { connection.error() };
        if (!tables_exist(connection.value(), look))
            return static_cast<sqlite3*>(nullptr);
        return connection;
    }

    // After a failed read: true when the tables are gone (their creation was
    // rolled back, or another store file is open), so the read finds nothing.
    bool tables_vanished(sqlite3* connection)
    {
        s_statements.drop();
        forget_tables();
        return !tables_exist(connection, Look::Listing);
    }

    // The text must outlive the statement's use (StatementUse clears the
    // bindings): it is not copied.
    void bind_text(sqlite3_stmt* statement, int index, std::optional<std::u16string> const& text)
    {
        if (!text)
            sqlite3_bind_null(statement, index);
        else if (text->empty())
            sqlite3_bind_zeroblob(statement, index, 0);
        else
            sqlite3_bind_blob(statement, index, text->data(),
                static_cast<int>(text->size() * sizeof(char16_t)), SQLITE_STATIC);
    }

    std::optional<std::u16string> column_text(sqlite3_stmt* statement, int index)
    {
        if (sqlite3_column_type(statement, index) == SQLITE_NULL)
            return std::nullopt;
        auto const* bytes = static_cast<char const*>(sqlite3_column_blob(statement, index));
        int size = sqlite3_column_bytes(statement, index);
        std::u16string text(static_cast<size_t>(size) / sizeof(char16_t), u'\0');
        if (size > 0)
            std::memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
        return text;
    }

    // The eight fields of a SYSTEMTIME in its order, each 16 bits, low byte
    // first.
    void bind_time(sqlite3_stmt* statement, int index, Kernel::CivilTime const& time)
    {
        int const values[8] = { time.year, time.month, time.day_of_week, time.day, time.hour, time.minute,
            time.second, time.millisecond };
        uint16_t fields[8];
        for (int i = 0; i < 8; ++i)
            fields[i] = static_cast<uint16_t>(values[i]);
        unsigned char bytes[16];
        for (int i = 0; i < 8; ++i) {
            bytes[i * 2] = static_cast<unsigned char>(fields[i] & 0xFF);
            bytes[i * 2 + 1] = static_cast<unsigned char>(fields[i] >> 8);
        }
        sqlite3_bind_blob(statement, index, bytes, sizeof bytes, SQLITE_TRANSIENT);
    }

    Kernel::CivilTime column_time(sqlite3_stmt* statement, int index)
    {
        // A damaged time reads as all zeros, as an unset SYSTEMTIME.
        Kernel::CivilTime time { 0, 0, 0, 0, 0, 0, 0, 0 };
        if (sqlite3_column_bytes(statement, index) != 16)
            return time;
        auto const* bytes = static_cast<unsigned char const*>(sqlite3_column_blob(statement, index));
        uint16_t fields[8];
        for (int i = 0; i < 8; ++i)
            fields[i] = static_cast<uint16_t>(bytes[i * 2] | (bytes[i * 2 + 1] << 8));
        time.year = fields[0];
        time.month = fields[1];
        time.day_of_week = fields[2];
        time.day = fields[3];
        time.hour = fields[4];
        time.minute = fields[5];
        time.second = fields[6];
        time.millisecond = fields[7];
        return time;
    }

    Notification row_of(sqlite3_stmt* statement)
    {
        Notification notification;
        notification.handle = static_cast<uint64_t>(sqlite3_column_int64(statement, 0));
        notification.trigger.type = static_cast<uint32_t>(sqlite3_column_int64(statement, 1));
        notification.trigger.event = static_cast<uint32_t>(sqlite3_column_int64(statement, 2));
        notification.trigger.application = column_text(statement, 3);
        notification.trigger.arguments = column_text(statement, 4);
        notification.trigger.start = column_time(statement, 5);
        notification.trigger.end = column_time(statement, 6);
        if (sqlite3_column_int(statement, 7)) {
            UserRecord user;
            user.action_flags = static_cast<uint32_t>(sqlite3_column_int64(statement, 8));
            user.title = column_text(statement, 9);
            user.text = column_text(statement, 10);
            user.sound = column_text(statement, 11);
            user.max_sound = static_cast<uint32_t>(sqlite3_column_int64(statement, 12));
            user.reserved = static_cast<uint32_t>(sqlite3_column_int64(statement, 13));
            notification.user = std::move(user);
        }
        int state = sqlite3_column_int(statement, 14);
        notification.state
            = state >= 0 && state <= 3 ? static_cast<PresentationState>(state) : PresentationState::Pending;
        if (sqlite3_column_type(statement, 15) != SQLITE_NULL)
            notification.snoozed_until = sqlite3_column_int64(statement, 15);
        return notification;
    }

    // The next handle to hand out, counted in memory and stored with the
    // commit (save_handle_counter), as the object store counts its
    // identifiers; read from the file again when the file changed otherwise.
    struct HandleCounter {
        Stamp stamp;
        bool known { false };
        uint64_t next { 1 };
    };
    HandleCounter s_counter;

    Result<uint64_t> allocate_handle(sqlite3* connection)
    {
        Stamp stamp = stamp_of(connection, Look::Listing, s_counter.stamp);
        if (!s_counter.known || !(s_counter.stamp == stamp)) {
            auto read = s_statements.get(connection,
                "SELECT max(coalesce((SELECT value FROM notify_meta WHERE name = 'next_handle'), 1),"
                "           coalesce((SELECT max(handle) + 1 FROM notifications), 1))");
            if (read.is_error())
                return Error { read.error() };
            StatementUse use { read.value() };
            int rc = sqlite3_step(read.value());
            if (rc != SQLITE_ROW)
                return error_from(connection, rc);
            s_counter.next = static_cast<uint64_t>(sqlite3_column_int64(read.value(), 0));
            s_counter.stamp = stamp;
            s_counter.known = true;
        }
        uint64_t next = std::max(s_counter.next, s_next_handle_floor);
        s_counter.next = next + 1;
        s_next_handle_floor = next + 1;
        s_unsaved_next_handle.store(next + 1);
        return next;
    }

    // Inside the object store's commit, with its lock held and without this
    // module's: the counter comes through the atomic, the statement is the
    // step's own.
    bool save_handle_counter(std::string* reason)
    {
        uint64_t next = s_unsaved_next_handle.exchange(0);
        if (next == 0)
            return true;
        sqlite3* connection = ObjectStore::connection();
        if (!connection) {
            *reason = "storing the notification handle counter: the store is not open";
            return false;
        }
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(connection,
            "INSERT INTO notify_meta(name, value) VALUES('next_handle', ?1)"
            " ON CONFLICT(name) DO UPDATE SET value = max(value, excluded.value)",
            -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, static_cast<int64_t>(next));
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE)
            return true;
        *reason = std::string("storing the notification handle counter: ") + sqlite3_errstr(rc);
        return false;
    }

    Result<bool> exists(sqlite3* connection, uint64_t handle)
    {
        auto statement = s_statements.get(connection, "SELECT 1 FROM notifications WHERE handle = ?1");
        if (statement.is_error())
            return Error { statement.error() };
        StatementUse use { statement.value() };
        sqlite3_bind_int64(statement.value(), 1, static_cast<int64_t>(handle));
        int rc = sqlite3_step(statement.value());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return error_from(connection, rc);
        return rc == SQLITE_ROW;
    }

}

char const* state_name(PresentationState state)
{
    switch (state) {
    case PresentationState::Pending:
        return "pending";
    case PresentationState::Shown:
        return "shown";
    case PresentationState::Snoozed:
        return "snoozed";
    case PresentationState::Dismissed:
        return "dismissed";
    }
    return "pending";
}

namespace {

    // The SQL reads; `connection` from begin_read (never null here).
    Result<std::vector<Notification>> query_all(sqlite3* connection)
    {
        using All = Result<std::vector<Notification>>;
        std::vector<Notification> result;
        auto statement = s_statements.get(connection, select_all_sql);
        if (statement.is_error())
            return tables_vanished(connection) ? All(std::move(result)) : All(Error { statement.error() });
        int rc;
        {
            StatementUse use { statement.value() };
            while ((rc = sqlite3_step(statement.value())) == SQLITE_ROW)
                result.push_back(row_of(statement.value()));
        }
        if (rc != SQLITE_DONE)
            return tables_vanished(connection) ? All(std::vector<Notification> {})
                                               : All(error_from(connection, rc));
        return result;
    }

    Result<std::optional<Notification>> query_one(sqlite3* connection, uint64_t handle)
    {
        using Found = Result<std::optional<Notification>>;
        auto statement = s_statements.get(connection, select_one_sql);
        if (statement.is_error())
            return tables_vanished(connection) ? Found(std::nullopt) : Found(Error { statement.error() });
        int rc;
        {
            StatementUse use { statement.value() };
            sqlite3_bind_int64(statement.value(), 1, static_cast<int64_t>(handle));
            rc = sqlite3_step(statement.value());
            if (rc == SQLITE_ROW)
                return std::optional<Notification> { row_of(statement.value()) };
        }
        if (rc == SQLITE_DONE)
            return std::optional<Notification> {};
        return tables_vanished(connection) ? Found(std::nullopt) : Found(error_from(connection, rc));
    }

    // Every notification of the device's own (writable) store, kept in memory
    // so the reminder search, which reads each notification in turn, does not
    // pay a query per notification. The rows change only through this file, so
    // a change here is applied to them; they are read again only when the stamp
    // says the file changed otherwise. Read-only connections (inspection beside
    // a running device) always query.
    struct Cache {
        Stamp stamp;
        bool loaded { false };
        NotificationRows rows;
    };
    Cache s_cache;

    bool cache_is_current(sqlite3* connection, Look look)
    {
        return s_cache.loaded && s_cache.stamp == stamp_of(connection, look, s_cache.stamp);
    }

    // The object store's close() must find no statement of ours left on its
    // connection, or the file would stay open underneath as a zombie. The cached
    // rows go too: the next connection may well get the old one's address.
    void drop_statements_before_close()
    {
        std::lock_guard lock(s_mutex);
        s_statements.drop();
        forget_tables();
        s_cache = {};
        s_counter = {};
        s_unsaved_next_handle.store(0);
        s_hooked_connection = nullptr;
    }

    // The cached rows, or nullptr when the connection must be queried.
    Result<Cache*> current_cache(sqlite3* connection, Look look)
    {
        if (sqlite3_db_readonly(connection, "main") != 0)
            return static_cast<Cache*>(nullptr);
        if (cache_is_current(connection, look))
            return &s_cache;
        Stamp stamp = stamp_of(connection, Look::Listing, s_cache.stamp);
        auto rows = query_all(connection);
        if (rows.is_error())
            return Error { rows.error() };
        s_cache.stamp = stamp;
        s_cache.rows.clear();
        for (auto& row : rows.value())
            s_cache.rows.put(std::move(row));
        s_cache.loaded = true;
        return &s_cache;
    }

    // After a write through `connection`: applies it to the cache when the cache
    // was current, else drops the cache.
    template<typename Change> void update_cache(sqlite3* connection, Change change)
    {
        if (cache_is_current(connection, Look::Lookup))
            change(s_cache.rows);
        else
            s_cache.loaded = false;
    }

}

Result<size_t> notification_handles(size_t capacity, std::function<void(size_t, uint64_t)> const& put)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_read(Look::Listing);
    if (connection.is_error())
        return Error { connection.error() };
    if (!connection.value())
        return size_t(0);
    auto cache = current_cache(connection.value(), Look::Listing);
    if (cache.is_error())
        return Error { cache.error() };
    // Nothing is copied into an array too small for all of them.
    auto give = [&](auto const& rows, auto handle_of_row) {
        if (rows.size() <= capacity) {
            size_t i = 0;
            for (auto const& row : rows)
                put(i++, handle_of_row(row));
        }
        return rows.size();
    };
    if (cache.value())
        return give(cache.value()->rows.rows(), [](auto const& entry) { return entry.first; });
    auto rows = query_all(connection.value());
    if (rows.is_error())
        return Error { rows.error() };
    return give(rows.value(), [](Notification const& row) { return row.handle; });
}

Result<std::optional<Notification>> find_notification(uint64_t handle)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_read(Look::Lookup);
    if (connection.is_error())
        return Error { connection.error() };
    if (!connection.value())
        return std::optional<Notification> {};
    auto cache = current_cache(connection.value(), Look::Lookup);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        auto* row = s_cache.rows.find(handle);
        if (!row)
            return std::optional<Notification> {};
        return std::optional<Notification> { *row };
    }
    return query_one(connection.value(), handle);
}

Result<bool> read_notification(uint64_t handle, std::function<void(Notification const&)> const& reader)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_read(Look::Lookup);
    if (connection.is_error())
        return Error { connection.error() };
    if (!connection.value())
        return false;
    auto cache = current_cache(connection.value(), Look::Lookup);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        auto* row = s_cache.rows.find(handle);
        if (!row)
            return false;
        reader(*row);
        return true;
    }
    auto found = query_one(connection.value(), handle);
    if (found.is_error())
        return Error { found.error() };
    if (!found.value())
        return false;
    reader(*found.value());
    return true;
}

Result<std::optional<uint64_t>> first_notification_with_key(std::u16string_view application,
    std::u16string_view arguments, std::function<bool(Notification const&)> const& accept)
{
    using Found = Result<std::optional<uint64_t>>;
    std::lock_guard lock(s_mutex);
    auto connection = begin_read(Look::Listing);
    if (connection.is_error())
        return Error { connection.error() };
    if (!connection.value())
        return std::optional<uint64_t> {};
    auto cache = current_cache(connection.value(), Look::Listing);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        for (uint64_t handle : s_cache.rows.with_key(application, arguments)) {
            if (accept(*s_cache.rows.find(handle)))
                return std::optional<uint64_t> { handle };
        }
        return std::optional<uint64_t> {};
    }
    auto rows = query_all(connection.value());
    if (rows.is_error())
        return Found(Error { rows.error() });
    for (auto const& row : rows.value()) {
        if (NotificationRows::has_key(row, application, arguments) && accept(row))
            return std::optional<uint64_t> { row.handle };
    }
    return std::optional<uint64_t> {};
}

Result<std::vector<Notification>> all_notifications()
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_read(Look::Listing);
    if (connection.is_error())
        return Error { connection.error() };
    if (!connection.value())
        return std::vector<Notification> {};
    return query_all(connection.value());
}

Result<uint64_t> store_notification(
    uint64_t handle, TriggerRecord const& trigger, std::optional<UserRecord> const& user)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_write();
    if (connection.is_error())
        return Error { connection.error() };
    sqlite3* db = connection.value();
    bool replacing = handle != 0;
    if (replacing) {
        auto found = exists(db, handle);
        if (found.is_error())
            return Error { found.error() };
        if (!found.value())
            return Error { ERROR_INVALID_HANDLE };
    } else {
        auto allocated = allocate_handle(db);
        if (allocated.is_error())
            return Error { allocated.error() };
        handle = allocated.value();
    }
    // A replacement keeps the handle and starts presentation afresh.
    auto statement = s_statements.get(db, replacing ? replace_sql : insert_sql);
    if (statement.is_error())
        return Error { statement.error() };
    sqlite3_stmt* s = statement.value();
    StatementUse use { s };
    sqlite3_bind_int64(s, 1, static_cast<int64_t>(handle));
    sqlite3_bind_int64(s, 2, trigger.type);
    sqlite3_bind_int64(s, 3, trigger.event);
    bind_text(s, 4, trigger.application);
    bind_text(s, 5, trigger.arguments);
    bind_time(s, 6, trigger.start);
    bind_time(s, 7, trigger.end);
    sqlite3_bind_int(s, 8, user ? 1 : 0);
    UserRecord const empty;
    UserRecord const& u = user ? *user : empty;
    sqlite3_bind_int64(s, 9, u.action_flags);
    bind_text(s, 10, u.title);
    bind_text(s, 11, u.text);
    bind_text(s, 12, u.sound);
    sqlite3_bind_int64(s, 13, u.max_sound);
    sqlite3_bind_int64(s, 14, u.reserved);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        return error_from(db, rc);
    Notification stored { handle, trigger, user, PresentationState::Pending, std::nullopt };
    update_cache(db, [&](NotificationRows& rows) { rows.put(std::move(stored)); });
    return handle;
}

Result<bool> remove_notification(uint64_t handle)
{
    std::lock_guard lock(s_mutex);
    auto readable = begin_read(Look::Listing);
    if (readable.is_error())
        return Error { readable.error() };
    if (!readable.value())
        return false;
    auto found = exists(readable.value(), handle);
    if (found.is_error())
        return tables_vanished(readable.value()) ? Result<bool>(false)
                                                 : Result<bool>(Error { found.error() });
    if (!found.value())
        return false;
    auto connection = begin_write();
    if (connection.is_error())
        return Error { connection.error() };
    auto statement = s_statements.get(connection.value(), "DELETE FROM notifications WHERE handle = ?1");
    if (statement.is_error())
        return Error { statement.error() };
    StatementUse use { statement.value() };
    sqlite3_bind_int64(statement.value(), 1, static_cast<int64_t>(handle));
    int rc = sqlite3_step(statement.value());
    if (rc != SQLITE_DONE)
        return error_from(connection.value(), rc);
    update_cache(connection.value(), [&](NotificationRows& rows) { rows.erase(handle); });
    return true;
}

Result<void> set_presentation_state(
    uint64_t handle, PresentationState state, std::optional<int64_t> snoozed_until)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_write();
    if (connection.is_error())
        return Error { connection.error() };
    auto statement = s_statements.get(
        connection.value(), "UPDATE notifications SET state = ?2, snoozed_until = ?3 WHERE handle = ?1");
    if (statement.is_error())
        return Error { statement.error() };
    StatementUse use { statement.value() };
    sqlite3_bind_int64(statement.value(), 1, static_cast<int64_t>(handle));
    sqlite3_bind_int(statement.value(), 2, static_cast<int>(state));
    if (state == PresentationState::Snoozed && snoozed_until)
        sqlite3_bind_int64(statement.value(), 3, *snoozed_until);
    else
        sqlite3_bind_null(statement.value(), 3);
    int rc = sqlite3_step(statement.value());
    if (rc != SQLITE_DONE)
        return error_from(connection.value(), rc);
    if (sqlite3_changes(connection.value()) == 0)
        return Error { ERROR_INVALID_HANDLE };
    update_cache(connection.value(), [&](NotificationRows& rows) {
        if (auto* row = rows.find(handle)) {
            row->state = state;
            row->snoozed_until = state == PresentationState::Snoozed ? snoozed_until : std::nullopt;
        }
    });
    return {};
}

Result<void> mark_application_handled(std::u16string_view application)
{
    std::lock_guard lock(s_mutex);
    auto connection = begin_write();
    if (connection.is_error())
        return Error { connection.error() };
    auto statement = s_statements.get(connection.value(),
        "UPDATE notifications SET state = 3, snoozed_until = NULL WHERE application = ?1 AND state IN (1, "
        "2)");
    if (statement.is_error())
        return Error { statement.error() };
    std::optional<std::u16string> const application_text { std::u16string(application) };
    StatementUse use { statement.value() };
    bind_text(statement.value(), 1, application_text);
    int rc = sqlite3_step(statement.value());
    if (rc != SQLITE_DONE)
        return error_from(connection.value(), rc);
    update_cache(connection.value(), [&](NotificationRows& rows) {
        std::vector<uint64_t> handled;
        for (auto const& [handle, row] : rows.rows()) {
            bool shown = row.state == PresentationState::Shown || row.state == PresentationState::Snoozed;
            if (shown && row.trigger.application == application)
                handled.push_back(handle);
        }
        for (uint64_t handle : handled) {
            auto* row = rows.find(handle);
            row->state = PresentationState::Dismissed;
            row->snoozed_until.reset();
        }
    });
    return {};
}

}
