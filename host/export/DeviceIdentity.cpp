// The kept device identifier: getrandom(2) bytes in hex, created with
// O_EXCL so that of two first exports the second reads the first's.
#include "DeviceIdentity.h"

#include "StateFiles.h"

#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace Export {

namespace {

    // Supplies the identifier that calendar UIDs are built on, and the hex helpers used for it.
    // device_identity first looks for a kept identifier through kept_identifier; only when there
    // is none and no error does it draw a new one and put it in place by a rename that cannot
    // overwrite. If another process got there first, it reads that one back, so both return the
    // same identifier.
    constexpr char const* file_name = "device-id";
    constexpr size_t identifier_length = 32;

    // Has three outcomes: the identifier, nullopt with `error` set, or nullopt with `error` empty
    // when nothing is kept yet. device_identity makes a new identifier only in the last case.
    std::optional<std::string> kept_identifier(std::filesystem::path const& folder, std::string& error)
    {
        auto kept = read_state_file(folder, file_name, 256);
        error = kept.error;
        if (!kept.text)
            return std::nullopt;
        std::string_view text = *kept.text;
        // The file is written with one newline at its end; only that one is taken off, and any
        // other extra character fails the check below.
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        if (!is_lower_hex(text, identifier_length)) {
            error = "cannot use " + (folder / file_name).string() + ": it holds no device identifier";
            return std::nullopt;
        }
        return std::string(text);
    }

}

bool is_lower_hex(std::string_view text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string random_hex_identifier()
{
    unsigned char bytes[identifier_length / 2];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from `filled` until all 16 are there.
        ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        filled += size_t(got);
    }
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // The high half comes first: the byte 0xAF becomes "af".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

DeviceIdentity device_identity(std::filesystem::path const& folder)
{
    DeviceIdentity result;
    if (auto kept = kept_identifier(folder, result.error)) {
        result.identifier = *kept;
        return result;
    }
    // A file that is there but unusable is reported, never replaced: the
    // calendar's events would all change their UIDs.
    if (!result.error.empty())
        return result;
    std::string made = random_hex_identifier();
    if (made.empty()) {
        result.error = "the system's random source cannot be read";
        return result;
    }
    int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) {
        result.error = "cannot open " + folder.string() + ": " + std::strerror(errno);
        return result;
    }
    // Written whole under a temporary name and renamed into place without
    // replacing: the name never shows a half-written identifier, and the
    // rename fails when another process kept one first.
    std::string temporary = std::string(file_name) + ".new-" + std::to_string(::getpid());
    int fd = Kernel::recreate_private_file(folder_fd, temporary.c_str(), O_WRONLY);
    // Saved at once, as later calls may overwrite errno before the message or the EEXIST test
    // needs it.
    int error = errno;
    bool linked = false;
    if (fd >= 0) {
        std::string text = made + "\n";
        bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        error = errno;
        // A failing close also counts as a failed write, but does not hide the error of an earlier
        // failure.
        if (::close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        if (written) {
            // With RENAME_NOREPLACE an existing target gives EEXIST, which leads to the second
            // read below.
            linked = ::renameat2(folder_fd, temporary.c_str(), folder_fd, file_name, RENAME_NOREPLACE) == 0;
            error = errno;
        }
        // After a successful rename the temporary name is gone; in the other cases it is removed
        // here.
        if (!linked)
            ::unlinkat(folder_fd, temporary.c_str(), 0);
    }
    ::close(folder_fd);
    if (linked) {
        result.identifier = made;
        return result;
    }
    if (error == EEXIST) {
        if (auto kept = kept_identifier(folder, result.error))
            result.identifier = *kept;
        return result;
    }
    result.error = "cannot keep the device's identifier in " + (folder / file_name).string() + ": "
        + std::strerror(error);
    return result;
}

}
