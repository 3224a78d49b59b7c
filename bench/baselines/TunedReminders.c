/* Tuned raw SQLite on the due rows and their keyed reminders. */
#include "TunedReminders.h"
#include "TunedExec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Keeps dues and their reminders in two SQLite tables and times nothing itself. Creation builds
   the tables and prepares every statement once; the insert, delete and update calls then bind and
   step those statements inside one transaction each. A reminder is found by the application path
   together with the due's oid as text, so both must be encoded alike when it is added and removed.
   One store serves one thread at a time, as its connection is opened without a mutex and its
   statements are shared. */
struct TunedReminders {
    sqlite3* db;
    /* Borrowed, not copied: the caller's text must outlive the store, because each reminder
       statement binds this pointer. */
    const uint16_t* application;
    int application_bytes;
    sqlite3_stmt* insert_due;
    sqlite3_stmt* insert_reminder;
    sqlite3_stmt* series_members;
    sqlite3_stmt* delete_due;
    sqlite3_stmt* delete_reminder;
    sqlite3_stmt* update_paid;
    sqlite3_stmt* scan;
};

static int prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement)
{
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, NULL) == SQLITE_OK;
}

/* Starts from nothing: the old database goes together with its write-ahead log, which must not be
   left beside a new file of the same name. */
TunedReminders* tuned_reminders_create(const char* path, const uint16_t* application)
{
    char wal[4096];
    snprintf(wal, sizeof wal, "%s-wal", path);
    unlink(path);
    unlink(wal);
    /* Zeroed memory leaves unprepared statements NULL, so a creation that fails halfway can go
       through the ordinary close. */
    TunedReminders* store = calloc(1, sizeof *store);
    store->application = application;
    store->application_bytes = tuned_units(application) * 2;
    /* The chain stops at the first failure. The encoding has to be set before the first table
       exists, and the tables must exist before statements naming them can be prepared. With dues
       keyed by (due_date, oid) and no rowid, the table itself lies in the order the scan asks for,
       so no sort is needed. The negative cache size counts KiB: 262144 of them are 256 MiB. */
    if (sqlite3_open_v2(
            path, &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL)
            != SQLITE_OK
        || !tuned_exec(store->db, "tuned reminders",
            "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;"
            "CREATE TABLE dues(due_date INTEGER NOT NULL, oid INTEGER NOT NULL, title TEXT, remind INTEGER,"
            " amount REAL, pay_to TEXT, account_no TEXT, paid INTEGER, notes TEXT, series_id INTEGER,"
            " PRIMARY KEY(due_date, oid)) WITHOUT ROWID;"
            "CREATE INDEX dues_by_series ON dues(series_id);"
            "CREATE TABLE reminders(handle INTEGER PRIMARY KEY, application BLOB, arguments BLOB,"
            " start_time INTEGER, end_time INTEGER, title BLOB, text BLOB);"
            "CREATE INDEX reminders_by_key ON reminders(application, arguments);")
        || !prepare(
            store->db, "INSERT INTO dues VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", &store->insert_due)
        || !prepare(store->db,
            "INSERT INTO reminders(application, arguments, start_time, end_time, title, text)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
            &store->insert_reminder)
        || !prepare(store->db, "SELECT due_date, oid FROM dues WHERE series_id = ?1", &store->series_members)
        || !prepare(store->db, "DELETE FROM dues WHERE due_date = ?1 AND oid = ?2", &store->delete_due)
        || !prepare(store->db, "DELETE FROM reminders WHERE application = ?1 AND arguments = ?2",
            &store->delete_reminder)
        || !prepare(
            store->db, "UPDATE dues SET paid = ?3 WHERE due_date = ?1 AND oid = ?2", &store->update_paid)
        || !prepare(store->db,
            "SELECT oid, title, due_date, remind, amount, pay_to, account_no, paid, notes, series_id FROM "
            "dues"
            " ORDER BY due_date, oid",
            &store->scan)) {
        tuned_reminders_close(store);
        return NULL;
    }
    return store;
}

/* The result is taken before the reset, which readies the statement for its next use but keeps its
   bindings. */
