// An SQLite VFS that wraps the default one and fails the n-th file I/O call
// (read, write, truncate, sync) on purpose. Registered as the default VFS,
// it sees every file the object store opens without any change to the store.
#pragma once

#include <cstdint>

namespace FaultVfs {

enum class Failure {
    IoError, // the call fails as a damaged or vanished disk does
    DiskFull, // writes fail with SQLITE_FULL, as on a full disk
};

// Makes the wrapper the default VFS (once per process).
void install();
// The n-th I/O call from now (1 = the next) fails, and every later one
// while `persistent` (but reads after a DiskFull one, as a full disk reads).
void fail_after(uint32_t n, Failure, bool persistent);
void clear();
// I/O calls seen since the last reset_count().
uint64_t calls();
void reset_count();

}
