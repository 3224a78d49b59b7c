// The device's process-wide values: see ProcessValues.h.
#include "ProcessValues.h"
#include "ScreenTree.h"

#include <gdi/GdiDevice.h>
#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>
#include <user/WindowSystem.h>

namespace Device {

// Hands the clock, screen, host and, given a state folder, its object store to modules that keep
// them process-wide; the destructor closes the store before it withdraws host and clock. Both are
// passed by address, so they must outlive this object.
ProcessValues::ProcessValues(DeviceClock& clock, User::Host& host, User::ScreenProfile const& profile,
    std::optional<std::filesystem::path> const& state_folder)
{
    Kernel::set_clock(&clock);
    Gdi::set_screen_dpi(profile.dpi);
    Gdi::set_screen_size(profile.width, profile.height);
    User::set_host(&host);
    User::start_windows();
    install_screen_tree();
    if (state_folder) {
        Kernel::set_state_folder(*state_folder);
        // Set before the attempt, so the destructor calls close() after a failed open as well.
        m_store_opened = true;
        std::string reason;
        if (!ObjectStore::open(ObjectStore::store_file_in(*state_folder), &reason))
            m_store_problem = reason.empty() ? std::string("the store could not be opened") : reason;
    }
}

ProcessValues::~ProcessValues()
{
    if (m_store_opened)
        ObjectStore::close();
    User::set_host(nullptr);
    Kernel::set_clock(nullptr);
}

}
