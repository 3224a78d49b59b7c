// What a device does for the program before its first input, without the
// screens: a state folder with its object store and "My Documents", a fixed
// clock and locale, the program registered as a module, the reminder
// scheduler set up and the due database ensured and committed. Shared by the
// worker processes and the tests that check their state folders.
#pragma once

#include <windows.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "FixedTestClock.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <filesystem>
#include <string>

inline constexpr char16_t reliabilityProgramPath[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

inline bool startProgramStore(std::filesystem::path const& folder, std::string* reason)
{
    static FixedTestClock clock;
    static void* instance = nullptr;
    Kernel::set_state_folder(folder);
    Kernel::set_clock(&clock);
    if (!ObjectStore::open(ObjectStore::store_file_in(folder), reason))
        return false;
    Nls::set_device_locale("en-US");
    Nls::clear_device_overrides();
    CreateDirectoryW(u"\\My Documents", nullptr);
    if (!instance)
        instance = Kernel::register_module({ reliabilityProgramPath, {} });
    reminderScheduler.setUp(static_cast<HINSTANCE>(instance));
    ensureDatabase();
    return ObjectStore::commit_pending(reason);
}
