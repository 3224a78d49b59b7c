// The event stamps and their kept text form.
#include "EventStamps.h"

#include <charconv>
#include <cstdio>

namespace Export {

namespace {

    // Decides whether a due's event counts as changed, and carries that knowledge from one export
    // to the next. stamp compares a digest of the event's content with the one kept for the record
    // and moves the time and the sequence on only when they differ. text and parse turn the stamps
    // into lines and back, so the two must change together, as must utc_text and read_utc.
    std::string utc_text(SYSTEMTIME const& time)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04u%02u%02uT%02u%02u%02uZ", unsigned(time.wYear),
            unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute),
            unsigned(time.wSecond));
        return buffer;
    }

    // The whole text has to be a number that fits T: "12x", an empty text and an overflowing value
    // all fail, and for unsigned types a sign does too.
    template<typename T> bool read_number(std::string_view text, T& value, int base = 10)
    {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

    bool read_utc(std::string_view text, SYSTEMTIME& time)
    {
        // Fixed positions as in "20050514T223156Z": 16 characters, T at index 8 and Z at index 15.
        if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
            return false;
        unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (!read_number(text.substr(0, 4), year) || !read_number(text.substr(4, 2), month)
            || !read_number(text.substr(6, 2), day) || !read_number(text.substr(9, 2), hour)
            || !read_number(text.substr(11, 2), minute) || !read_number(text.substr(13, 2), second))
            return false;
        // A second of 60 is let through, as UTC has leap seconds.
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
            return false;
        time = {};
        time.wYear = WORD(year);
        time.wMonth = WORD(month);
        time.wDay = WORD(day);
        time.wHour = WORD(hour);
        time.wMinute = WORD(minute);
        time.wSecond = WORD(second);
        return true;
    }

}

// The digests are kept between exports, so another hash function would make every kept event count
// as changed once. The multiplication wraps at 64 bits, which is part of the algorithm.
uint64_t content_digest(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

EventStamp const& EventStamps::stamp(uint32_t oid, std::string_view content, SYSTEMTIME const& now)
{
    uint64_t digest = content_digest(content);
    // A record seen for the first time starts at sequence 0 with `now`. Exports with contents A,
    // A, B give the sequences 0, 0, 1; going back to A gives 2, since only the latest digest is
    // kept.
    auto [found, added] = m_stamps.try_emplace(oid, EventStamp { digest, now, 0 });
    EventStamp& kept = found->second;
    if (!added && kept.digest != digest) {
        kept.digest = digest;
        kept.changed = now;
        ++kept.sequence;
    }
    return kept;
}

void EventStamps::keep_only(std::set<uint32_t> const& oids)
{
    std::erase_if(m_stamps, [&](auto const& entry) { return !oids.contains(entry.first); });
}

std::string EventStamps::text() const
{
    std::string text;
    // The map goes through the records by ascending oid, so equal stamps give equal text, and
    // export_calendar can compare texts to see whether anything changed.
    for (auto const& [oid, stamp] : m_stamps) {
        char digest[24];
        // Padded with zeros to 16 digits, the exact length that parse demands.
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(stamp.digest));
        text += std::to_string(oid) + " " + digest + " " + utc_text(stamp.changed) + " "
            + std::to_string(stamp.sequence) + "\n";
    }
    return text;
}

std::optional<EventStamps> EventStamps::parse(std::string_view text)
{
    EventStamps stamps;
    while (!text.empty()) {
        auto end = text.find('\n');
        // Each line must end in a newline, so a file cut off within a line is refused as a whole.
        // An empty text gives an empty set of stamps.
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        std::string_view fields[4];
        // Missing fields come out empty and fail the number or time checks; text left over after
        // the fourth makes `line` non-empty and fails too.
        for (auto& field : fields) {
            auto space = line.find(' ');
            field = line.substr(0, space);
            line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        }
        uint32_t oid = 0;
        EventStamp stamp;
        if (!line.empty() || !read_number(fields[0], oid) || fields[1].size() != 16
            || !read_number(fields[1], stamp.digest, 16) || !read_utc(fields[2], stamp.changed)
            || !read_number(fields[3], stamp.sequence))
            return std::nullopt;
        stamps.m_stamps[oid] = stamp;
    }
    return stamps;
}

}
