// Seams through which tests make allocations, file writes and renames fail
// on purpose, to check that nothing is lost or half-written when the host
// runs out of memory or disk. Counters are process-wide and thread-safe.
#pragma once

#include <cstdint>

namespace Kernel {

enum class FaultMode {
    Once, // only the chosen call fails
    Persistent, // the chosen call and every later one fail until cleared
};

// The n-th LocalAlloc/LocalReAlloc from now (1 = the next one) fails with
// NULL and ERROR_NOT_ENOUGH_MEMORY.
void fail_allocation_after(uint32_t n, FaultMode = FaultMode::Once);
void clear_allocation_faults();

// The n-th write to the host (a stream's buffer flushed to its file) from
// now fails as a full disk does (ENOSPC, so ferror is set and fflush/fclose
// report EOF). Counts host writes of streams opened by _wfopen.
void fail_file_write_after(uint32_t n, FaultMode = FaultMode::Persistent);
// The n-th rename (MoveFileW/MoveFileExW) from now fails with
// ERROR_DISK_FULL and leaves both names as they were.
void fail_rename_after(uint32_t n, FaultMode = FaultMode::Once);
void clear_file_faults();

// Internal: each seam's check, called once per guarded operation.
bool allocation_should_fail();
bool file_write_should_fail();
bool rename_should_fail();

}
