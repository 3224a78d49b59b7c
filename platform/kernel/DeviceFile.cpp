// _wfopen: a stdio stream on a device path. The stream is a cookie stream
// over a descriptor opened inside the state folder, so its writes pass the
// file-write fault seam; reads, writes and seeks are plain host I/O.
#include "DevicePath.h"
#include "FaultInjection.h"
#include "LastError.h"
#include <kernel/PrivateFiles.h>

#include <stdio.h>
#include <winerror.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kernel {

namespace {

    struct OpenMode {
        int flags;
        char const* stdio_mode;
    };

    // "r", "w", "a" with "b", "t" and "+" in any order after the first letter.
    std::optional<OpenMode> parse_mode(std::u16string_view mode)
    {
        if (mode.empty())
            return std::nullopt;
        bool plus = false;
        for (char16_t c : mode.substr(1)) {
            if (c == u'+')
                plus = true;
            else if (c != u'b' && c != u't')
                return std::nullopt;
        }
        switch (mode[0]) {
        case u'r':
            return OpenMode { plus ? O_RDWR : O_RDONLY, plus ? "r+" : "r" };
        case u'w':
            return OpenMode { (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC, plus ? "w+" : "w" };
        case u'a':
            return OpenMode { (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, plus ? "a+" : "a" };
        default:
            return std::nullopt;
        }
    }

    ssize_t cookie_read(void* cookie, char* buffer, size_t size)
    {
        int fd = int(reinterpret_cast<intptr_t>(cookie));
        for (;;) {
            ssize_t n = ::read(fd, buffer, size);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

    ssize_t cookie_write(void* cookie, char const* buffer, size_t size)
    {
        int fd = int(reinterpret_cast<intptr_t>(cookie));
        if (file_write_should_fail()) {
            errno = ENOSPC;
            return 0;
        }
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(fd, buffer + done, size - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            done += size_t(n);
        }
        return ssize_t(done);
    }

    int cookie_seek(void* cookie, off64_t* offset, int whence)
    {
        int fd = int(reinterpret_cast<intptr_t>(cookie));
        off_t result = ::lseek(fd, *offset, whence);
        if (result < 0)
            return -1;
        *offset = result;
        return 0;
    }

    int cookie_close(void* cookie)
    {
        return ::close(int(reinterpret_cast<intptr_t>(cookie)));
    }

}

}

extern "C" FILE* _wfopen(const char16_t* path, const char16_t* mode)
{
    using namespace Kernel;
    if (!path || !mode) {
        set_last_error(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    auto open_mode = parse_mode(mode);
    if (!open_mode) {
        set_last_error(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    auto parent = open_parent_folder(path);
    if (!parent) {
        set_last_error(parent.error());
        errno = parent.error() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return nullptr;
    }
    if (parent.value().leaf.empty()) {
        set_last_error(ERROR_ACCESS_DENIED); // the root is a folder
        errno = EISDIR;
        return nullptr;
    }
    // Only a file of the user's own with one link is opened (a FIFO or a
    // device placed there is refused without blocking); a file the call
    // creates is made exclusively and private.
    int folder = parent.value().folder.get();
    char const* leaf = parent.value().leaf.c_str();
    int fd = -1;
    if (open_mode->flags & O_CREAT) {
        fd = create_private_file(folder, leaf, open_mode->flags & ~(O_CREAT | O_TRUNC));
        if (fd < 0 && errno == EEXIST)
            fd = open_private_file(folder, leaf, open_mode->flags);
    } else {
        fd = open_private_file(folder, leaf, open_mode->flags);
    }
    if (fd < 0) {
        int error = errno;
        set_last_error(error_from_errno(error));
        errno = error;
        return nullptr;
    }

    cookie_io_functions_t functions { cookie_read, cookie_write, cookie_seek, cookie_close };
    FILE* stream = fopencookie(reinterpret_cast<void*>(intptr_t(fd)), open_mode->stdio_mode, functions);
    if (!stream) {
        ::close(fd);
        set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        errno = ENOMEM;
        return nullptr;
    }
    return stream;
}
