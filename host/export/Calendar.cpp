// The iCalendar writer of the export.
#include "Calendar.h"

#include "DueText.h"

#include <chrono>
#include <cstdio>

namespace Export {

namespace {

    // Turns dues into one iCalendar text. write_calendar runs add_event for each due, which first
    // has event_content build the lines that depend on the due and the settings, then asks the
    // caller's EventStamps for the stamp that belongs to that content, and finally writes the two
    // together. ContentLines gathers the output: its add folds and ends each line, so finished
    // lines can be joined but must not go through add again. Free text has to be escaped before
    // folding, which add_text does.
    constexpr size_t max_line_octets = 75;

    bool is_continuation_byte(unsigned char c)
    {
        return (c & 0xC0) == 0x80;
    }

    // With `utc` the value ends in Z; without it the time is floating and each calendar program
    // reads it as its own local time.
    std::string date_time_value(SYSTEMTIME const& time, bool utc)
    {
        // Six WORD fields of up to five digits, T, Z and the terminator need 33 bytes at most, so
        // even a damaged date fits.
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%04u%02u%02uT%02u%02u%02u%s", unsigned(time.wYear),
            unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute),
            unsigned(time.wSecond), utc ? "Z" : "");
        return buffer;
    }

    class ContentLines {
    public:
        // The value is written as given, so the caller answers for its syntax; free text belongs
        // in add_text.
        void add(std::string_view name, std::string_view value)
        {
            std::string line(name);
            line += ':';
            line += value;
            m_text += fold_line(line);
        }
        void add_text(std::string_view name, std::string_view utf8) { add(name, escape_text(utf8)); }
        // Lines folded already (another ContentLines' text).
        void add_folded(std::string_view text) { m_text += text; }
        std::string take() { return std::move(m_text); }

    private:
        // Holds only folded lines with their CRLF, which is why add_folded can append another
        // object's text unchanged.
        std::string m_text;
    };

    // A due titled Rent of 750 to Smith that is paid gives "Rent: 750.00 to Smith (paid)"; without
    // a title it starts with "Due", and an empty payee leaves out the "to" part.
    std::string summary_of(DueRecord const& due)
    {
        std::string title = field_utf8(due.title);
        std::string summary = title.empty() ? "Due" : title;
        summary += ": " + amount_text(due.amount);
        std::string pay_to = field_utf8(due.payTo);
        if (!pay_to.empty())
            summary += " to " + pay_to;
        if (due.paid)
            summary += " (paid)";
        return summary;
    }

    // The line breaks here are plain newlines; add_text later turns them into the \n escape, so
    // they must not be escaped here as well.
    std::string description_of(DueRecord const& due)
    {
        std::string text = "Amount: " + amount_text(due.amount);
        if (std::string pay_to = field_utf8(due.payTo); !pay_to.empty())
            text += "\nPay to: " + pay_to;
        if (std::string account = field_utf8(due.accountNo); !account.empty())
            text += "\nAccount no: " + account;
        text += due.paid ? "\nPaid: yes" : "\nPaid: no";
        if (std::string notes = field_utf8(due.notes); !notes.empty())
            text += "\n\n" + notes;
        return text;
    }

    // "-P3DT5H30M": a negative duration of whole seconds.
    std::string before_start(long long seconds)
    {
        std::string value = "-P";
        long long const day = 24 * 60 * 60;
        if (seconds >= day)
            value += std::to_string(seconds / day) + "D";
        // Only the part below a day is left, and T is written only when there is such a part:
        // 86400 gives "-P1D", 90061 gives "-P1DT1H1M1S".
        seconds %= day;
        if (seconds != 0) {
            value += "T";
            if (seconds >= 3600)
                value += std::to_string(seconds / 3600) + "H";
            if (seconds % 3600 >= 60)
                value += std::to_string(seconds % 3600 / 60) + "M";
            if (seconds % 60 != 0)
                value += std::to_string(seconds % 60) + "S";
        }
        return value;
    }

    // `description` comes in unescaped, since add_text escapes it here; `trigger` is a finished
    // duration, counted from the event's DTSTART.
    void add_alarm(ContentLines& lines, std::string const& description, std::string const& trigger)
    {
        lines.add("BEGIN", "VALARM");
        lines.add("ACTION", "DISPLAY");
        lines.add_text("DESCRIPTION", description);
        lines.add("TRIGGER;RELATED=START", trigger);
        lines.add("END", "VALARM");
    }

    // The event's lines after its stamps: what a change of the due changes.
    std::string event_content(DueRecord const& due, CalendarSettings const& settings)
    {
        ContentLines lines;
        std::string summary = summary_of(due);
        lines.add("DTSTART", date_time_value(due.dueDate, false));
        lines.add_text("SUMMARY", summary);
        lines.add_text("DESCRIPTION", description_of(due));
        // A due date is fixed, paid or not; CANCELLED would strike a paid bill
        // out or hide it, and TENTATIVE would call its date uncertain. Paid or
        // unpaid is a category, which calendar programs show and filter by.
        lines.add("STATUS", "CONFIRMED");
        // Goes through add, not add_text: the comma separates two categories and would become part
        // of one name if it were escaped.
        lines.add("CATEGORIES", due.paid ? "Bill,Paid" : "Bill,Unpaid");
        // A bill to pay does not make its owner busy.
        lines.add("TRANSP", "TRANSPARENT");
        if (due.seriesId != 0)
            lines.add("X-VANTREL-SERIES-ID", std::to_string(due.seriesId));
        // As on the device: a reminder at the due time for an unpaid due with
        // "Remind Me".
        if (due.remind == 1 && due.paid == 0) {
            // A zero offset from DTSTART, so this alarm goes off at the due time itself.
            add_alarm(lines, summary, "PT0S");
            if (auto const& notice = settings.advance_notice) {
                SYSTEMTIME at = advance_notice_time(due.dueDate, *notice);
                // minutes_between counts in minutes, so its result is scaled to seconds and the
                // seconds of the due time are added on top.
                long long seconds = minutes_between(at, due.dueDate) * 60 + due.dueDate.wSecond;
                std::string days = std::to_string(notice->days) + (notice->days == 1 ? " day" : " days");
                add_alarm(lines, "Due in " + days + ": " + summary, before_start(seconds));
            }
        }
        return lines.take();
    }

    // The stamp lines stay outside `content`, because the digest is taken over it: a DTSTAMP
    // inside would make the event look changed as soon as its stamp changed.
    void add_event(ContentLines& lines, StoredDue const& stored, CalendarSettings const& settings,
        EventStamps& stamps, SYSTEMTIME const& now)
    {
        std::string content = event_content(stored.due, settings);
        // Refers to the entry inside `stamps`, so it is used up before anything can remove
        // entries.
        EventStamp const& stamp = stamps.stamp(stored.record_oid, content, now);
        std::string changed = date_time_value(stamp.changed, true);
        lines.add("BEGIN", "VEVENT");
        // Built only from the record's and the device's identifiers, so editing a due updates the
        // same event instead of making a second one.
        lines.add("UID",
            "due-" + std::to_string(stored.record_oid) + "@" + settings.device_identifier
                + ".vantrel.invalid");
        lines.add("DTSTAMP", changed);
        lines.add("LAST-MODIFIED", changed);
        lines.add("SEQUENCE", std::to_string(stamp.sequence));
        lines.add_folded(content);
        lines.add("END", "VEVENT");
    }

}

