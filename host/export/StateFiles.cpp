// Private text files of the state folder: O_NOFOLLOW reads checked as the
// folder's entries are, writes aside and renamed, flock(2) for the
// read-modify-write of two processes.
#include "StateFiles.h"

#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Export {

namespace {

    // Reading, replacing and locking each open the folder first and reach their file through that
    // descriptor, so one call stays in one directory even if the path is renamed meanwhile.
    // Failures come back as text built from errno, while a missing file or folder counts as plain
    // absence when reading. Neither reading nor replacing takes the lock, so a caller that reads,
    // changes and replaces has to hold a StateFileLock around the whole sequence.
    std::string errno_text(int error)
    {
        return std::strerror(error);
    }

    // Owns a descriptor until the end of the scope, so that the early returns below need no
    // clean-up. A negative number stands for a failed open and is not closed.
    class Descriptor {
    public:
        explicit Descriptor(int fd)
            : m_fd(fd)
        {
        }
        ~Descriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        int get() const { return m_fd; }
        // Closes now, reporting a failed close (a write that never reached the
        // disk shows up here on some file systems).
        bool close()
        {
            // Forgotten before the call, so the destructor cannot close the same number again
            // after another thread has been given it.
            int fd = m_fd;
            m_fd = -1;
            return ::close(fd) == 0;
        }

    private:
        int m_fd;
    };

}

bool write_whole(int fd, std::string const& text)
{
    size_t written = 0;
    // If write() takes 4096 of 10000 bytes, the next call starts at 4096 with 5904 left. An empty
    // text succeeds without a call.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, and callers build their message from it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        written += size_t(n);
    }
    return true;
}

StateFileText read_state_file(std::filesystem::path const& folder, char const* name, size_t limit)
{
    StateFileText result;
    auto path = (folder / name).string();
    Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.get() < 0) {
        if (errno != ENOENT)
            result.error = "cannot open " + folder.string() + ": " + errno_text(errno);
        return result;
    }
    Descriptor fd(Kernel::open_private_file(folder_fd.get(), name, O_RDONLY));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            result.error = "cannot read " + path + ": " + errno_text(errno);
        return result;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = "cannot read " + path + ": " + errno_text(errno);
            return result;
        }
        if (got == 0)
            break;
        text.append(buffer, size_t(got));
        // Checked after the append, so a text of exactly `limit` bytes passes and memory exceeds
        // the limit by at most one buffer.
        if (text.size() > limit) {
            result.error = "cannot use " + path + ": it is larger than " + std::to_string(limit) + " bytes";
            return result;
        }
    }
    // Handed over only at the end of the file, so a failed read leaves no partial text in the
    // result.
    result.text = std::move(text);
    return result;
}

std::string replace_state_file(std::filesystem::path const& folder, char const* name, std::string const& text)
{
    // A fixed name: two replaces of one file at the same time would share it, which the lock has
    // to prevent.
    std::string const temporary = std::string(name) + ".new";
    Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.get() < 0)
        return "cannot open " + folder.string() + ": " + errno_text(errno);
    Descriptor fd(Kernel::recreate_private_file(folder_fd.get(), temporary.c_str(), O_WRONLY));
    if (fd.get() < 0)
        return "cannot create " + (folder / temporary).string() + ": " + errno_text(errno);
    // Synced before the rename, or a crash could leave the name on a file whose contents never
    // reached the disk.
    bool written = write_whole(fd.get(), text) && ::fsync(fd.get()) == 0;
    // Each failure is reported with its own errno, read before the clean-up
    // below can change it.
    int error = errno;
    // A failed close counts only if the writing went well, so the first error is the one reported.
    if (!fd.close() && written) {
        written = false;
        error = errno;
    }
    if (written && ::renameat(folder_fd.get(), temporary.c_str(), folder_fd.get(), name) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlinkat(folder_fd.get(), temporary.c_str(), 0);
        return "cannot write " + (folder / name).string() + ": " + errno_text(error);
    }
    return {};
}

StateFileLock::StateFileLock(std::filesystem::path const& folder, char const* name)
{
    Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.get() < 0) {
        m_error = "cannot open " + folder.string() + ": " + errno_text(errno);
        return;
    }
    int fd = Kernel::open_private_file(folder_fd.get(), name, O_RDWR);
    if (fd < 0 && errno == ENOENT) {
        // Another process may create the file between the two calls. EEXIST then means it is
        // there, and it is opened as usual.
        fd = Kernel::create_private_file(folder_fd.get(), name, O_RDWR);
        if (fd < 0 && errno == EEXIST)
            fd = Kernel::open_private_file(folder_fd.get(), name, O_RDWR);
    }
    if (fd < 0) {
        m_error = "cannot use " + (folder / name).string() + ": " + errno_text(errno);
        return;
    }
    // Waits as long as another holder has the lock; a signal only restarts the wait.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = "cannot lock " + (folder / name).string() + ": " + errno_text(errno);
            ::close(fd);
            return;
        }
    }
    // Kept only once the lock is held. Closing it in the destructor releases the lock, and the
    // file stays for the next holder.
    m_fd = fd;
}

StateFileLock::~StateFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}
