// A time zone from the host's tz database (the compiled TZif files under
// /usr/share/zoneinfo, or $TZDIR): the UTC offset in force at any instant,
// from the file's transitions and, past the last one, its POSIX rule.
// Or the host's own zone, as the C library reports it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Device {

class TimeZone {
public:
    // The host's zone (the process's TZ, else /etc/localtime).
    static std::shared_ptr<TimeZone const> host();
    // A zone by its database name ("Europe/Berlin", "UTC"); nullptr for a
    // name the database does not have or that is not a plain zone name.
    static std::shared_ptr<TimeZone const> load(std::string_view name);
    // Parses a TZif image; nullptr for malformed data. For tests.
    static std::shared_ptr<TimeZone const> from_tzif(std::string name, std::string_view bytes);

    std::string const& name() const { return m_name; }
    // Seconds east of UTC at a UTC instant given as Unix seconds.
    int64_t offset_at(int64_t unix_seconds) const;

    // A POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3"); public for tests.
    struct PosixRule {
        struct Date {
            enum class Kind { MonthWeekDay, Julian1, Julian0 } kind { Kind::MonthWeekDay };
            int month { 0 }, week { 0 }, weekday { 0 }, day { 0 };
            int64_t time { 7200 }; // seconds after local midnight
        };
        int64_t standard_offset { 0 }; // seconds east of UTC
        std::optional<int64_t> daylight_offset;
        Date start, end;

        static std::optional<PosixRule> parse(std::string_view);
        int64_t offset_at(int64_t unix_seconds) const;
    };

private:
    struct Transition {
        int64_t at;
        int64_t offset;
    };

    std::string m_name;
    bool m_is_host { false };
    std::vector<Transition> m_transitions;
    int64_t m_initial_offset { 0 };
    std::optional<PosixRule> m_rule;
};

}
