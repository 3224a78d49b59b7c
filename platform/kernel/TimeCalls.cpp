// The time calls: GetSystemTime, GetLocalTime, SystemTimeToFileTime,
// FileTimeToSystemTime, FileTimeToLocalFileTime, LocalFileTimeToFileTime,
// CompareFileTime, GetTickCount, Sleep.
#include "CivilTime.h"
#include "LastError.h"

#include <winbase.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

Kernel::Ticks ticks_of(FILETIME const& ft)
{
    return Kernel::Ticks((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME filetime_of(Kernel::Ticks ticks)
{
    return { DWORD(uint64_t(ticks) & 0xFFFFFFFF), DWORD(uint64_t(ticks) >> 32) };
}

SYSTEMTIME systemtime_of(Kernel::CivilTime const& t)
{
    return { WORD(t.year), WORD(t.month), WORD(t.day_of_week), WORD(t.day), WORD(t.hour), WORD(t.minute),
        WORD(t.second), WORD(t.millisecond) };
}

void fill_systemtime(Kernel::Ticks ticks, SYSTEMTIME* out)
{
    // The device clock stays inside the calendar; a clock set before 1601
    // reads as its first instant.
    auto civil = Kernel::civil_from_ticks(ticks < 0 ? 0 : ticks);
    *out = systemtime_of(*civil);
}

}

void WINAPI GetSystemTime(LPSYSTEMTIME out)
{
    if (out)
        fill_systemtime(Kernel::clock().utc_now(), out);
}

void WINAPI GetLocalTime(LPSYSTEMTIME out)
{
    if (out) {
        auto const& clock = Kernel::clock();
        fill_systemtime(clock.to_local(clock.utc_now()), out);
    }
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out)
{
    if (!in || !out) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // wDayOfWeek is ignored, as documented.
    Kernel::CivilTime civil { in->wYear, in->wMonth, in->wDay, in->wHour, in->wMinute, in->wSecond,
        in->wMilliseconds, 0 };
    auto ticks = Kernel::ticks_from_civil(civil);
    if (!ticks) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = filetime_of(*ticks);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out)
{
    if (!in || !out) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Values with the top bit set are not times, as documented.
    auto civil = Kernel::civil_from_ticks(ticks_of(*in));
    if (!civil) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = systemtime_of(*civil);
    return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out)
{
    if (!in || !out || ticks_of(*in) < 0) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = filetime_of(Kernel::clock().to_local(ticks_of(*in)));
    return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out)
{
    if (!in || !out || ticks_of(*in) < 0) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The clock only maps UTC to local; find the UTC time whose local time
    // this is. Two rounds settle the offset, even next to a change of it.
    auto const& clock = Kernel::clock();
    Kernel::Ticks local = ticks_of(*in);
    Kernel::Ticks utc = local - (clock.to_local(local) - local);
    utc = local - (clock.to_local(utc) - utc);
    *out = filetime_of(utc);
    return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    uint64_t x = uint64_t(ticks_of(*a));
    uint64_t y = uint64_t(ticks_of(*b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD WINAPI GetTickCount(void)
{
    // Milliseconds since the host started, wrapping after 49.7 days as on
    // the device.
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

void WINAPI Sleep(DWORD milliseconds)
{
    if (milliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
