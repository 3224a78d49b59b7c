// The advance notices' selection and the kept set of those shown, one
// "oid YYYYMMDDTHHMM" line each.
#include "AdvanceNotices.h"

#include "DueText.h"
#include "StateFiles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Export {

namespace {

    // Picks the dues whose advance notice belongs on show at a given minute, and keeps the keys of
    // those already shown. due_notices filters by reminder, payment, time window and the shown
    // set; notice_key builds the key it tests, in the same form that shown_notices reads back and
    // keep_shown_notices writes. due_notices changes neither the set nor the kept file, so
    // recording a notice as shown is left to its caller.
    constexpr char const* shown_file = "advance-notices-shown";

    std::string minute_text(SYSTEMTIME const& time)
    {
        // With a four-digit year this is 13 characters, as in 20050514T1430, the length
        // shown_notices insists on; a change of format has to be made in both.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%04u%02u%02uT%02u%02u", unsigned(time.wYear),
            unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute));
        return buffer;
    }

    std::string readable(SYSTEMTIME const& time)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u", unsigned(time.wYear),
            unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute));
        return buffer;
    }

    bool is_date(SYSTEMTIME const& time)
    {
        // Keeps values the date arithmetic cannot take away from advance_notice_time. The day is
        // checked against 31 whatever the month.
        return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 && time.wHour < 24
            && time.wMinute < 60;
    }

    std::string summary_of(DueRecord const& due, AdvanceNotice const& notice)
    {
        std::string title = field_utf8(due.title);
        return (title.empty() ? std::string("Due") : title) + ": " + amount_text(due.amount) + " in "
            + std::to_string(notice.days) + (notice.days == 1 ? " day" : " days");
    }

}

bool DueNotice::operator==(DueNotice const& other) const
{
    // The time is compared through the key, so two notices that differ only in seconds are equal.
    return notice_key(*this) == notice_key(other) && summary == other.summary && body == other.body;
}

NoticeKey notice_key(DueNotice const& notice)
{
    return { notice.record_oid, minute_text(notice.notice_at) };
}

std::vector<DueNotice> due_notices(std::span<StoredDue const> dues, AdvanceNotice const& notice,
    SYSTEMTIME const& now, std::set<NoticeKey> const& shown)
{
    std::vector<DueNotice> found;
    for (auto const& stored : dues) {
        DueRecord const& due = stored.due;
        if (due.remind != 1 || due.paid != 0 || !is_date(due.dueDate))
            continue;
        DueNotice candidate;
        candidate.record_oid = stored.record_oid;
        // A due on 14 May 2005 at 14:30 with 3 days at 09:00 can be shown from 11 May 09:00 up to
        // and including 14 May 14:29.
        candidate.notice_at = advance_notice_time(due.dueDate, notice);
        // From the notice's minute until the due's own time, when the
        // phone's reminder takes over.
        if (minutes_between(candidate.notice_at, now) < 0 || minutes_between(now, due.dueDate) <= 0)
            continue;
        // The key holds the minute, so after a change of the notice's days or time the same due
        // can be announced again.
        if (shown.contains(notice_key(candidate)))
            continue;
        candidate.summary = summary_of(due, notice);
        candidate.body = "Due " + readable(due.dueDate);
        found.push_back(std::move(candidate));
    }
    // A negative result means that a comes before b. Notices of the same minute keep the order of
    // the dues.
    std::stable_sort(found.begin(), found.end(),
        [](DueNotice const& a, DueNotice const& b) { return minutes_between(b.notice_at, a.notice_at) < 0; });
    return found;
}

std::set<NoticeKey> shown_notices(std::filesystem::path const& folder)
{
    std::set<NoticeKey> shown;
    auto kept = read_state_file(folder, shown_file, 4 << 20);
    if (!kept.text)
        return shown;
    std::string_view text = *kept.text;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; npos + 1 would wrap to 0, remove nothing and loop
        // for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto space = line.find(' ');
        uint32_t oid = 0;
        if (space == std::string_view::npos)
            continue;
        auto [stop, error] = std::from_chars(line.data(), line.data() + space, oid);
        // A line with a bad oid or a time of another length is skipped alone, and the rest still
        // count. The time's characters are not checked beyond their number.
        if (error == std::errc() && stop == line.data() + space && line.size() - space - 1 == 13)
            shown.insert({ oid, std::string(line.substr(space + 1)) });
    }
    return shown;
}

std::string keep_shown_notices(
    std::filesystem::path const& folder, std::set<NoticeKey> shown, std::span<StoredDue const> dues)
{
    std::set<uint32_t> present;
    for (auto const& stored : dues)
        present.insert(stored.record_oid);
    // Drops the keys of deleted dues so that the file does not grow without end. An empty list of
    // dues therefore clears the whole set.
    std::erase_if(shown, [&](NoticeKey const& key) { return !present.contains(key.first); });
    std::string text;
    for (auto const& [oid, minute] : shown)
        text += std::to_string(oid) + " " + minute + "\n";
    return replace_state_file(folder, shown_file, text);
}

}
