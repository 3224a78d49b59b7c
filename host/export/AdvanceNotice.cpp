// The advance notice's setting and its time: the kept "days HH:MM" file and
// the civil-date arithmetic of "N days before at HH:MM".
#include "AdvanceNotice.h"

#include "StateFiles.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace Export {

namespace {

    // Turns the advance notice setting between its one-line kept form and a value, and places the
    // notice on the calendar. Reading goes from read_state_file to parse_advance_notice, which
    // checks the days itself and leaves the clock part to with_time_of_day. Writing goes through
    // advance_notice_text to replace_state_file, and turning the notice off removes the file.
    // Dates are computed as day counts, so month ends and leap years need no code of their own.
    constexpr char const* file_name = "advance-notice";

    std::optional<int> number(std::string_view text, int low, int high)
    {
        int value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars takes no leading space or plus sign, and the end check refuses trailing
        // characters, so "12x" gives nullopt and not 12. Both ends of the range are allowed
        // values.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low
            || value > high)
            return std::nullopt;
        return value;
    }

    std::chrono::sys_days day_of(SYSTEMTIME const& time)
    {
        using namespace std::chrono;
        // The month must be 1 to 12. A day past the month's end runs on into the next month: 31
        // April becomes 1 May.
        return sys_days(year(time.wYear) / month(time.wMonth) / day(time.wDay));
    }

    std::string two_digits(int value)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%02d", value);
        return buffer;
    }

}

std::optional<AdvanceNotice> with_time_of_day(AdvanceNotice notice, std::string_view hh_mm)
{
    auto colon = hh_mm.find(':');
    // One or two hour digits and exactly two minute digits: in "9:00" the colon is at 1 and size
    // less colon is 3, the colon itself plus "00".
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || hh_mm.size() - colon != 3)
        return std::nullopt;
    auto hour = number(hh_mm.substr(0, colon), 0, 23);
    auto minute = number(hh_mm.substr(colon + 1), 0, 59);
    if (!hour || !minute)
        return std::nullopt;
    notice.hour = *hour;
    notice.minute = *minute;
    return notice;
}

std::optional<AdvanceNotice> parse_advance_notice(std::string_view text)
{
    // keep_advance_notice ends the line with a newline; only that one is dropped, so a second one
    // makes the text invalid.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    auto space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    auto days = number(text.substr(0, space), 1, max_advance_days);
    if (!days)
        return std::nullopt;
    AdvanceNotice notice;
    notice.days = *days;
    return with_time_of_day(notice, text.substr(space + 1));
}

std::string advance_notice_text(AdvanceNotice const& notice)
{
    return std::to_string(notice.days) + " " + two_digits(notice.hour) + ":" + two_digits(notice.minute);
}

std::string advance_notice_description(AdvanceNotice const& notice)
{
    return std::to_string(notice.days) + (notice.days == 1 ? " day" : " days") + " before, at "
        + two_digits(notice.hour) + ":" + two_digits(notice.minute);
}

KeptAdvanceNotice kept_advance_notice(std::filesystem::path const& folder)
{
    KeptAdvanceNotice kept;
    auto file = read_state_file(folder, file_name, 64);
    kept.error = file.error;
    if (!file.text)
        return kept;
    kept.notice = parse_advance_notice(*file.text);
    if (!kept.notice)
        kept.error = "cannot use " + (folder / file_name).string()
            + ": it holds no advance notice; set it again with `vantrel notice`";
    return kept;
}

std::string keep_advance_notice(
    std::filesystem::path const& folder, std::optional<AdvanceNotice> const& notice)
{
    // Removing a file that is not there is no error, so turning the notice off twice succeeds.
    if (!notice) {
        std::error_code error;
        std::filesystem::remove(folder / file_name, error);
        return error ? "cannot remove " + (folder / file_name).string() + ": " + error.message()
                     : std::string();
    }
    return replace_state_file(folder, file_name, advance_notice_text(*notice) + "\n");
}

SYSTEMTIME advance_notice_time(SYSTEMTIME const& due_date, AdvanceNotice const& notice)
{
    using namespace std::chrono;
    // Subtracting in days crosses month ends correctly: 3 days before 2 March 2005 is 27 February
    // 2005.
    year_month_day date { day_of(due_date) - days(notice.days) };
    SYSTEMTIME time {};
    time.wYear = WORD(int(date.year()));
    time.wMonth = WORD(unsigned(date.month()));
    time.wDay = WORD(unsigned(date.day()));
    // c_encoding counts from Sunday as 0, as wDayOfWeek does.
    time.wDayOfWeek = WORD(weekday(sys_days(date)).c_encoding());
    time.wHour = WORD(notice.hour);
    time.wMinute = WORD(notice.minute);
    return time;
}

long long minutes_between(SYSTEMTIME const& from, SYSTEMTIME const& to)
{
    // Seconds are dropped and every day counts as 1440 minutes, so a daylight saving change
    // between the two times is not seen.
    auto minutes_of = [](SYSTEMTIME const& time) {
        return (long long)day_of(time).time_since_epoch().count() * 24 * 60 + time.wHour * 60 + time.wMinute;
    };
    return minutes_of(to) - minutes_of(from);
}

}
