// Ownership, rights and link checks for the state folder's entries, and the
// exclusive creation of new ones.
#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Kernel {

// Decides whether files and folders can be trusted as the user's own, and opens or creates them so
// that the decision holds for the very object used. Checks that explain themselves return a
// sentence for the user, or nullopt when nothing is wrong; the calls that give a descriptor return
// -1 with errno set instead. One set of rules on type, owner, write access and link count serves
// both the path checks and the check on an opened descriptor. A descriptor returned on success
// belongs to the caller.
std::optional<std::string> private_entry_problem(struct stat const& info, EntryKind kind)
{
    if (kind == EntryKind::Folder && !S_ISDIR(info.st_mode))
        return "it is not a folder";
    if (kind == EntryKind::File && !S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    if (info.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(info.st_uid)
            + "); use a folder of your own";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "other users can write to it; remove their write access (chmod go-w) or use another folder";
    if (kind == EntryKind::File && info.st_nlink != 1)
        return "it has more than one hard link, so it may be a file elsewhere";
    return std::nullopt;
}

std::optional<std::string> private_path_problem(std::filesystem::path const& path, EntryKind kind)
{
    struct stat info { };
    // lstat describes a link itself rather than its target; with stat the symbolic link test below
    // could not succeed.
    if (::lstat(path.c_str(), &info) != 0)
        return std::string(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return "it is a symbolic link";
    return private_entry_problem(info, kind);
}

int open_private_file(int folder, char const* name, int flags)
{
    // The creating and truncating flags are held back, so nothing is changed before the checks.
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    int fd = ::openat(
        folder, name, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info { };
    // Asks the open descriptor, not the name, so the file checked is the file used even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || private_entry_problem(info, EntryKind::File)) {
        ::close(fd);
        // Set after close, which may change errno itself. StateFolder::open creates the file only
        // on ENOENT, so a refused file must give another value.
        errno = EACCES;
        return -1;
    }
    // Non-blocking mode was only for the open; it stays on only if the caller asked for it.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Truncated only once it is known to be ours.
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int create_private_file(int folder, char const* name, int flags)
{
    // O_EXCL makes this fail with EEXIST if the name is taken, even by a dangling link, so the
    // file is new.
    int fd = ::openat(folder, name, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // The umask may only narrow 0600, but make the mode exact anyway.
    if (::fchmod(fd, 0600) != 0) {
        int error = errno;
        ::close(fd);
        ::unlinkat(folder, name, 0);
        errno = error;
        return -1;
    }
    return fd;
}

int recreate_private_file(int folder, char const* name, int flags)
{
    // A missing file is fine. If someone takes the name after the unlink, the exclusive creation
    // fails rather than opening their file.
    if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT)
        return -1;
    return create_private_file(folder, name, flags);
}

std::optional<std::string> ensure_private_folder(int folder, char const* name)
{
    if (::mkdirat(folder, name, 0700) == 0)
        return std::nullopt;
    // An existing folder is only inspected; its mode is left as found.
    if (errno != EEXIST)
        return std::string(std::strerror(errno));
    struct stat info { };
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::string(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return "it is a symbolic link";
    return private_entry_problem(info, EntryKind::Folder);
}

}
