// The advance notice: off unless the user sets it for a state folder; when
// on, every unpaid due with "Remind Me" is also announced `days` days
// before its due date at the chosen time of day, beside (never instead of)
// the phone's own reminder on the due date. Kept in the state folder as
// "days HH:MM".
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Export {

struct AdvanceNotice {
    int days { 3 }; // 1 .. max_days
    int hour { 9 };
    int minute { 0 };

    bool operator==(AdvanceNotice const&) const = default;
};

inline constexpr int max_advance_days = 365;

// "09:00" or "9:00" -> hour and minute.
std::optional<AdvanceNotice> with_time_of_day(AdvanceNotice, std::string_view hh_mm);
// "3 09:00", the kept form; nullopt when it is not one.
std::optional<AdvanceNotice> parse_advance_notice(std::string_view text);
std::string advance_notice_text(AdvanceNotice const&);
// "3 days before, at 09:00", for the user.
std::string advance_notice_description(AdvanceNotice const&);

struct KeptAdvanceNotice {
    std::optional<AdvanceNotice> notice; // absent: off
    std::string error; // the kept file is there but unusable
};

KeptAdvanceNotice kept_advance_notice(std::filesystem::path const& folder);
// nullopt turns the notice off. Empty on success, else the reason.
std::string keep_advance_notice(std::filesystem::path const& folder, std::optional<AdvanceNotice> const&);

// The local time at which a due at `due_date` is announced in advance: that
// many days earlier at the notice's time of day (which may fall after the
// due's own time of day).
SYSTEMTIME advance_notice_time(SYSTEMTIME const& due_date, AdvanceNotice const&);

// Whole minutes from `from` to `to`, both local wall-clock times.
long long minutes_between(SYSTEMTIME const& from, SYSTEMTIME const& to);

}
