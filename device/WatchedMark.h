// The time up to which the notification presenter has watched the reminders,
// kept in the state folder (a file of its own, beside the object store), so
// that the next start knows which periods ended while nobody watched: the
// phone was off, or the machine slept. A hint: when it cannot be read, no
// reminder counts as missed; when it cannot be written, the next start
// reckons from an older mark.
#pragma once

#include <kernel/CivilTime.h>

#include <filesystem>
#include <optional>

namespace Device {

// The mark's file in a state folder.
std::filesystem::path watched_mark_file(std::filesystem::path const& state_folder);

// UTC ticks, or nullopt when there is no readable mark.
std::optional<Kernel::Ticks> read_watched_mark(std::filesystem::path const& state_folder);
// Replaces the mark whole (a new file renamed over the old one); false when
// that failed.
bool write_watched_mark(std::filesystem::path const& state_folder, Kernel::Ticks utc);

}
