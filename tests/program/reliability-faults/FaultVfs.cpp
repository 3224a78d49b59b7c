// The fault-injecting VFS: every file method is passed to the wrapped file;
// the four that touch the disk count and fail when their turn comes.
#include "FaultVfs.h"

#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace FaultVfs {

namespace {

    // The VFS that was the default when install() ran. It must be set before the wrapper is
    // registered, since each vfs_ function below calls through it.
    sqlite3_vfs* s_real = nullptr;
    sqlite3_vfs s_vfs;
    sqlite3_io_methods s_methods;

    // Guards the four fields of the armed failure below, so that a call on one thread sees a whole
    // setting made by another. The call count is atomic and is read without it.
    std::mutex s_mutex;
    std::atomic<uint64_t> s_calls { 0 };
    uint32_t s_remaining = 0; // 0: nothing armed
    // Whether the failure goes on after its turn; should_fail() copies it into s_failing when the
    // countdown ends.
    bool s_persistent = false;
    // True once a persistent failure has had its turn; it stays so until clear() or the next
    // fail_after().
    bool s_failing = false;
    Failure s_failure = Failure::IoError;

    // What SQLite holds as its open file. The base must stay the first member, because SQLite
    // passes a pointer to it and real_of() casts that back to the whole struct.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    sqlite3_file* real_of(sqlite3_file* file)
    {
        return reinterpret_cast<File*>(file)->real;
    }

    // Whether this call is the one to fail, and how.
    bool should_fail(Failure* how)
    {
        // Counted before any decision, so calls() includes the calls that fail and those made
        // while nothing is armed.
        ++s_calls;
        std::lock_guard lock(s_mutex);
        *how = s_failure;
        // Tested before the countdown, which is already 0 while a persistent failure lasts and
        // would otherwise read as nothing armed.
        if (s_failing)
            return true;
        if (s_remaining == 0)
            return false;
        // With 3 armed, the first call leaves 2 and the second leaves 1, and both pass; the third
        // leaves 0 and fails. Unless the failure is persistent, the fourh call finds 0 and passes.
        if (--s_remaining > 0)
            return false;
        s_failing = s_persistent;
        return true;
    }

    // Takes the mutex itself, and std::mutex is not recursive, so it may be called only after
    // should_fail() has returned and released it.
    bool still_failing()
    {
        std::lock_guard lock(s_mutex);
        return s_failing;
    }

    int file_close(sqlite3_file* file)
    {
        sqlite3_file* real = real_of(file);
        // The real file has no methods when its open left nothing to close.
        return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    }
    int file_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        Failure how;
        // A full disk still reads what it holds.
        if (should_fail(&how) && !(how == Failure::DiskFull && still_failing()))
            return SQLITE_IOERR_READ;
        return real_of(file)->pMethods->xRead(real_of(file), buffer, amount, offset);
    }
    int file_write(sqlite3_file* file, void const* buffer, int amount, sqlite3_int64 offset)
    {
        Failure how;
        if (should_fail(&how))
            return how == Failure::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        return real_of(file)->pMethods->xWrite(real_of(file), buffer, amount, offset);
    }
    int file_truncate(sqlite3_file* file, sqlite3_int64 size)
    {
        Failure how;
        // The kind of failure makes no difference here or in file_sync: DiskFull also gives the
        // I/O error code of the operation.
        if (should_fail(&how))
            return SQLITE_IOERR_TRUNCATE;
        return real_of(file)->pMethods->xTruncate(real_of(file), size);
    }
    int file_sync(sqlite3_file* file, int flags)
    {
        Failure how;
        if (should_fail(&how))
            return SQLITE_IOERR_FSYNC;
        return real_of(file)->pMethods->xSync(real_of(file), flags);
    }
    // This method and those after it, down to file_shm_unmap, do not ask should_fail(), so locking
    // and shared-memory traffic neither uses up the countdown nor shows in calls().
    int file_size(sqlite3_file* file, sqlite3_int64* size)
    {
        return real_of(file)->pMethods->xFileSize(real_of(file), size);
    }
    int file_lock(sqlite3_file* file, int level)
    {
        return real_of(file)->pMethods->xLock(real_of(file), level);
    }
    int file_unlock(sqlite3_file* file, int level)
    {
        return real_of(file)->pMethods->xUnlock(real_of(file), level);
    }
    int file_check_reserved(sqlite3_file* file, int* out)
    {
        return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
    }
    int file_control(sqlite3_file* file, int op, void* arg)
    {
        return real_of(file)->pMethods->xFileControl(real_of(file), op, arg);
    }
    int file_sector_size(sqlite3_file* file)
    {
        return real_of(file)->pMethods->xSectorSize(real_of(file));
    }
    int file_characteristics(sqlite3_file* file)
    {
        return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
    }
    int file_shm_map(sqlite3_file* file, int page, int size, int extend, void volatile** out)
    {
        return real_of(file)->pMethods->xShmMap(real_of(file), page, size, extend, out);
    }
    int file_shm_lock(sqlite3_file* file, int offset, int n, int flags)
    {
        return real_of(file)->pMethods->xShmLock(real_of(file), offset, n, flags);
    }
    void file_shm_barrier(sqlite3_file* file)
    {
        real_of(file)->pMethods->xShmBarrier(real_of(file));
    }
    int file_shm_unmap(sqlite3_file* file, int delete_flag)
    {
        return real_of(file)->pMethods->xShmUnmap(real_of(file), delete_flag);
    }

    int vfs_open(sqlite3_vfs*, char const* name, sqlite3_file* file, int flags, int* out_flags)
    {
        auto* wrapper = reinterpret_cast<File*>(file);
        // The real file's object lies directly behind the wrapper in the one block SQLite
        // allocates, which is why install() adds both sizes for szOsFile.
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        wrapper->base.pMethods = nullptr;
        int rc = s_real->xOpen(s_real, name, wrapper->real, flags, out_flags);
        // Follows the real file's methods and not rc: SQLite calls xClose even after a failed open
        // when pMethods is set, so the wrapper must ask for a close exactly when the real file
        // does.
        if (wrapper->real->pMethods)
            wrapper->base.pMethods = &s_methods;
        return rc;
    }
    int vfs_delete(sqlite3_vfs*, char const* name, int sync)
    {
        // The real VFS is handed its own pointer, not the wrapper's, as it may keep data of its
        // own there. The other vfs_ functions do the same.
        return s_real->xDelete(s_real, name, sync);
    }
    int vfs_access(sqlite3_vfs*, char const* name, int flags, int* out)
    {
        return s_real->xAccess(s_real, name, flags, out);
    }
    int vfs_full_pathname(sqlite3_vfs*, char const* name, int size, char* out)
    {
        return s_real->xFullPathname(s_real, name, size, out);
    }
    void* vfs_dl_open(sqlite3_vfs*, char const* name)
    {
        return s_real->xDlOpen(s_real, name);
    }
    void vfs_dl_error(sqlite3_vfs*, int size, char* out)
    {
        s_real->xDlError(s_real, size, out);
    }
    void (*vfs_dl_sym(sqlite3_vfs*, void* handle, char const* symbol))(void)
    {
        return s_real->xDlSym(s_real, handle, symbol);
    }
    void vfs_dl_close(sqlite3_vfs*, void* handle)
    {
        s_real->xDlClose(s_real, handle);
    }
    int vfs_randomness(sqlite3_vfs*, int size, char* out)
    {
        return s_real->xRandomness(s_real, size, out);
    }
    int vfs_sleep(sqlite3_vfs*, int microseconds)
    {
        return s_real->xSleep(s_real, microseconds);
    }
    int vfs_current_time(sqlite3_vfs*, double* out)
    {
        return s_real->xCurrentTime(s_real, out);
    }
    int vfs_last_error(sqlite3_vfs*, int size, char* out)
    {
        return s_real->xGetLastError(s_real, size, out);
    }
    int vfs_current_time64(sqlite3_vfs*, sqlite3_int64* out)
    {
        return s_real->xCurrentTimeInt64(s_real, out);
    }

}

