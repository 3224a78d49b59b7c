// Statements for other modules' tables on the store's connection, handed out
// by use so that no module holds the connection or a statement of its own.
#include "PrivateTables.h"

#include "ObjectStore.h"

#include "ErrorCodes.h"
#include "StoreInstance.h"

#include <winerror.h>

#include <algorithm>
#include <vector>

namespace ObjectStore {

namespace {

    // A prepared statement is handed out under this opaque name only.
    sqlite3_stmt* native(PreparedStatement* statement)
    {
        return reinterpret_cast<sqlite3_stmt*>(statement);
    }

    // The store as the module's call found it, opening one only when none is.
    Result<Store*> private_tables_store()
    {
        // Skips current_store's look at the state folder, so a folder change doesn't swap the
        // store between a module's calls; current_opening is where the change shows.
        if (Store* store = store_if_open())
            return store;
        return current_store();
    }

    std::mutex s_transaction_listener_mutex;
    std::vector<void (*)(bool)> s_transaction_listeners;

}

// The store lock is held for as long as the query lives, keeping the store from being closed by
// another thread. After a failure the statement is null, so the error must be checked before
// binding or stepping.
PrivateQuery::PrivateQuery(char const* sql)
    : m_lock(lock_store())
{
    auto store = private_tables_store();
    if (store.is_error()) {
        m_error = ERROR_OPEN_FAILED;
        return;
    }
    int rc = SQLITE_OK;
    // Statements are cached by their SQL text, so two queries alive at once with the same text
    // share one cursor and one set of bindings.
    m_statement = reinterpret_cast<PreparedStatement*>(store.value()->private_statement(sql, &rc));
    if (!m_statement) {
        m_result = rc;
        m_error = error_code_for_sqlite_result(rc);
    }
}

PrivateQuery::~PrivateQuery()
{
    if (!m_statement)
        return;
    // The statement goes back to the cache instead of being finalized. The reset ends its read,
    // and clearing the bindings drops pointers to bytes that may not outlive the query.
    sqlite3_reset(native(m_statement));
    sqlite3_clear_bindings(native(m_statement));
}

std::string PrivateQuery::error_text() const
{
    return sqlite3_errstr(m_result);
}

void PrivateQuery::bind_int64(int index, int64_t value)
{
    sqlite3_bind_int64(native(m_statement), index, value);
}

namespace {

    void bind_blob_as(sqlite3_stmt* statement, int index, void const* bytes, size_t size, void (*keep)(void*))
    {
        // SQLite binds a blob without bytes as NULL.
        if (size == 0)
            sqlite3_bind_zeroblob(statement, index, 0);
        else
            sqlite3_bind_blob64(statement, index, bytes, size, keep);
    }

}

void PrivateQuery::bind_blob(int index, void const* bytes, size_t size)
{
    // SQLite keeps only the pointer, so the bytes must stay valid and unchanged until the query is
    // destroyed or the parameter is bound again.
    bind_blob_as(native(m_statement), index, bytes, size, SQLITE_STATIC);
}

void PrivateQuery::bind_blob_copy(int index, void const* bytes, size_t size)
{
    // SQLite copies the bytes during the call, so a temporary buffer will do.
    bind_blob_as(native(m_statement), index, bytes, size, SQLITE_TRANSIENT);
}

void PrivateQuery::bind_null(int index)
{
    sqlite3_bind_null(native(m_statement), index);
}

Step PrivateQuery::step()
{
    int rc = sqlite3_step(native(m_statement));
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    m_result = rc;
    m_error = error_code_for_sqlite_result(rc);
    return Step::Error;
}

int64_t PrivateQuery::column_int64(int index) const
{
    return sqlite3_column_int64(native(m_statement), index);
}

void const* PrivateQuery::column_blob(int index) const
{
    // The pointer holds until the next step or the end of the query. An empty blob also gives
    // null; column_is_null tells it from NULL.
    return sqlite3_column_blob(native(m_statement), index);
}

size_t PrivateQuery::column_bytes(int index) const
{
    return static_cast<size_t>(sqlite3_column_bytes(native(m_statement), index));
}

bool PrivateQuery::column_is_null(int index) const
{
    return sqlite3_column_type(native(m_statement), index) == SQLITE_NULL;
}

int64_t PrivateQuery::changes() const
{
    // Counts the rows of the last INSERT, UPDATE or DELETE finished on the whole connection, so
    // read it before anything else writes.
    return sqlite3_changes64(sqlite3_db_handle(native(m_statement)));
}

uint32_t run_private_script(char const* sql)
{
    auto lock = lock_store();
    auto store = private_tables_store();
    if (store.is_error())
        return ERROR_OPEN_FAILED;
    // Stops at the first statement that fails; outside a transaction, the ones before it stay in
    // effect.
    int rc = sqlite3_exec(store.value()->connection(), sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : error_code_for_sqlite_result(rc);
}

void forget_private_statements()
{
    auto lock = lock_store();
    auto store = private_tables_store();
    // Finalizes the cached statements, so no PrivateQuery may be alive: its destructor would reset
    // a freed one.
    if (!store.is_error())
        store.value()->drop_private_statements();
}

uint64_t current_opening()
{
    auto lock = lock_store();
    auto store = current_store();
    // Epochs start at 1, which leaves 0 to mean that no store could be opened.
    return store.is_error() ? 0 : store.value()->epoch();
}

bool is_read_only()
{
    auto lock = lock_store();
    auto store = private_tables_store();
    // A store that can't be opened counts as read-only.
    return store.is_error() || sqlite3_db_readonly(store.value()->connection(), "main") != 0;
}

bool in_transaction()
{
    auto lock = lock_store();
    auto store = private_tables_store();
    // SQLite turns autocommit off between BEGIN and the end of the transaction.
    return !store.is_error() && sqlite3_get_autocommit(store.value()->connection()) == 0;
}

void add_transaction_listener(void (*listener)(bool))
{
    std::lock_guard guard(s_transaction_listener_mutex);
    if (std::find(s_transaction_listeners.begin(), s_transaction_listeners.end(), listener)
        == s_transaction_listeners.end())
        s_transaction_listeners.push_back(listener);
}

void tell_transaction_listeners(bool committed)
{
    std::lock_guard guard(s_transaction_listener_mutex);
    // Listeners run with the mutex held, so one that registers another would deadlock. The store
    // calls this from SQLite's commit and rollback hooks, where a listener must not use the
    // connection.
    for (auto* listener : s_transaction_listeners)
        listener(committed);
}

}
