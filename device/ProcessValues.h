// The process-wide values a device sets for the platform's modules, all in
// one place: the kernel's clock and state folder, GDI's screen, the window
// manager's host and the window tree's bars, and the state folder's object
// store. Set while the object lives; one device at a time per process.
#pragma once

#include <DeviceClock.h>
#include <user/UserHost.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Device {

class ProcessValues {
public:
    ProcessValues(DeviceClock&, User::Host&, User::ScreenProfile const&,
        std::optional<std::filesystem::path> const& state_folder);
    ~ProcessValues();

    ProcessValues(ProcessValues const&) = delete;
    ProcessValues& operator=(ProcessValues const&) = delete;

    // Why the state folder's object store could not be opened, or nullopt.
    std::optional<std::string> const& store_problem() const { return m_store_problem; }

private:
    bool m_store_opened { false };
    std::optional<std::string> m_store_problem;
};

}
