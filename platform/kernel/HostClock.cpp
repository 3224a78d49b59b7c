// The default device clock: the host's real time in the host's time zone.
#include "Environment.h"

#include <ctime>

namespace Kernel {

namespace {

    // 100-ns ticks between 1601-01-01 and 1970-01-01.
    constexpr Ticks unix_epoch_ticks = 116444736000000000LL;
    constexpr Ticks ticks_per_second = 10000000LL;

    class HostClock final : public Clock {
    public:
        Ticks utc_now() const override
        {
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            return unix_epoch_ticks + Ticks(now.tv_sec) * ticks_per_second + now.tv_nsec / 100;
        }

        Ticks to_local(Ticks utc) const override
        {
            Ticks unix_ticks = utc - unix_epoch_ticks;
            // Floor division so times before 1970 find the right second.
            Ticks seconds = unix_ticks / ticks_per_second;
            if (unix_ticks % ticks_per_second < 0)
                --seconds;
            time_t t = time_t(seconds);
            tm local {};
            if (!localtime_r(&t, &local))
                return utc;
            return utc + Ticks(local.tm_gmtoff) * ticks_per_second;
        }
    };

    HostClock const s_host_clock;
    Clock const* s_clock = &s_host_clock;

}

void set_clock(Clock* clock)
{
    s_clock = clock ? clock : &s_host_clock;
}
Clock const& clock()
{
    return *s_clock;
}

}
