// The dues as an iCalendar object (RFC 5545): one VEVENT per due at its due
// date and time as floating local time (the device keeps no time zone with
// it), amount and payee in SUMMARY and DESCRIPTION, paid or unpaid in
// CATEGORIES, a display alarm at the due time for each unpaid due with
// "Remind Me" (and one for the advance notice when it is on), and the
// members of one series sharing X-VANTREL-SERIES-ID. A UID joins the
// record's identifier to the device's, so two phones' events never collide;
// DTSTAMP, LAST-MODIFIED and SEQUENCE come from the kept event stamps, so
// an event reads the same in every export until its due changes. Lines end
// in CRLF and are folded at 75 octets, never inside a UTF-8 sequence.
#pragma once

#include "AdvanceNotice.h"
#include "EventStamps.h"
#include "StoredDues.h"

#include <span>
#include <string>
#include <string_view>

namespace Export {

struct CalendarSettings {
    std::string device_identifier; // DeviceIdentity.h
    std::optional<AdvanceNotice> advance_notice;
};

// `now` is the UTC time of this export: the stamp of every event that
// `stamps` has not seen with its present content. `stamps` learns them.
std::string write_calendar(
    std::span<StoredDue const>, CalendarSettings const&, EventStamps& stamps, SYSTEMTIME const& now);

// How often a subscribed calendar is asked to fetch the feed again.
inline constexpr char const* calendar_refresh_interval = "PT15M";

// The UTC time now, from the host's clock (not the device's, which a user
// may have set to any time).
SYSTEMTIME host_utc_now();

// A TEXT value: backslash, semicolon and comma escaped, every line break
// (CRLF, CR or LF) as \n, other control characters dropped, as the value
// grammar has no place for them.
std::string escape_text(std::string_view utf8);
// One content line, folded: at most 75 octets per physical line before its
// CRLF, continuation lines starting with one space.
std::string fold_line(std::string_view line);

}
