// The file-system calls on device paths: DeleteFileW, MoveFileW,
// MoveFileExW, CreateDirectoryW, RemoveDirectoryW, GetFileAttributesW.
// Each works through a descriptor of the containing folder, so a link
// cannot redirect it outside the state folder.
#include "DevicePath.h"
#include "FaultInjection.h"
#include "LastError.h"

#include <winbase.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kernel;

namespace {

BOOL fail(ErrorCode code)
{
    set_last_error(code);
    return FALSE;
}

// The parent folder of a path that must name something below the root.
Result<ParentFolder> parent_of_entry(LPCWSTR path)
{
    if (!path)
        return Error { ERROR_INVALID_PARAMETER };
    auto parent = open_parent_folder(path);
    if (!parent)
        return parent;
    if (parent.value().leaf.empty())
        return Error { ERROR_ACCESS_DENIED };
    return parent;
}

bool sync_folder(int folder)
{
    return ::fsync(folder) == 0;
}

}

BOOL WINAPI DeleteFileW(LPCWSTR path)
{
    auto parent = parent_of_entry(path);
    if (!parent)
        return fail(parent.error());
    auto& [folder, leaf] = parent.value();
    struct stat info { };
    if (::fstatat(folder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error_from_errno(errno));
    // DeleteFile removes files only; a folder needs RemoveDirectory.
    if (S_ISDIR(info.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    if (::unlinkat(folder.get(), leaf.c_str(), 0) != 0)
        return fail(error_from_errno(errno));
    return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    constexpr DWORD supported = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    // Moves at the next restart do not exist on this device.
    if (flags & ~supported)
        return fail(ERROR_INVALID_PARAMETER);
    auto source = parent_of_entry(from);
    if (!source)
        return fail(source.error());
    auto target = parent_of_entry(to);
    if (!target)
        return fail(target.error());
    auto& [source_folder, source_leaf] = source.value();
    auto& [target_folder, target_leaf] = target.value();

    struct stat source_info { };
    if (::fstatat(source_folder.get(), source_leaf.c_str(), &source_info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error_from_errno(errno));
    struct stat target_info { };
    bool target_exists
        = ::fstatat(target_folder.get(), target_leaf.c_str(), &target_info, AT_SYMLINK_NOFOLLOW) == 0;
    if (target_exists) {
        bool same = target_info.st_dev == source_info.st_dev && target_info.st_ino == source_info.st_ino;
        if (!same && !(flags & MOVEFILE_REPLACE_EXISTING))
            return fail(ERROR_ALREADY_EXISTS);
        // Replacing works for files only, as documented.
        if (!same && (S_ISDIR(target_info.st_mode) || S_ISDIR(source_info.st_mode)))
            return fail(ERROR_ACCESS_DENIED);
    }
    if (rename_should_fail())
        return fail(ERROR_DISK_FULL);

    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The data must be on disk before the name points at it, or a crash
        // could leave the new name on an empty file.
        int fd = ::openat(
            source_folder.get(), source_leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            bool synced = ::fsync(fd) == 0;
            ::close(fd);
            if (!synced)
                return fail(error_from_errno(errno));
        }
    }

    int result;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        // rename(2) replaces the target atomically: readers see the old file
        // or the new one, never neither.
        result
            = ::renameat(source_folder.get(), source_leaf.c_str(), target_folder.get(), target_leaf.c_str());
    } else {
        result = ::renameat2(source_folder.get(), source_leaf.c_str(), target_folder.get(),
            target_leaf.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: the check above stands.
            result = ::renameat(
                source_folder.get(), source_leaf.c_str(), target_folder.get(), target_leaf.c_str());
        }
    }
    if (result != 0)
        return fail(errno == EEXIST ? ErrorCode(ERROR_ALREADY_EXISTS) : error_from_errno(errno));

    if (flags & MOVEFILE_WRITE_THROUGH) {
        if (!sync_folder(target_folder.get()) || !sync_folder(source_folder.get()))
            return fail(error_from_errno(errno));
    }
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR from, LPCWSTR to)
{
    return MoveFileExW(from, to, 0);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    if (!path)
        return fail(ERROR_INVALID_PARAMETER);
    auto parent = open_parent_folder(path);
    if (!parent)
        return fail(parent.error());
    if (parent.value().leaf.empty())
        return fail(ERROR_ALREADY_EXISTS);
    if (::mkdirat(parent.value().folder.get(), parent.value().leaf.c_str(), 0700) != 0)
        return fail(error_from_errno(errno));
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path)
{
    auto parent = parent_of_entry(path);
    if (!parent)
        return fail(parent.error());
    auto& [folder, leaf] = parent.value();
    struct stat info { };
    if (::fstatat(folder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error_from_errno(errno));
    if (!S_ISDIR(info.st_mode))
        return fail(ERROR_DIRECTORY);
    if (::unlinkat(folder.get(), leaf.c_str(), AT_REMOVEDIR) != 0)
        return fail(error_from_errno(errno));
    return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path)
{
    if (!path) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    auto parent = open_parent_folder(path);
    if (!parent) {
        set_last_error(parent.error());
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info { };
    auto& [folder, leaf] = parent.value();
    int result = leaf.empty() ? ::fstat(folder.get(), &info)
                              : ::fstatat(folder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    if (result != 0) {
        int error = errno;
        set_last_error(error == ENOENT ? ErrorCode(ERROR_FILE_NOT_FOUND) : error_from_errno(error));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISLNK(info.st_mode)) {
        set_last_error(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}
