// When a registered period notification is due: its start and the end of its
// period in device-local ticks, as the presenter and the home screen reckon
// them. A period whose end lies before its start is a moment: it lasts
// moment_period from its start.
#pragma once

#include <kernel/CivilTime.h>
#include <notify/NotificationStore.h>

#include <optional>

namespace Device {

constexpr Kernel::Ticks moment_period = 60 * Kernel::ticks_per_second;

struct ReminderPeriod {
    Kernel::Ticks start { 0 };
    Kernel::Ticks end { 0 }; // the first moment after the period
};
// Nullopt when either time is not a real date.
std::optional<ReminderPeriod> period_of(Notify::TriggerRecord const&);

}