void install()
{
    // A second run would find the wrapper as the default and store it as s_real, and every call
    // would then recurse without end.
    static std::once_flag once;
    std::call_once(once, [] {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = {};
        s_vfs.iVersion = 2;
        // Room for both objects: with 8-byte pointers File takes 16 bytes, so the real file starts
        // at byte 16 and has its full size from there.
        s_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
        s_vfs.mxPathname = s_real->mxPathname;
        s_vfs.zName = "vantrel-fault";
        s_vfs.xOpen = vfs_open;
        s_vfs.xDelete = vfs_delete;
        s_vfs.xAccess = vfs_access;
        s_vfs.xFullPathname = vfs_full_pathname;
        s_vfs.xDlOpen = vfs_dl_open;
        s_vfs.xDlError = vfs_dl_error;
        s_vfs.xDlSym = vfs_dl_sym;
        s_vfs.xDlClose = vfs_dl_close;
        s_vfs.xRandomness = vfs_randomness;
        s_vfs.xSleep = vfs_sleep;
        s_vfs.xCurrentTime = vfs_current_time;
        s_vfs.xGetLastError = vfs_last_error;
        s_vfs.xCurrentTimeInt64 = vfs_current_time64;

        s_methods = {};
        // Version 2: the shared-memory calls a WAL journal needs; no mmap.
        s_methods.iVersion = 2;
        s_methods.xClose = file_close;
        s_methods.xRead = file_read;
        s_methods.xWrite = file_write;
        s_methods.xTruncate = file_truncate;
        s_methods.xSync = file_sync;
        s_methods.xFileSize = file_size;
        s_methods.xLock = file_lock;
        s_methods.xUnlock = file_unlock;
        s_methods.xCheckReservedLock = file_check_reserved;
        s_methods.xFileControl = file_control;
        s_methods.xSectorSize = file_sector_size;
        s_methods.xDeviceCharacteristics = file_characteristics;
        s_methods.xShmMap = file_shm_map;
        s_methods.xShmLock = file_shm_lock;
        s_methods.xShmBarrier = file_shm_barrier;
        s_methods.xShmUnmap = file_shm_unmap;
        // The 1 makes it the default, for connections opened from now on that name no VFS. SQLite
        // keeps the pointer, so s_vfs has to be static.
        sqlite3_vfs_register(&s_vfs, 1);
    });
}

void fail_after(uint32_t n, Failure failure, bool persistent)
{
    std::lock_guard lock(s_mutex);
    // 0 would mean nothing armed, so it is taken as 1, the next call.
    s_remaining = n == 0 ? 1 : n;
    s_failure = failure;
    s_persistent = persistent;
    // Ends an earlier persistent failure; left true, it would fail every call before the new
    // countdown was looked at.
    s_failing = false;
}

void clear()
{
    // Disarms a countdown still running as well as a failure in progress. The kind and persistence
    // stay, but have no effect until fail_after() sets them anew.
    std::lock_guard lock(s_mutex);
    s_remaining = 0;
    s_failing = false;
}

uint64_t calls()
{
    return s_calls.load();
}
void reset_count()
{
    // Only the count restarts; an armed failure keeps its own countdown and still comes at its
    // turn.
    s_calls = 0;
}

}
