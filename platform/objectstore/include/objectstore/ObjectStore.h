// The device's side of the object store: which file it lives in, and when
// changes become durable. Every change the database calls make is visible at
// once to every handle and becomes durable at the next commit_pending(),
// which the device calls before it waits for the next input, so the changes
// of one user action are one transaction. GUI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ObjectStore {

// The store's file in a device state folder.
std::filesystem::path store_file_in(std::filesystem::path const& state_folder);

// Opens the store file (created when missing). Closes a store opened before,
// dropping its uncommitted changes. False with the reason when the file
// cannot be used (damaged, not a store, locked); the database calls then fail
// until a store is opened.
bool open(std::filesystem::path const& file, std::string* reason = nullptr);
// Opens an existing store for reading only, beside a device that may be
// writing it; every change then fails with ERROR_ACCESS_DENIED.
bool open_read_only(std::filesystem::path const& file, std::string* reason = nullptr);
// Closes the store; changes not committed are rolled back. Handles still
// open fail with ERROR_INVALID_HANDLE from then on. Until open() is called
// again, the next database call opens the store in the kernel's state folder.
void close();

bool is_open();
// How long a change waits for another process's lock on the file before it
// fails with ERROR_LOCK_VIOLATION (2 s unless set); for the open store and
// every later one.
void set_lock_wait(std::chrono::milliseconds);
// Whether the open store was found damaged (see Store::found_damaged).
bool found_damaged();
// Whether the open store had not been closed the last time it was open (a
// kill, a crash, a power cut) and was therefore checked in full as it
// opened. A store that fails that check does not open.
bool checked_in_full();

// Commits every change since the last commit as one transaction. On failure
// (a full disk, ...) all of them are rolled back, the store is as it was after
// the last commit, and the reason is given.
bool commit_pending(std::string* reason = nullptr);
// Drops every change since the last commit.
void rollback_pending();
// For tests: commit_pending under the name a test reads best.
inline bool commit(std::string* reason = nullptr)
{
    return commit_pending(reason);
}

// Starts the pending transaction if none is running, so that a change to a
// module's private tables (PrivateTables.h) is committed and rolled back with
// the database calls' changes. False with the reason when the store cannot be written.
bool begin_change(std::string* reason = nullptr);
// Adds a step that runs inside the pending transaction just before each
// commit, on the committing thread with the store's lock held: for a module
// that keeps a value in memory until the commit, as the store keeps its
// object identifiers. The step may use the private tables' statements; it
// must not wait for a lock another thread may hold while calling into the
// store. A step that returns false (with the reason) fails the commit,
// which then rolls everything back.
void add_commit_step(bool (*step)(std::string* reason));

}
