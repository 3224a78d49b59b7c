// The period arithmetic shared by the presenter and the home screen.
#include "ReminderPeriod.h"

namespace Device {

std::optional<ReminderPeriod> period_of(Notify::TriggerRecord const& trigger)
{
    auto start = Kernel::ticks_from_civil(trigger.start);
    auto end = Kernel::ticks_from_civil(trigger.end);
    if (!start || !end)
        return std::nullopt;
    return ReminderPeriod { *start, *end >= *start ? *end : *start + moment_period };
}

}