std::string escape_text(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        // A CR takes a directly following LF with it, so CRLF gives one \n and not two.
        case '\r':
            out += "\\n";
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up would be negative, count
            // as below 0x20 and be dropped, which would destroy non-ASCII text.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                break;
            out += c;
        }
    }
    return out;
}

// A line of 200 ASCII octets is cut into 75, 74 and 51; with their leading spaces the continuation
// lines hold 75 and 52. A line of exactly 75 is not folded.
std::string fold_line(std::string_view line)
{
    std::string out;
    size_t limit = max_line_octets;
    while (line.size() > limit) {
        size_t cut = limit;
        // line[cut] would begin the next piece, so the cut moves back until that is not a
        // continuation byte. With a two-byte character at offsets 74 and 75, the cut goes from 75
        // to 74. The index is in range because the line is longer than `limit`.
        while (cut > 0 && is_continuation_byte(static_cast<unsigned char>(line[cut])))
            --cut;
        // A cut of 0 would remove nothing from the line and the loop would never end.
        if (cut == 0)
            cut = limit; // not UTF-8 at all: no sequence to keep whole
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = max_line_octets - 1; // the leading space counts
    }
    out.append(line);
    out += "\r\n";
    return out;
}

std::string write_calendar(std::span<StoredDue const> dues, CalendarSettings const& settings,
    EventStamps& stamps, SYSTEMTIME const& now)
{
    ContentLines lines;
    lines.add("BEGIN", "VCALENDAR");
    lines.add("VERSION", "2.0");
    lines.add("PRODID", "-//Orlowen//Vantrel//EN");
    lines.add("CALSCALE", "GREGORIAN");
    // The calendar's name and how often to fetch it again, in the standard
    // properties and in the older ones that many calendar programs read.
    lines.add("NAME", "Vantrel dues");
    lines.add("X-WR-CALNAME", "Vantrel dues");
    lines.add("REFRESH-INTERVAL;VALUE=DURATION", calendar_refresh_interval);
    lines.add("X-PUBLISHED-TTL", calendar_refresh_interval);
    // Events come in the order of `dues`, and one `now` serves them all, so events changed since
    // the last export share the same time.
    for (auto const& stored : dues)
        add_event(lines, stored, settings, stamps, now);
    lines.add("END", "VCALENDAR");
    return lines.take();
}

SYSTEMTIME host_utc_now()
{
    using namespace std::chrono;
    // Rounded down to whole seconds, so that taking off the start of the day leaves a time from 0
    // to 86399 seconds.
    auto now = floor<seconds>(system_clock::now());
    auto day = floor<days>(now);
    year_month_day date { day };
    hh_mm_ss time { now - day };
    SYSTEMTIME out {};
    out.wYear = static_cast<WORD>(int(date.year()));
    out.wMonth = static_cast<WORD>(unsigned(date.month()));
    out.wDay = static_cast<WORD>(unsigned(date.day()));
    // c_encoding counts from Sunday as 0, as wDayOfWeek does.
    out.wDayOfWeek = static_cast<WORD>(weekday(day).c_encoding());
    out.wHour = static_cast<WORD>(time.hours().count());
    out.wMinute = static_cast<WORD>(time.minutes().count());
    out.wSecond = static_cast<WORD>(time.seconds().count());
    return out;
}

}
