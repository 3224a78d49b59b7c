// Tables of other modules in the store's file (the notification store's),
// written inside the store's pending change and read through statements the
// store prepares once per SQL text and per opening of the file. The store
// resets them at each commit and rollback and finalizes them as it closes, so
// a module keeps no statement of its own and never sees the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ObjectStore {

struct PreparedStatement;

enum class Step {
    Row,
    Done,
    Error,
};

// One use of a statement: it holds the store's lock, so the store cannot
// close or commit underneath it, and leaves the statement reset and unbound.
// Indexes are SQLite's: parameters from 1, columns from 0.
class PrivateQuery {
public:
    // `sql` must have static storage: statements are found by its address,
    // which keeps the lookup cheap on a search's hot path.
    explicit PrivateQuery(char const* sql);
    ~PrivateQuery();
    PrivateQuery(PrivateQuery const&) = delete;
    PrivateQuery& operator=(PrivateQuery const&) = delete;

    // False when the store cannot be opened or the SQL not prepared (a table
    // it names is missing); error_code() then says why.
    bool ready() const { return m_statement != nullptr; }
    // The GetLastError code of the last failure, as the database calls give.
    uint32_t error_code() const { return m_error; }
    // SQLite's text for the last failure, for a reason given to a person.
    std::string error_text() const;

    void bind_int64(int index, int64_t value);
    // The bytes are not copied: they must stay until the query ends. An empty
    // blob stays a blob, not NULL.
    void bind_blob(int index, void const* bytes, size_t size);
    // The same with a copy of the bytes, for bytes that go sooner.
    void bind_blob_copy(int index, void const* bytes, size_t size);
    void bind_null(int index);

    Step step();
    int64_t column_int64(int index) const;
    void const* column_blob(int index) const;
    size_t column_bytes(int index) const;
    bool column_is_null(int index) const;
    // The rows the last finished write changed.
    int64_t changes() const;

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    PreparedStatement* m_statement { nullptr };
    uint32_t m_error { 0 };
    int m_result { 0 };
};

// Runs SQL text of several statements (a schema) inside the pending change:
// 0, or the GetLastError code of the failure.
uint32_t run_private_script(char const* sql);
// Finalizes the prepared statements, after their tables were created or
// vanished, so they are prepared again against the schema as it is.
void forget_private_statements();
// Which opening of a store file is current (0 when none can be opened):
// what a module remembers of its tables holds only for the same opening.
uint64_t current_opening();
// Whether the open store cannot be written (opened read-only, or a file the
// process may not write).
bool is_read_only();
// Whether a transaction is running on the store's connection.
bool in_transaction();
// Called at each end of a transaction on the store's connection, with
// whether it committed (just before it does) or rolled back; with the
// store's lock held, so a listener takes no lock another thread may hold
// while calling into the store.
void add_transaction_listener(void (*listener)(bool committed));

}
