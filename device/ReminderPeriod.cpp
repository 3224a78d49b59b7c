// The period arithmetic shared by the presenter and the home screen.
#include "ReminderPeriod.h"

namespace Device {

std::optional<Kernel::Ticks> ticks_of(Notify::WallTime const& time)
{
    Kernel::CivilTime civil;
    civil.year = time.year;
    civil.month = time.month;
    civil.day = time.day;
    civil.hour = time.hour;
    civil.minute = time.minute;
    civil.second = time.second;
    civil.millisecond = time.millisecond;
    return Kernel::ticks_from_civil(civil);
}

std::optional<ReminderPeriod> period_of(Notify::TriggerRecord const& trigger)
{
    auto start = ticks_of(trigger.start);
    auto end = ticks_of(trigger.end);
    if (!start || !end)
        return std::nullopt;
    return ReminderPeriod { *start, *end >= *start ? *end : *start + moment_period };
}

}
