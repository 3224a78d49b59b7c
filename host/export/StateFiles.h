// Small text files the export keeps in the state folder (the device's
// identifier, the calendar's event stamps, the advance notice): read and
// written as the folder's private files, never through a link, replaced
// whole by a rename so that a crash leaves the old text or the new.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Export {

struct StateFileText {
    std::optional<std::string> text; // absent when the file does not exist
    std::string error; // set when it exists but cannot be used
};

// The whole text of `name` in `folder`, at most `limit` bytes (a longer file
// is refused, not cut).
StateFileText read_state_file(std::filesystem::path const& folder, char const* name, size_t limit = 1 << 20);

// Writes `text` to a new private file beside `name` and renames it into
// place. Empty on success, else the reason, naming the file.
std::string replace_state_file(
    std::filesystem::path const& folder, char const* name, std::string const& text);

// Writes all of `text` to `fd`, through EINTR and short writes. False with
// errno set (ENOSPC when the disk took nothing).
bool write_whole(int fd, std::string const& text);

// Holds an exclusive lock on `name` in `folder` (created private when
// missing) for its lifetime, so that two processes (the phone's server and
// an export beside it) do not interleave a read and a replace.
class StateFileLock {
public:
    StateFileLock(std::filesystem::path const& folder, char const* name);
    ~StateFileLock();
    StateFileLock(StateFileLock const&) = delete;
    StateFileLock& operator=(StateFileLock const&) = delete;

    // Empty when the lock is held, else why not.
    std::string const& error() const { return m_error; }

private:
    int m_fd { -1 };
    std::string m_error;
};

}
