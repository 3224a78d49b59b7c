// A walk of one database's records in one of its orders, read straight from
// the file's index: what a walk from the beginning uses while the store's
// records are not yet in memory, so that the first walk after a start costs
// about what SQLite's own walk costs and loading them waits until something
// needs them.
#pragma once

#include "Store.h"

#include <memory>
#include <span>
#include <string_view>

namespace ObjectStore {

class StreamedWalk {
public:
    // A walk of `database` in sort order `slot` (-1: CEOID order), before
    // its first record. The store must outlive it or be closed first.
    static Result<std::unique_ptr<StreamedWalk>> begin(Store&, uint32_t database, int slot);
    ~StreamedWalk();
    StreamedWalk(StreamedWalk const&) = delete;
    StreamedWalk& operator=(StreamedWalk const&) = delete;

    // Moves to the next record; false at the end, after which the walk
    // holds nothing of the file.
    Result<bool> step();
    // Whether the walk can go on from where its last step left it: nothing
    // has changed in the store since (a change, a rollback, SQL beside the
    // store), and the store did not reset the statement. A walk that cannot
    // is left to the records in memory, found again by key.
    bool can_go_on() const;

    // The record the last step reached; valid until the next step.
    uint32_t oid() const { return m_oid; }
    std::string_view key() const { return m_key; }
    std::span<std::byte const> properties() const { return m_properties; }

private:
    StreamedWalk(Store&, sqlite3_stmt*);

    Store* m_store;
    sqlite3_stmt* m_statement;
    uint64_t m_generation;
    uint64_t m_epoch;
    // The columns of the row, taken once a step: each of SQLite's column
    // calls takes the connection's lock.
    uint32_t m_oid { 0 };
    std::string_view m_key;
    std::span<std::byte const> m_properties;
};

}