static int step_done(sqlite3_stmt* statement)
{
    int done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

/* The arguments of a due's reminder: its oid in decimal, as UTF-16. */
static int oid_text(uint32_t oid, uint16_t* text)
{
    char digits[16];
    /* No terminator is copied: oid 305 gives three units, bound as six bytes. The largest oid has
       ten digits, so sixteen units are enough. */
    int length = snprintf(digits, sizeof digits, "%u", oid);
    for (int i = 0; i < length; ++i)
        text[i] = (uint16_t)digits[i];
    return length;
}

/* SQLITE_STATIC makes SQLite keep the pointer rather than a copy, so the text must stay alive
   until the statement has been stepped. Callers with a local buffer step before they return and
   bind afresh next time. */
static void bind_blob(sqlite3_stmt* statement, int index, const uint16_t* text, int length)
{
    sqlite3_bind_blob(statement, index, text, length * 2, SQLITE_STATIC);
}

static int add_reminder(TunedReminders* store, const TunedDue* due)
{
    uint16_t arguments[16];
    int length = oid_text(due->oid, arguments);
    sqlite3_stmt* insert = store->insert_reminder;
    sqlite3_bind_blob(insert, 1, store->application, store->application_bytes, SQLITE_STATIC);
    bind_blob(insert, 2, arguments, length);
    sqlite3_bind_int64(insert, 3, due->due_date);
    sqlite3_bind_int64(insert, 4, due->due_date);
    bind_blob(insert, 5, due->title, tuned_units(due->title));
    bind_blob(insert, 6, due->title, tuned_units(due->title));
    return step_done(insert);
}

/* A delete that matches no row still ends in SQLITE_DONE, so a due without a reminder counts as
   success. */
static int remove_reminder(TunedReminders* store, uint32_t oid)
{
    uint16_t arguments[16];
    int length = oid_text(oid, arguments);
    sqlite3_bind_blob(store->delete_reminder, 1, store->application, store->application_bytes, SQLITE_STATIC);
    bind_blob(store->delete_reminder, 2, arguments, length);
    return step_done(store->delete_reminder);
}

static void bind_text(sqlite3_stmt* statement, int index, const uint16_t* text)
{
    /* The length is in bytes, hence the doubling; a NULL text is stored as SQL NULL. */
    sqlite3_bind_text16(statement, index, text, tuned_units(text) * 2, SQLITE_STATIC);
}

int tuned_reminders_insert(TunedReminders* store, const TunedDue* dues, size_t count)
{
    int ok = tuned_exec(store->db, "tuned reminders", "BEGIN");
    sqlite3_stmt* insert = store->insert_due;
    for (size_t i = 0; ok && i < count; ++i) {
        const TunedDue* due = &dues[i];
        sqlite3_bind_int64(insert, 1, due->due_date);
        sqlite3_bind_int64(insert, 2, due->oid);
        bind_text(insert, 3, due->title);
        sqlite3_bind_int(insert, 4, due->remind);
        sqlite3_bind_double(insert, 5, due->amount);
        bind_text(insert, 6, due->pay_to);
        bind_text(insert, 7, due->account_no);
        sqlite3_bind_int(insert, 8, due->paid);
        bind_text(insert, 9, due->notes);
        sqlite3_bind_int64(insert, 10, due->series_id);
        ok = step_done(insert);
        /* Only unpaid dues get a reminder, the same state that tuned_reminders_set_paid keeps up
           later. */
        if (ok && due->remind && !due->paid)
            ok = add_reminder(store, due);
    }
    /* The final test keeps a successful ROLLBACK from being reported as a successful insert. */
    return tuned_exec(store->db, "tuned reminders", ok ? "COMMIT" : "ROLLBACK") && ok;
}

size_t tuned_reminders_delete_series(TunedReminders* store, uint32_t series_id)
{
    if (!tuned_exec(store->db, "tuned reminders", "BEGIN"))
        return 0;
    size_t deleted = 0;
    sqlite3_stmt* members = store->series_members;
    sqlite3_bind_int64(members, 1, series_id);
    while (sqlite3_step(members) == SQLITE_ROW) {
        /* The key is copied out first, because the delete below removes the row it is read from. */
        int64_t due_date = sqlite3_column_int64(members, 0);
        uint32_t oid = (uint32_t)sqlite3_column_int64(members, 1);
        sqlite3_bind_int64(store->delete_due, 1, due_date);
        sqlite3_bind_int64(store->delete_due, 2, oid);
        if (step_done(store->delete_due) && remove_reminder(store, oid))
            ++deleted;
    }
    sqlite3_reset(members);
    /* A failed commit reports 0, whatever the loop counted. */
    return tuned_exec(store->db, "tuned reminders", "COMMIT") ? deleted : 0;
}

/* The due is found by its date and oid, so both must be as inserted. Calls for a due with a
   reminder should alternate between paid and unpaid: the reminder index is not unique, and marking
   it unpaid twice would add a second reminder. */
int tuned_reminders_set_paid(TunedReminders* store, const TunedDue* due, int paid)
{
    if (!tuned_exec(store->db, "tuned reminders", "BEGIN"))
        return 0;
    sqlite3_bind_int64(store->update_paid, 1, due->due_date);
    sqlite3_bind_int64(store->update_paid, 2, due->oid);
    sqlite3_bind_int(store->update_paid, 3, paid);
    int ok = step_done(store->update_paid);
    /* Paying removes the reminder, if there is one. Unpaying adds it back only when the due asks
       for one; otherwise there is nothing to do and the result is 1. */
    if (ok)
        ok = paid ? remove_reminder(store, due->oid) : !due->remind || add_reminder(store, due);
    return tuned_exec(store->db, "tuned reminders", ok ? "COMMIT" : "ROLLBACK") && ok;
}

size_t tuned_reminders_scan(TunedReminders* store, void (*visit)(const TunedRow*, void*), void* context)
{
    /* This view on the stack only lends the connection and the scan statement;
       tuned_reminders_close still releases both. */
    TunedStore dues = { store->db, store->scan };
    return tuned_ordered_scan(&dues, visit, context);
}

void tuned_reminders_close(TunedReminders* store)
{
    if (!store)
        return;
    sqlite3_stmt* statements[] = { store->insert_due, store->insert_reminder, store->series_members,
        store->delete_due, store->delete_reminder, store->update_paid, store->scan };
    /* Statements go before the connection, since sqlite3_close refuses to close while any is left.
       NULL entries are harmless to finalize. */
    for (size_t i = 0; i < sizeof statements / sizeof statements[0]; ++i)
        sqlite3_finalize(statements[i]);
    sqlite3_close(store->db);
    free(store);
}
