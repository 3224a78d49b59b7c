// The kernel's view of the device around it: the clock it asks, the folder the
// device's state lives in, and the handle table every kernel object is kept
// in. The device sets these up before the program runs; tests set their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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
template<typename T> T* object_from_handle(void* handle);
KernelObject* object_from_handle_untyped(void* handle);
// Destroys the object; false when the handle is unknown.
bool close_handle(void* handle);

template<typename T> T* object_from_handle(void* handle)
{
    return dynamic_cast<T*>(object_from_handle_untyped(handle));
}

}

namespace Kernel {

// A loaded program image: its path on the device and its compiled resources
// (the bytes of a Microsoft .res file). The device registers the program
// before it starts it; the resource loader finds resources through the
// instance handle.
struct ModuleInfo {
    std::u16string device_path; // e.g. u"\\Program Files\\Vantrel\\Vantrel.exe"
    std::basic_string_view<std::byte> resources;
};

// Returns the instance handle (an HINSTANCE) of the new module.
void* register_module(ModuleInfo);
void unregister_module(void* instance);
// nullptr for an unknown instance.
ModuleInfo const* module_from_instance(void* instance);
// The most recently registered module still loaded (the running program),
// or nullptr; GetModuleHandleW(NULL) gives it.
void* latest_module();

// The optional calls of the system's own module ("coredll.dll"), which a
// program looks up by name with GetProcAddressW rather than linking them,
// as a CE program does with a call not every device has. A platform module
// adds its calls before the program runs (at static initialisation); any
// thread may look them up. A second call with a name replaces the first.
using SystemCall = void (*)();
void add_system_call(std::u16string_view name, SystemCall);
// nullptr when no call of that name was added.
SystemCall find_system_call(std::u16string_view name);

}
