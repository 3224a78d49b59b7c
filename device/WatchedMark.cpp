// The watched mark: one line with the UTC ticks, written to a new file that
// is renamed over the old one, so a reader finds the old mark or the new,
// never half of one. Opened without following links: a link planted in the
// folder leads the phone nowhere.
#include "WatchedMark.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Device {

namespace {

    constexpr char const* mark_name = "reminders-watched";
    constexpr char const* new_mark_name = "reminders-watched.new";

    bool write_all(int fd, std::string const& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            done += size_t(wrote);
        }
        return true;
    }

}

std::filesystem::path watched_mark_file(std::filesystem::path const& state_folder)
{
    return state_folder / mark_name;
}

std::optional<Kernel::Ticks> read_watched_mark(std::filesystem::path const& state_folder)
{
    int fd = ::open(watched_mark_file(state_folder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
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
    auto fresh = state_folder / new_mark_name;
    ::unlink(fresh.c_str());
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool wrote = write_all(fd, std::to_string(utc) + "\n");
    wrote = ::close(fd) == 0 && wrote;
    if (!wrote || ::rename(fresh.c_str(), watched_mark_file(state_folder).c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

}
