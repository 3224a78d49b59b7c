// The calendar of a state folder's dues, as `vantrel export --ics`, the
// page's download and the calendar feed all write it: with the folder's
// device identifier, its advance notice, and the event stamps it keeps, so
// that every export of unchanged dues is the same, byte for byte.
#pragma once

#include "Calendar.h"

#include <filesystem>
#include <span>
#include <string>

namespace Export {

enum class Coverage {
    EveryDue, // the dues are all the store holds: stamps of other records go
    SomeDues, // a month's: the other records' stamps are kept
};

struct CalendarExport {
    std::string text; // empty on failure
    std::string error; // why there is no calendar
    std::string warning; // a calendar was made, but its stamps could not be kept
};

// Reads and updates the folder's stamps under its lock; `now` is the UTC
// time of this export. Callable from any thread and beside other processes.
CalendarExport export_calendar(
    std::filesystem::path const& folder, std::span<StoredDue const>, Coverage, SYSTEMTIME const& now);

}
