// How a store knows that it was not closed the last time it was open (the
// process was killed, crashed or lost its power), and the full check it then
// gets before anything is written to it.
//
// A writable store puts a mark beside its file once it is open and removes
// it when it closes. A mark found at the next open means that open never
// closed. A mark is only ever a reason to check: whoever placed it, the
// worst it can do is cost one check, and it is replaced by a fresh one of
// our own, never reused.
#pragma once

#include "Result.h"

#include <filesystem>

namespace ObjectStore {

// The mark's path beside a store file.
std::filesystem::path open_mark_path(std::filesystem::path const& store_file);

// True when a mark (of any kind, left by anyone) is there, or when that
// cannot be told: a check too many costs time, one too few could let a
// damaged store be written.
bool open_mark_found(std::filesystem::path const& store_file);

// Replaces whatever is at the mark's path with a fresh private file
// (O_CREAT | O_EXCL | O_NOFOLLOW, 0600). A kill or a crash from here on
// leaves it behind.
Result<void> place_open_mark(std::filesystem::path const& store_file);

// Makes the placed mark's name durable, so that a power cut leaves it
// behind too; the store calls this before its first write, which is the
// first moment a power cut could leave the file damaged.
Result<void> make_open_mark_durable(std::filesystem::path const& store_file);

// Removes the mark once the store is closed.
void remove_open_mark(std::filesystem::path const& store_file);

class Store;

// SQLite's full integrity check (every page, every index against its table)
// of an open store; a Corrupt error naming the first fault when it finds
// any, which also marks the store damaged.
Result<void> check_whole_store(Store const&);

}
