// Reading compiled tz database files (TZif, RFC 8536) and evaluating their
// POSIX footer rules.
#include "TimeZone.h"

#include <kernel/CivilTime.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Device {

namespace {

    // Answers which UTC offset holds at an instant, from a table of offset changes and an optional
    // yearly rule. Loading checks the zone name, reads the file and hands its bytes to the TZif
    // parser, which walks them with a bounds-checked cursor and passes the footer text to the rule
    // parser. A lookup then chooses between the initial offset, the table and the rule. The host
    // zone has none of these and asks the C library instead. Zones are handed out as shared
    // pointers to const, filled in beforehand.
    class Reader {
    public:
        explicit Reader(std::string_view bytes)
            : m_bytes(bytes)
        {
        }
        bool has(size_t count) const { return m_position + count <= m_bytes.size(); }
        // Builds the value from the high byte down. Four-byte values are sign-extended, so FF FF
        // F1 F0 becomes -3600, an hour west; eight-byte values fill the result as they are. Too
        // few bytes give nullopt and leave the position alone.
        std::optional<int64_t> big_endian(int width)
        {
            if (!has(static_cast<size_t>(width)))
                return std::nullopt;
            uint64_t value = 0;
            for (int i = 0; i < width; ++i)
                value = (value << 8) | static_cast<unsigned char>(m_bytes[m_position++]);
            if (width == 4)
                return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value)));
            return static_cast<int64_t>(value);
        }
        std::optional<unsigned char> byte()
        {
            if (!has(1))
                return std::nullopt;
            return static_cast<unsigned char>(m_bytes[m_position++]);
        }
        bool skip(size_t count)
        {
            if (!has(count))
                return false;
            m_position += count;
            return true;
        }
        std::string_view rest() const { return m_bytes.substr(m_position); }

    private:
        std::string_view m_bytes;
        size_t m_position { 0 };
    };

    struct Header {
        char version;
        int64_t isut, isstd, leap, time, type, chars;
    };

    std::optional<Header> read_header(Reader& reader)
    {
        // The header is 44 bytes: the 4-byte magic, the version, 15 reserved bytes, then six
        // 4-byte counts.
        if (!reader.has(44))
            return std::nullopt;
        std::string_view rest = reader.rest();
        if (rest.substr(0, 4) != "TZif")
            return std::nullopt;
        Header header {};
        header.version = rest[4];
        reader.skip(20);
        // The order here is the order of the counts in the file, which differs from the order of
        // the data blocks they describe.
        int64_t* fields[]
            = { &header.isut, &header.isstd, &header.leap, &header.time, &header.type, &header.chars };
        for (auto* field : fields) {
            auto value = reader.big_endian(4);
            // The cap keeps the later size sums small and stops a corrupt count before it drives a
            // long loop.
            if (!value || *value < 0 || *value > 100000)
                return std::nullopt;
            *field = *value;
        }
        // At least one type must exist, since the initial offset starts out as that of type 0.
        if (header.type == 0)
            return std::nullopt;
        return header;
    }

    bool is_plain_zone_name(std::string_view name)
    {
        // Joining an absolute name to the database directory would replace the directory, so a
        // leading slash is refused.
        if (name.empty() || name.front() == '/' || name.size() > 255)
            return false;
        for (char c : name) {
            bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
                || c == '_' || c == '-' || c == '+';
            if (!ok)
                return false;
        }
        for (auto part : std::filesystem::path(name)) {
            if (part == ".." || part == ".")
                return false;
        }
        return true;
    }

    // --- POSIX rule parsing ---

    class RuleParser {
    public:
        explicit RuleParser(std::string_view text)
            : m_text(text)
        {
        }
        bool done() const { return m_i == m_text.size(); }
        bool take(char c)
        {
            if (m_i < m_text.size() && m_text[m_i] == c) {
                ++m_i;
                return true;
            }
            return false;
        }
        char peek() const { return m_i < m_text.size() ? m_text[m_i] : '\0'; }

        // Steps over a zone abbreviation without keeping it: either three or more letters, as in
        // "CET", or anything between angle brackets, as in "<+03>".
        bool name()
        {
            if (take('<')) {
                while (m_i < m_text.size() && m_text[m_i] != '>')
                    ++m_i;
                return take('>');
            }
            size_t start = m_i;
            while (m_i < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_i])))
                ++m_i;
            return m_i - start >= 3;
        }
        std::optional<int64_t> number(int max)
        {
            size_t start = m_i;
            int64_t value = 0;
            while (m_i < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_i]))) {
                value = value * 10 + (m_text[m_i] - '0');
                ++m_i;
                // Tested after every digit, so a long run of digits stops well before the value
                // could overflow.
                if (value > max)
                    return std::nullopt;
            }
            if (m_i == start)
                return std::nullopt;
            return value;
        }
        // [+-]hh[:mm[:ss]] in seconds.
        std::optional<int64_t> time(int max_hours)
        {
            int sign = 1;
            if (take('-'))
                sign = -1;
            else
                take('+');
            auto hours = number(max_hours);
            if (!hours)
                return std::nullopt;
            int64_t seconds = *hours * 3600;
            if (take(':')) {
                auto minutes = number(59);
                if (!minutes)
                    return std::nullopt;
                seconds += *minutes * 60;
                if (take(':')) {
                    auto secs = number(59);
                    if (!secs)
                        return std::nullopt;
                    seconds += *secs;
                }
            }
            // The sign covers the whole time, minutes and seconds included: "-1:30" is -5400, not
            // -3600 + 1800.
            return sign * seconds;
        }
        // Reads one of three forms: month, week and weekday after "M", a day from 1 after "J", or
        // a bare day from 0. "M10.5.0/3" gives month 10, week 5, weekday 0 and 10800 seconds;
        // without the slash part the time stays at its default of 7200.
        std::optional<TimeZone::PosixRule::Date> date()
        {
            using Kind = TimeZone::PosixRule::Date::Kind;
            TimeZone::PosixRule::Date date;
            if (take('M')) {
                auto month = number(12);
                if (!month || *month < 1 || !take('.'))
                    return std::nullopt;
                auto week = number(5);
                if (!week || *week < 1 || !take('.'))
                    return std::nullopt;
                auto weekday = number(6);
                if (!weekday)
                    return std::nullopt;
                date.kind = Kind::MonthWeekDay;
                date.month = static_cast<int>(*month);
                date.week = static_cast<int>(*week);
                date.weekday = static_cast<int>(*weekday);
            } else if (take('J')) {
                auto day = number(365);
                if (!day || *day < 1)
                    return std::nullopt;
                date.kind = Kind::Julian1;
                date.day = static_cast<int>(*day);
            } else {
                auto day = number(365);
                if (!day)
                    return std::nullopt;
                date.kind = Kind::Julian0;
                date.day = static_cast<int>(*day);
            }
            if (take('/')) {
                // Hours may run from -167 to 167, so a rule can name a moment several days away
                // from its date. The local variable hides the method's name, hence "this".
                auto time = this->time(167);
                if (!time)
                    return std::nullopt;
                date.time = *time;
            }
            return date;
        }

    private:
        std::string_view m_text;
        size_t m_i { 0 };
    };

    // Days since the POSIX epoch.
    int64_t days_from_epoch(int64_t year, int month, int day)
    {
        return Kernel::days_from_civil(year, month, day) - Kernel::unix_epoch_day;
    }

    // Local seconds since the epoch at which a rule date falls in a year.
    int64_t rule_moment(TimeZone::PosixRule::Date const& date, int64_t year)
    {
        using Kind = TimeZone::PosixRule::Date::Kind;
        int64_t day = 0;
        switch (date.kind) {
        case Kind::MonthWeekDay: {
            int64_t first = days_from_epoch(year, date.month, 1);
            int64_t first_weekday = Kernel::day_of_week(year, date.month, 1);
            // Days from the 1st to the first such weekday; adding 7 keeps the remainder from going
            // negative. For weekday 0 in March 2005, whose 1st is weekday 2, this is 5, so week 5
            // gives 1 + 5 + 28 = 34.
            int64_t offset = (date.weekday - first_weekday + 7) % 7;
            int64_t day_of_month = 1 + offset + (date.week - 1) * 7;
            // Week 5 means the last such weekday, so a day past the month's end moves back by
            // weeks: March's 34 becomes 27.
            while (day_of_month > Kernel::days_in_month(year, date.month))
                day_of_month -= 7;
            day = first + day_of_month - 1;
            break;
        }
        case Kind::Julian1: {
            // 1..365, February 29 never counted.
            int64_t n = date.day;
            // Day 60 is 1 March in every year; in a leap year that is the 61st day, so days from
            // 60 on move by one.
            if (Kernel::is_leap_year(year) && n >= 60)
                ++n;
            day = days_from_epoch(year, 1, 1) + n - 1;
            break;
        }
        case Kind::Julian0:
            // Counted from 0 with February 29 included, so the same number falls a day earlier in
            // the calendar after February in leap years.
            day = days_from_epoch(year, 1, 1) + date.day;
            break;
        }
        return day * 86400 + date.time;
    }

    int64_t year_of(int64_t unix_seconds)
    {
        // Rounds down for times before the epoch: second -1 gives day -1, in 1969, where plain
        // division would give day 0.
        int64_t days = unix_seconds >= 0 ? unix_seconds / 86400 : (unix_seconds - 86399) / 86400;
        return Kernel::civil_from_days(days + Kernel::unix_epoch_day).year;
    }

}

