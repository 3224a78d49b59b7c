// The watched mark: one line with the UTC ticks, written to a new file that
// is renamed over the old one, so a reader finds the old mark or the new,
// never half of one. Both are the state folder's private files: never
// opened through a link, never one another account could have placed.
#include "WatchedMark.h"

#include <kernel/PrivateFiles.h>

#include <charconv>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Device {

namespace {

    constexpr char const* mark_name = "reminders-watched";
    constexpr char const* new_mark_name = "reminders-watched.new";

    // The state folder itself, for the calls relative to it.
    int open_folder(std::filesystem::path const& state_folder)
    {
        return ::open(state_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

}

std::filesystem::path watched_mark_file(std::filesystem::path const& state_folder)
{
    return state_folder / mark_name;
}

std::optional<Kernel::Ticks> read_watched_mark(std::filesystem::path const& state_folder)
{
    int folder = open_folder(state_folder);
    if (folder < 0)
        return std::nullopt;
    int fd = Kernel::open_private_file(folder, mark_name, O_RDONLY | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return std::nullopt;
    char buffer[32];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0 || size_t(got) == sizeof buffer)
        return std::nullopt;
    char const* end = buffer + got;
    if (end[-1] == '\n')
        --end;
    Kernel::Ticks ticks = 0;
    auto [stop, error] = std::from_chars(buffer, end, ticks);
    if (error != std::errc() || stop != end || ticks <= 0)
        return std::nullopt;
    return ticks;
}

bool write_watched_mark(std::filesystem::path const& state_folder, Kernel::Ticks utc)
{
    int folder = open_folder(state_folder);
    if (folder < 0)
        return false;
    int fd = Kernel::recreate_private_file(folder, new_mark_name, O_WRONLY | O_CLOEXEC);
    bool kept = false;
    if (fd >= 0) {
        std::string line = std::to_string(utc) + "\n";
        // A line this short is written whole or not at all.
        bool wrote = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
        kept = ::close(fd) == 0 && wrote && ::renameat(folder, new_mark_name, folder, mark_name) == 0;
        if (!kept)
            ::unlinkat(folder, new_mark_name, 0);
    }
    ::close(folder);
    return kept;
}

}
