// The open mark beside a writable store and the full check a store gets
// when the mark shows it was not closed: see UncleanStop.h.
#include "UncleanStop.h"

#include "Store.h"
#include "StoreFolder.h"

#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ObjectStore {

std::filesystem::path open_mark_path(std::filesystem::path const& store_file)
{
    return store_file.string() + "-open";
}

bool open_mark_found(std::filesystem::path const& store_file)
{
    struct stat info { };
    return ::lstat(open_mark_path(store_file).c_str(), &info) == 0 || errno != ENOENT;
}

static Error marking_failed(std::filesystem::path const& store_file, int error)
{
    return Error { error == ENOSPC ? ErrorKind::DiskFull : ErrorKind::CantOpen,
        "marking " + store_file.string() + " open: " + std::strerror(error) };
}

Result<void> place_open_mark(std::filesystem::path const& store_file)
{
    auto failed = [&](int error) { return marking_failed(store_file, error); };
    StoreFolder folder(store_file);
    if (folder.fd() < 0)
        return failed(errno);
    auto name = open_mark_path(store_file).filename().string();
    int mark = Kernel::recreate_private_file(folder.fd(), name.c_str(), O_WRONLY);
    if (mark < 0)
        return failed(errno);
    ::close(mark);
    return {};
}

Result<void> make_open_mark_durable(std::filesystem::path const& store_file)
{
    // The mark must outlast a power cut that comes after the first commit:
    // its name is on the disk before anything is written. A start that only
    // reads never waits for the disk.
    StoreFolder folder(store_file);
    if (folder.fd() < 0 || ::fsync(folder.fd()) != 0)
        return marking_failed(store_file, errno);
    return {};
}

void remove_open_mark(std::filesystem::path const& store_file)
{
    ::unlink(open_mark_path(store_file).c_str());
}

Result<void> check_whole_store(Store const& store)
{
    char const* doing = "checking the object store, which was not closed the last time";
    sqlite3_stmt* statement = nullptr;
    // One fault is enough to refuse the file; looking for more only costs time.
    int rc = sqlite3_prepare_v2(store.connection(), "PRAGMA integrity_check(1)", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return store.error_from_sqlite(sqlite3_extended_errcode(store.connection()), doing);
    rc = sqlite3_step(statement);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        if (auto const* text = sqlite3_column_text(statement, 0))
            verdict = reinterpret_cast<char const*>(text);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        return store.error_from_sqlite(sqlite3_extended_errcode(store.connection()), doing);
    if (verdict == "ok")
        return {};
    auto damaged = store.error_from_sqlite(SQLITE_CORRUPT, doing);
    damaged.message += " (" + verdict + ")";
    return damaged;
}

}
