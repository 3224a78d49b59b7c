// The phone's clock, which the kernel's time calls read: the host's real
// time by default, or started at a chosen local time and running on from
// there; in the host's time zone or a named tz database zone. Tests and
// scripts set it, advance it and stop it.
#pragma once

#include "TimeZone.h"

#include <kernel/CivilTime.h>
#include <kernel/Environment.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Device {

class DeviceClock final : public Kernel::Clock {
public:
    // The host's time and zone, running.
    DeviceClock();

    // "2005-05-14T22:31:56" (seconds optional, "T" or a blank); nullopt for
    // anything else or a time the calendar does not have.
    static std::optional<Kernel::CivilTime> parse_local_time(std::string_view);

    // False for a zone the tz database does not have; the zone is then
    // unchanged. The clock's UTC time is unchanged either way.
    bool set_time_zone(std::string_view name);
    void use_host_time_zone();
    std::string time_zone_name() const;

    // Puts the clock at a local wall-clock time in its zone; it runs on from
    // there unless frozen. A local time that a change to daylight time skips
    // is taken as standard time (it lands after the gap); one that occurs
    // twice is the first of the two.
    void set_local_time(Kernel::CivilTime const&);
    void set_utc(Kernel::Ticks);
    void advance_seconds(int64_t);
    void advance(Kernel::Ticks);
    // A frozen clock stands still until `run` (or a set/advance moves it).
    void freeze();
    void run();
    bool is_frozen() const;

    // The UTC time for a local time in the clock's zone (rules as above).
    Kernel::Ticks to_utc(Kernel::Ticks local) const;

    Kernel::Ticks utc_now() const override;
    Kernel::Ticks to_local(Kernel::Ticks utc) const override;

private:
    static Kernel::Ticks host_now();
    int64_t offset_seconds_at(Kernel::Ticks utc) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<TimeZone const> m_zone;
    Kernel::Ticks m_offset { 0 }; // added to the host's time while running
    Kernel::Ticks m_frozen_at { 0 }; // the time while frozen
    bool m_frozen { false };
};

}
