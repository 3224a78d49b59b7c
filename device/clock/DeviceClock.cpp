// The device clock: host time plus an offset, or a frozen instant, with the
// local time from the chosen time zone.
#include "DeviceClock.h"

#include <charconv>
#include <ctime>

namespace Device {

namespace {

    // Keeps a UTC time in ticks, either as an offset from the host's time or as a fixed instant,
    // and derives local time from it through a replaceable zone. Setting and advancing change
    // whichever of the two is in force; freezing and running convert one into the other, so the
    // time does not jump. One mutex guards both values, the frozen flag and the zone pointer.
    constexpr Kernel::Ticks unix_epoch_ticks = 116444736000000000LL;

    int64_t unix_seconds_of(Kernel::Ticks ticks)
    {
        Kernel::Ticks unix_ticks = ticks - unix_epoch_ticks;
        int64_t seconds = unix_ticks / Kernel::ticks_per_second;
        // Division rounds toward zero, so a negative remainder takes one more second off: one tick
        // before the Unix epoch is second -1, not 0.
        if (unix_ticks % Kernel::ticks_per_second < 0)
            --seconds;
        return seconds;
    }

    std::optional<int> field(std::string_view text, size_t at, size_t length)
    {
        if (at + length > text.size())
            return std::nullopt;
        int value = 0;
        auto part = text.substr(at, length);
        // Checked by hand because from_chars would accept a minus sign and would stop quietly at
        // the first non-digit.
        for (char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
        }
        std::from_chars(part.data(), part.data() + part.size(), value);
        return value;
    }

}

DeviceClock::DeviceClock()
    : m_zone(TimeZone::host())
{
}

std::optional<Kernel::CivilTime> DeviceClock::parse_local_time(std::string_view text)
{
    // yyyy-mm-ddThh:mm[:ss]
    if (text.size() != 16 && text.size() != 19)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':')
        return std::nullopt;
    if (text.size() == 19 && text[16] != ':')
        return std::nullopt;
    auto year = field(text, 0, 4);
    auto month = field(text, 5, 2);
    auto day = field(text, 8, 2);
    auto hour = field(text, 11, 2);
    auto minute = field(text, 14, 2);
    auto second = text.size() == 19 ? field(text, 17, 2) : std::optional<int>(0);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    Kernel::CivilTime time;
    time.year = *year;
    time.month = *month;
    time.day = *day;
    time.hour = *hour;
    time.minute = *minute;
    time.second = *second;
    if (!Kernel::is_valid_civil_time(time))
        return std::nullopt;
    return time;
}

bool DeviceClock::set_time_zone(std::string_view name)
{
    auto zone = TimeZone::load(name);
    if (!zone)
        return false;
    // The zone file is read before the lock is taken, so other threads wait just for the pointer
    // swap.
    std::lock_guard lock(m_mutex);
    m_zone = std::move(zone);
    return true;
}

void DeviceClock::use_host_time_zone()
{
    std::lock_guard lock(m_mutex);
    m_zone = TimeZone::host();
}

std::string DeviceClock::time_zone_name() const
{
    std::lock_guard lock(m_mutex);
    return m_zone->name();
}

Kernel::Ticks DeviceClock::host_now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return unix_epoch_ticks + Kernel::Ticks(now.tv_sec) * Kernel::ticks_per_second + now.tv_nsec / 100;
}

int64_t DeviceClock::offset_seconds_at(Kernel::Ticks utc) const
{
    // The copied pointer keeps the zone alive if another thread replaces it during the lookup,
    // which runs outside the lock.
    std::shared_ptr<TimeZone const> zone;
    {
        std::lock_guard lock(m_mutex);
        zone = m_zone;
    }
    return zone->offset_at(unix_seconds_of(utc));
}

Kernel::Ticks DeviceClock::to_local(Kernel::Ticks utc) const
{
    return utc + offset_seconds_at(utc) * Kernel::ticks_per_second;
}

Kernel::Ticks DeviceClock::to_utc(Kernel::Ticks local) const
{
    constexpr Kernel::Ticks day = Kernel::ticks_per_day;
    // The offsets in force a day either side cover any change at this time.
    int64_t before = offset_seconds_at(local - day);
    int64_t after = offset_seconds_at(local + day);
    // An offset fits if the zone has that same offset at the resulting instant. In Berlin, 02:30
    // on 30 October 2005 fits +2 h first, giving 00:30 UTC. On 27 March 2005, 02:30 fits neither
    // +1 h nor +2 h, so the fallback gives 01:30 UTC, which reads as 03:30.
    for (int64_t offset : { before, after }) {
        Kernel::Ticks utc = local - offset * Kernel::ticks_per_second;
        if (offset_seconds_at(utc) == offset)
            return utc; // the first that fits: the earlier of two occurrences
    }
    // Skipped by a change to daylight time: read it with the offset before
    // the change, which places it just after the gap.
    return local - before * Kernel::ticks_per_second;
}

void DeviceClock::set_local_time(Kernel::CivilTime const& time)
{
    auto local = Kernel::ticks_from_civil(time);
    if (!local)
        return;
    // Converted before set_utc takes the mutex: the conversion locks it too, and it is not
    // recursive. An invalid civil time has already returned, leaving the clock as it was.
    set_utc(to_utc(*local));
}

void DeviceClock::set_utc(Kernel::Ticks utc)
{
    std::lock_guard lock(m_mutex);
    if (m_frozen)
        m_frozen_at = utc;
    else
        m_offset = utc - host_now();
}

void DeviceClock::advance_seconds(int64_t seconds)
{
    advance(seconds * Kernel::ticks_per_second);
}

void DeviceClock::advance(Kernel::Ticks ticks)
{
    std::lock_guard lock(m_mutex);
    if (m_frozen)
        m_frozen_at += ticks;
    else
        m_offset += ticks;
}

void DeviceClock::freeze()
{
    std::lock_guard lock(m_mutex);
    // A second freeze keeps the first instant.
    if (m_frozen)
        return;
    m_frozen_at = host_now() + m_offset;
    m_frozen = true;
}

void DeviceClock::run()
{
    std::lock_guard lock(m_mutex);
    if (!m_frozen)
        return;
    // Real time that passed while frozen is dropped: the new offset makes the clock go on from the
    // frozen instant.
    m_offset = m_frozen_at - host_now();
    m_frozen = false;
}

bool DeviceClock::is_frozen() const
{
    std::lock_guard lock(m_mutex);
    return m_frozen;
}

Kernel::Ticks DeviceClock::utc_now() const
{
    std::lock_guard lock(m_mutex);
    return m_frozen ? m_frozen_at : host_now() + m_offset;
}

}
