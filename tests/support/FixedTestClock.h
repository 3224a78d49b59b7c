// The clock of the program's store, screen and reliability tests: it stands
// at 1 June 2005 12:00:00 UTC, with the device two hours ahead of UTC. Header
// only, so that tests which do not link the test-support library can use it.
#pragma once

#include <kernel/Environment.h>

// 1 June 2005 12:00:00 UTC in FILETIME ticks, and the device's zone offset.
inline constexpr Kernel::Ticks fixedTestNowUtc = 127621008000000000LL;
inline constexpr Kernel::Ticks fixedTestZoneOffset = 2LL * 3600 * 10000000;

class FixedTestClock : public Kernel::Clock {
public:
    Kernel::Ticks utc_now() const override { return fixedTestNowUtc; }
    Kernel::Ticks to_local(Kernel::Ticks utc) const override { return utc + fixedTestZoneOffset; }
};
