// The kernel's view of the device around it: the clock it asks, the folder the
// device's state lives in, and the handle table every kernel object is kept
// in. The device sets these up before the program runs; tests set their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace Kernel {

// Time as 100-nanosecond ticks since 1 January 1601 (the FILETIME epoch).
using Ticks = int64_t;

class Clock {
public:
    virtual ~Clock() = default;
    // The current time in UTC.
    virtual Ticks utc_now() const = 0;
    // The device-local wall-clock time for a UTC time (time zone applied).
    virtual Ticks to_local(Ticks utc) const = 0;
};

// The clock the time calls read. Until set_clock is called it is the host
// clock in the host's time zone. The clock must outlive its use; pass nullptr
// to go back to the host clock.
void set_clock(Clock*);
Clock const& clock();

// The device's state folder. CE paths ("\My Documents\x") map below it;
// nothing reaches outside it.
void set_state_folder(std::filesystem::path);
std::filesystem::path const& state_folder();

// Every HANDLE the platform hands out (database handles, find handles, ...)
// names a KernelObject in one table, so CloseHandle works for all kinds and
// an unknown or closed handle fails cleanly instead of crashing.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Takes ownership; returns the new handle (never null, never
// INVALID_HANDLE_VALUE).
void* register_handle(std::unique_ptr<KernelObject>);
// The object behind a handle, or nullptr when the handle is unknown or the
// object is of another kind.
template<typename T>
T* object_from_handle(void* handle);
KernelObject* object_from_handle_untyped(void* handle);
// Destroys the object; false when the handle is unknown.
bool close_handle(void* handle);

template<typename T>
T* object_from_handle(void* handle)
{
    return dynamic_cast<T*>(object_from_handle_untyped(handle));
}

}
