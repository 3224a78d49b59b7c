// The notification store in the object store's file, through the statements
// the store hands out for its private tables. The
// schema is private to this file; rows hold every string as the UTF-16
// bytes given (NULL for a string not given).
#include "NotificationStore.h"
#include "NotificationRows.h"

#include <objectstore/ObjectStore.h>
#include <objectstore/PrivateTables.h>

#include <winerror.h>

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

    using ObjectStore::PrivateQuery;
    using ObjectStore::Step;

    std::mutex s_mutex;
    // Never hand out a handle twice in this process, even one of a registration
    // that was rolled back.
    uint64_t s_next_handle_floor = 1;

    void transaction_ended(bool committed);
    bool save_handle_counter(std::string* reason);

    // Which opening of the store file is current.
    Result<uint64_t> open_store()
    {
        static std::once_flag listening;
        std::call_once(listening, [] {
            ObjectStore::add_transaction_listener(transaction_ended);
            ObjectStore::add_commit_step(save_handle_counter);
        });
        uint64_t opening = ObjectStore::current_opening();
        if (opening == 0)
            return Error { ERROR_OPEN_FAILED };
        return opening;
    }

    // What this module remembers of the file (the tables, the cached rows) stays
    // true until one of two things happens: a rollback of the pending
    // transaction (the store tells of each end of a transaction), or a commit
    // by another connection (PRAGMA data_version, which ignores this
    // connection's own commits), or another opening of the file. The device's
    // own commits keep it.
    struct Stamp {
        uint64_t opening { 0 };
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

    void transaction_ended(bool committed)
    {
        s_transaction_ends.fetch_add(1);
        if (committed)
            return;
        s_rollbacks.fetch_add(1);
        // What the counter handed out in the transaction is gone with it (the
        // process still never hands those handles out again).
        s_unsaved_next_handle.store(0);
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

    uint64_t s_seen_opening = 0;

    Stamp stamp_of(uint64_t opening, Look look, Stamp const& known)
    {
        // The store may have opened the file again since.
        if (opening != s_seen_opening) {
            s_seen_opening = opening;
            s_version_in_transaction = {};
        }
        Stamp stamp { opening, s_rollbacks.load(), known.data_version };
        if (look == Look::Lookup && known.opening == opening)
            return stamp;
        bool in_transaction = ObjectStore::in_transaction();
        uint64_t transaction = s_transaction_ends.load() + 1;
        if (in_transaction && s_version_in_transaction.transaction == transaction) {
            stamp.data_version = s_version_in_transaction.version;
            return stamp;
        }
        PrivateQuery query("PRAGMA data_version");
        if (!query.ready()) {
            stamp.data_version = -1;
            return stamp;
        }
        stamp.data_version = query.step() == Step::Row ? query.column_int64(0) : -1;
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

    bool query_tables_exist()
    {
        PrivateQuery query("SELECT 1 FROM sqlite_master WHERE type='table' AND name='notifications'");
        return query.ready() && query.step() == Step::Row;
    }

    bool tables_exist(uint64_t opening, Look look)
    {
        Stamp stamp = stamp_of(opening, look, s_tables.stamp);
        if (s_tables.tables == Tables::Unknown || !(s_tables.stamp == stamp)) {
            s_tables.tables = query_tables_exist() ? Tables::Present : Tables::Absent;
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
    Result<uint64_t> begin_write()
    {
        std::string reason;
        if (!ObjectStore::begin_change(&reason))
            return Error { ERROR_ACCESS_DENIED };
        auto opening = open_store();
        if (opening.is_error())
            return Error { opening.error() };
        if (!tables_exist(opening.value(), Look::Lookup)) {
            ObjectStore::forget_private_statements();
            forget_tables();
            if (uint32_t error = ObjectStore::run_private_script(schema_sql))
                return Error { error };
        }
        return opening;
    }

    // For reads: the store's opening, or 0 when there are no tables yet.
    Result<uint64_t> begin_read(Look look)
    {
        auto opening = open_store();
        if (opening.is_error())
            return Error { opening.error() };
        if (!tables_exist(opening.value(), look))
            return uint64_t(0);
        return opening;
    }

    // After a failed read: true when the tables are gone (their creation was
    // rolled back, or another store file is open), so the read finds nothing.
    bool tables_vanished(uint64_t opening)
    {
        ObjectStore::forget_private_statements();
        forget_tables();
        return !tables_exist(opening, Look::Listing);
    }

    // The text must outlive the query: it is not copied.
    void bind_text(PrivateQuery& query, int index, std::optional<std::u16string> const& text)
    {
        if (!text)
            query.bind_null(index);
        else
            query.bind_blob(index, text->data(), text->size() * sizeof(char16_t));
    }

    std::optional<std::u16string> column_text(PrivateQuery const& query, int index)
    {
        if (query.column_is_null(index))
            return std::nullopt;
        auto const* bytes = static_cast<char const*>(query.column_blob(index));
        size_t size = query.column_bytes(index);
        std::u16string text(size / sizeof(char16_t), u'\0');
        if (size > 0)
            std::memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
        return text;
    }

    // The eight fields of a SYSTEMTIME in its order, each 16 bits, low byte
    // first.
    void bind_time(PrivateQuery& query, int index, Kernel::CivilTime const& time)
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
        query.bind_blob_copy(index, bytes, sizeof bytes);
    }

    Kernel::CivilTime column_time(PrivateQuery const& query, int index)
    {
        // A damaged time reads as all zeros, as an unset SYSTEMTIME.
        Kernel::CivilTime time { 0, 0, 0, 0, 0, 0, 0, 0 };
        if (query.column_bytes(index) != 16)
            return time;
        auto const* bytes = static_cast<unsigned char const*>(query.column_blob(index));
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

    Notification row_of(PrivateQuery const& query)
    {
        Notification notification;
        notification.handle = static_cast<uint64_t>(query.column_int64(0));
        notification.trigger.type = static_cast<uint32_t>(query.column_int64(1));
        notification.trigger.event = static_cast<uint32_t>(query.column_int64(2));
        notification.trigger.application = column_text(query, 3);
        notification.trigger.arguments = column_text(query, 4);
        notification.trigger.start = column_time(query, 5);
        notification.trigger.end = column_time(query, 6);
        if (static_cast<int>(query.column_int64(7))) {
            UserRecord user;
            user.action_flags = static_cast<uint32_t>(query.column_int64(8));
            user.title = column_text(query, 9);
            user.text = column_text(query, 10);
            user.sound = column_text(query, 11);
            user.max_sound = static_cast<uint32_t>(query.column_int64(12));
            user.reserved = static_cast<uint32_t>(query.column_int64(13));
            notification.user = std::move(user);
        }
        int state = static_cast<int>(query.column_int64(14));
        notification.state
            = state >= 0 && state <= 3 ? static_cast<PresentationState>(state) : PresentationState::Pending;
        if (!query.column_is_null(15))
            notification.snoozed_until = query.column_int64(15);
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

    Result<uint64_t> allocate_handle(uint64_t opening)
    {
        Stamp stamp = stamp_of(opening, Look::Listing, s_counter.stamp);
        if (!s_counter.known || !(s_counter.stamp == stamp)) {
            PrivateQuery read(
                "SELECT max(coalesce((SELECT value FROM notify_meta WHERE name = 'next_handle'), 1),"
                "           coalesce((SELECT max(handle) + 1 FROM notifications), 1))");
            if (!read.ready())
                return Error { read.error_code() };
            if (read.step() != Step::Row)
                return Error { read.error_code() };
            s_counter.next = static_cast<uint64_t>(read.column_int64(0));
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
    // module's: the counter comes through the atomic.
    bool save_handle_counter(std::string* reason)
    {
        uint64_t next = s_unsaved_next_handle.exchange(0);
        if (next == 0)
            return true;
        PrivateQuery store("INSERT INTO notify_meta(name, value) VALUES('next_handle', ?1)"
                           " ON CONFLICT(name) DO UPDATE SET value = max(value, excluded.value)");
        if (store.ready()) {
            store.bind_int64(1, static_cast<int64_t>(next));
            if (store.step() == Step::Done)
                return true;
        }
        *reason = "storing the notification handle counter: " + store.error_text();
        return false;
    }

    Result<bool> exists(uint64_t handle)
    {
        PrivateQuery query("SELECT 1 FROM notifications WHERE handle = ?1");
        if (!query.ready())
            return Error { query.error_code() };
        query.bind_int64(1, static_cast<int64_t>(handle));
        Step step = query.step();
        if (step == Step::Error)
            return Error { query.error_code() };
        return step == Step::Row;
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

    // The SQL reads; `opening` from begin_read (never 0 here).
    Result<std::vector<Notification>> query_all(uint64_t opening)
    {
        using All = Result<std::vector<Notification>>;
        std::vector<Notification> result;
        uint32_t error;
        {
            PrivateQuery query(select_all_sql);
            if (!query.ready()) {
                error = query.error_code();
            } else {
                Step step;
                while ((step = query.step()) == Step::Row)
                    result.push_back(row_of(query));
                if (step == Step::Done)
                    return result;
                error = query.error_code();
            }
        }
        return tables_vanished(opening) ? All(std::vector<Notification> {}) : All(Error { error });
    }

    Result<std::optional<Notification>> query_one(uint64_t opening, uint64_t handle)
    {
        using Found = Result<std::optional<Notification>>;
        uint32_t error;
        {
            PrivateQuery query(select_one_sql);
            if (!query.ready()) {
                error = query.error_code();
            } else {
                query.bind_int64(1, static_cast<int64_t>(handle));
                Step step = query.step();
                if (step == Step::Row)
                    return std::optional<Notification> { row_of(query) };
                if (step == Step::Done)
                    return std::optional<Notification> {};
                error = query.error_code();
            }
        }
        return tables_vanished(opening) ? Found(std::nullopt) : Found(Error { error });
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

    bool cache_is_current(uint64_t opening, Look look)
    {
        return s_cache.loaded && s_cache.stamp == stamp_of(opening, look, s_cache.stamp);
    }

    // The cached rows, or nullptr when the file must be queried.
    Result<Cache*> current_cache(uint64_t opening, Look look)
    {
        if (ObjectStore::is_read_only())
            return static_cast<Cache*>(nullptr);
        if (cache_is_current(opening, look))
            return &s_cache;
        Stamp stamp = stamp_of(opening, Look::Listing, s_cache.stamp);
        auto rows = query_all(opening);
        if (rows.is_error())
            return Error { rows.error() };
        s_cache.stamp = stamp;
        s_cache.rows.clear();
        for (auto& row : rows.value())
            s_cache.rows.put(std::move(row));
        s_cache.loaded = true;
        return &s_cache;
    }

    // After a write: applies it to the cache when the cache was current, else
    // drops the cache.
    template<typename Change> void update_cache(uint64_t opening, Change change)
    {
        if (cache_is_current(opening, Look::Lookup))
            change(s_cache.rows);
        else
            s_cache.loaded = false;
    }

}

Result<size_t> notification_handles(size_t capacity, std::function<void(size_t, uint64_t)> const& put)
{
    std::lock_guard lock(s_mutex);
    auto opening = begin_read(Look::Listing);
    if (opening.is_error())
        return Error { opening.error() };
    if (!opening.value())
        return size_t(0);
    auto cache = current_cache(opening.value(), Look::Listing);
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
    auto rows = query_all(opening.value());
    if (rows.is_error())
        return Error { rows.error() };
    return give(rows.value(), [](Notification const& row) { return row.handle; });
}

Result<std::optional<Notification>> find_notification(uint64_t handle)
{
    std::lock_guard lock(s_mutex);
    auto opening = begin_read(Look::Lookup);
    if (opening.is_error())
        return Error { opening.error() };
    if (!opening.value())
        return std::optional<Notification> {};
    auto cache = current_cache(opening.value(), Look::Lookup);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        auto* row = s_cache.rows.find(handle);
        if (!row)
            return std::optional<Notification> {};
        return std::optional<Notification> { *row };
    }
    return query_one(opening.value(), handle);
}

Result<bool> read_notification(uint64_t handle, std::function<void(Notification const&)> const& reader)
{
    std::lock_guard lock(s_mutex);
    auto opening = begin_read(Look::Lookup);
    if (opening.is_error())
        return Error { opening.error() };
    if (!opening.value())
        return false;
    auto cache = current_cache(opening.value(), Look::Lookup);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        auto* row = s_cache.rows.find(handle);
        if (!row)
            return false;
        reader(*row);
        return true;
    }
    auto found = query_one(opening.value(), handle);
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
    auto opening = begin_read(Look::Listing);
    if (opening.is_error())
        return Error { opening.error() };
    if (!opening.value())
        return std::optional<uint64_t> {};
    auto cache = current_cache(opening.value(), Look::Listing);
    if (cache.is_error())
        return Error { cache.error() };
    if (cache.value()) {
        for (uint64_t handle : s_cache.rows.with_key(application, arguments)) {
            if (accept(*s_cache.rows.find(handle)))
                return std::optional<uint64_t> { handle };
        }
        return std::optional<uint64_t> {};
    }
    auto rows = query_all(opening.value());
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
    auto opening = begin_read(Look::Listing);
    if (opening.is_error())
        return Error { opening.error() };
    if (!opening.value())
        return std::vector<Notification> {};
    return query_all(opening.value());
}

Result<uint64_t> store_notification(
    uint64_t handle, TriggerRecord const& trigger, std::optional<UserRecord> const& user)
{
    std::lock_guard lock(s_mutex);
    auto opening = begin_write();
    if (opening.is_error())
        return Error { opening.error() };
    bool replacing = handle != 0;
    if (replacing) {
        auto found = exists(handle);
        if (found.is_error())
            return Error { found.error() };
        if (!found.value())
            return Error { ERROR_INVALID_HANDLE };
    } else {
        auto allocated = allocate_handle(opening.value());
        if (allocated.is_error())
            return Error { allocated.error() };
        handle = allocated.value();
    }
    // A replacement keeps the handle and starts presentation afresh.
    {
        PrivateQuery s(replacing ? replace_sql : insert_sql);
        if (!s.ready())
            return Error { s.error_code() };
        s.bind_int64(1, static_cast<int64_t>(handle));
        s.bind_int64(2, trigger.type);
        s.bind_int64(3, trigger.event);
        bind_text(s, 4, trigger.application);
        bind_text(s, 5, trigger.arguments);
        bind_time(s, 6, trigger.start);
        bind_time(s, 7, trigger.end);
        s.bind_int64(8, user ? 1 : 0);
        UserRecord const empty;
        UserRecord const& u = user ? *user : empty;
        s.bind_int64(9, u.action_flags);
        bind_text(s, 10, u.title);
        bind_text(s, 11, u.text);
        bind_text(s, 12, u.sound);
        s.bind_int64(13, u.max_sound);
        s.bind_int64(14, u.reserved);
        if (s.step() != Step::Done)
            return Error { s.error_code() };
    }
    Notification stored { handle, trigger, user, PresentationState::Pending, std::nullopt };
    update_cache(opening.value(), [&](NotificationRows& rows) { rows.put(std::move(stored)); });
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
    auto found = exists(handle);
    if (found.is_error())
        return tables_vanished(readable.value()) ? Result<bool>(false)
                                                 : Result<bool>(Error { found.error() });
    if (!found.value())
        return false;
    auto opening = begin_write();
    if (opening.is_error())
        return Error { opening.error() };
    {
        PrivateQuery query("DELETE FROM notifications WHERE handle = ?1");
        if (!query.ready())
            return Error { query.error_code() };
        query.bind_int64(1, static_cast<int64_t>(handle));
        if (query.step() != Step::Done)
            return Error { query.error_code() };
    }
    update_cache(opening.value(), [&](NotificationRows& rows) { rows.erase(handle); });
    return true;
}

Result<void> set_presentation_state(
    uint64_t handle, PresentationState state, std::optional<int64_t> snoozed_until)
{
    std::lock_guard lock(s_mutex);
    auto opening = begin_write();
    if (opening.is_error())
        return Error { opening.error() };
    {
        PrivateQuery query("UPDATE notifications SET state = ?2, snoozed_until = ?3 WHERE handle = ?1");
        if (!query.ready())
            return Error { query.error_code() };
        query.bind_int64(1, static_cast<int64_t>(handle));
        query.bind_int64(2, static_cast<int>(state));
        if (state == PresentationState::Snoozed && snoozed_until)
            query.bind_int64(3, *snoozed_until);
        else
            query.bind_null(3);
        if (query.step() != Step::Done)
            return Error { query.error_code() };
        if (query.changes() == 0)
            return Error { ERROR_INVALID_HANDLE };
    }
    update_cache(opening.value(), [&](NotificationRows& rows) {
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
    auto opening = begin_write();
    if (opening.is_error())
        return Error { opening.error() };
    std::optional<std::u16string> const application_text { std::u16string(application) };
    {
        PrivateQuery query("UPDATE notifications SET state = 3, snoozed_until = NULL WHERE application = ?1 "
                           "AND state IN (1, 2)");
        if (!query.ready())
            return Error { query.error_code() };
        bind_text(query, 1, application_text);
        if (query.step() != Step::Done)
            return Error { query.error_code() };
    }
    update_cache(opening.value(), [&](NotificationRows& rows) {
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