// Reads the standard name and offset, then optionally the daylight name, its offset and the two
// dates. Any text left over makes the whole rule nullopt. A rule that ends after the standard
// offset has no daylight offset, which offset_at takes as standard time all year.
std::optional<TimeZone::PosixRule> TimeZone::PosixRule::parse(std::string_view text)
{
    RuleParser parser(text);
    PosixRule rule;
    if (!parser.name())
        return std::nullopt;
    auto standard = parser.time(24);
    if (!standard)
        return std::nullopt;
    // POSIX counts hours west of Greenwich.
    rule.standard_offset = -*standard;
    if (parser.done())
        return rule;
    if (!parser.name())
        return std::nullopt;
    // Daylight time is an hour ahead unless the rule gives its own offset. "CET-1CEST" has -3600
    // for its standard time, negated to 3600, and so gets 7200 here.
    rule.daylight_offset = rule.standard_offset + 3600;
    if (parser.peek() != ',' && !parser.done()) {
        auto daylight = parser.time(24);
        if (!daylight)
            return std::nullopt;
        rule.daylight_offset = -*daylight;
    }
    if (parser.done()) {
        // No dates: the US rules are POSIX's default.
        rule.start = Date { Date::Kind::MonthWeekDay, 3, 2, 0, 0, 7200 };
        rule.end = Date { Date::Kind::MonthWeekDay, 11, 1, 0, 0, 7200 };
        return rule;
    }
    if (!parser.take(','))
        return std::nullopt;
    auto start = parser.date();
    if (!start || !parser.take(','))
        return std::nullopt;
    auto end = parser.date();
    if (!end || !parser.done())
        return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

int64_t TimeZone::PosixRule::offset_at(int64_t unix_seconds) const
{
    if (!daylight_offset)
        return standard_offset;
    // The rule's dates are local, so the year is taken from local standard time; near New Year it
    // can differ from the UTC year.
    int64_t year = year_of(unix_seconds + standard_offset);
    // Daylight time starts at a standard-time moment and ends at a
    // daylight-time moment.
    int64_t starts = rule_moment(start, year) - standard_offset;
    // For "CET-1CEST,M3.5.0,M10.5.0/3" in 2005, daylight time starts on 27 March at 02:00 less 1 h
    // and ends on 30 October at 03:00 less 2 h, both 01:00 UTC.
    int64_t ends = rule_moment(end, year) - *daylight_offset;
    // The start counts as daylight time and the end does not. When the start falls later in the
    // year than the end, daylight time spans New Year, so either test is enough.
    bool in_daylight = starts < ends ? (unix_seconds >= starts && unix_seconds < ends)
                                     : (unix_seconds >= starts || unix_seconds < ends); // southern hemisphere
    return in_daylight ? *daylight_offset : standard_offset;
}

std::shared_ptr<TimeZone const> TimeZone::host()
{
    // Built on the first call and shared by all later ones; initialising a local static is
    // thread-safe.
    static auto const zone = [] {
        auto zone = std::make_shared<TimeZone>();
        zone->m_name = "host";
        zone->m_is_host = true;
        return zone;
    }();
    return zone;
}

std::shared_ptr<TimeZone const> TimeZone::load(std::string_view name)
{
    if (!is_plain_zone_name(name))
        return nullptr;
    char const* directory = std::getenv("TZDIR");
    // An empty TZDIR counts as unset.
    std::filesystem::path path = directory && *directory ? directory : "/usr/share/zoneinfo";
    path /= std::string(name);
    std::error_code error;
    // With the error code passed in, a missing or unreadable path gives false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // If the file could not be opened or is empty, the bytes are empty too, and the header check
    // turns that into nullptr.
    return from_tzif(std::string(name), bytes.str());
}

std::shared_ptr<TimeZone const> TimeZone::from_tzif(std::string name, std::string_view bytes)
{
    Reader reader(bytes);
    auto header = read_header(reader);
    if (!header)
        return nullptr;
    int width = 4;
    if (header->version >= '2') {
        // Skip the 32-bit block; the 64-bit one follows with its own header.
        size_t v1 = header->time * 5 + header->type * 6 + header->chars + header->leap * 8 + header->isstd
            + header->isut;
        // The sum covers 5 bytes per transition (time and type index), 6 per type (offset,
        // daylight flag, name index), the name characters, 8 per leap second and 1 per indicator.
        if (!reader.skip(v1))
            return nullptr;
        header = read_header(reader);
        if (!header)
            return nullptr;
        width = 8;
    }
    std::vector<int64_t> times;
    for (int64_t i = 0; i < header->time; ++i) {
        auto at = reader.big_endian(width);
        if (!at)
            return nullptr;
        times.push_back(*at);
    }
    std::vector<unsigned char> indices;
    for (int64_t i = 0; i < header->time; ++i) {
        auto index = reader.byte();
        // The index later picks an entry from the offsets, so it must be below the type count.
        if (!index || *index >= header->type)
            return nullptr;
        indices.push_back(*index);
    }
    std::vector<int64_t> offsets;
    std::vector<bool> daylight;
    for (int64_t i = 0; i < header->type; ++i) {
        auto offset = reader.big_endian(4);
        auto is_dst = reader.byte();
        auto designation = reader.byte();
        if (!offset || !is_dst || !designation)
            return nullptr;
        offsets.push_back(*offset);
        daylight.push_back(*is_dst != 0);
    }
    // These blocks are not used but must be passed to reach the footer. A leap second record is a
    // time plus a 4-byte correction, 12 bytes in the 64-bit block.
    if (!reader.skip(header->chars + header->leap * (width + 4) + header->isstd + header->isut))
        return nullptr;

    auto zone = std::make_shared<TimeZone>();
    zone->m_name = std::move(name);
    for (size_t i = 0; i < times.size(); ++i)
        zone->m_transitions.push_back(Transition { times[i], offsets[indices[i]] });
    // Before the first transition: the first standard-time type.
    zone->m_initial_offset = offsets[0];
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (!daylight[i]) {
            zone->m_initial_offset = offsets[i];
            break;
        }
    }
    if (width == 8) {
        std::string_view footer = reader.rest();
        if (footer.size() >= 2 && footer.front() == '\n') {
            auto end = footer.find('\n', 1);
            // The rule stands between two newlines; an empty footer has the second at position 1
            // and sets no rule. A rule that does not parse leaves the zone usable without one.
            if (end != std::string_view::npos && end > 1)
                zone->m_rule = PosixRule::parse(footer.substr(1, end - 1));
        }
    }
    return zone;
}

int64_t TimeZone::offset_at(int64_t unix_seconds) const
{
    if (m_is_host) {
        time_t t = static_cast<time_t>(unix_seconds);
        tm local {};
        // An instant the C library cannot convert is treated as UTC.
        if (!localtime_r(&t, &local))
            return 0;
        return local.tm_gmtoff;
    }
    // With no transitions the rule, if there is one, covers all time. With transitions, earlier
    // instants get the initial offset.
    if (m_transitions.empty() || unix_seconds < m_transitions.front().at)
        return m_transitions.empty() && m_rule ? m_rule->offset_at(unix_seconds) : m_initial_offset;
    // The rule takes over at the last transition itself; without a rule that transition's offset
    // stays in force.
    if (unix_seconds >= m_transitions.back().at && m_rule)
        return m_rule->offset_at(unix_seconds);
    // Finds the first transition after the instant; the one before it is in force, so an instant
    // equal to a transition already gets the new offset. The check against the first transition
    // ensures there is one before, and the search relies on the times ascending.
    auto it = std::upper_bound(m_transitions.begin(), m_transitions.end(), unix_seconds,
        [](int64_t t, Transition const& transition) { return t < transition.at; });
    return std::prev(it)->offset;
}

}
