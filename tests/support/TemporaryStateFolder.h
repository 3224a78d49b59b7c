// A fresh state folder for one test: the "device" subfolder of a temporary
// folder, the kernel's state folder while it lives (its parent stands outside
// the device, for links that lead out).
#pragma once

#include "TemporaryFolder.h"

#include <kernel/Environment.h>

#include <filesystem>
#include <string_view>

class TemporaryStateFolder {
public:
    explicit TemporaryStateFolder(std::string_view name = "device")
        : m_root(name)
    {
        m_folder = m_root.path() / "device";
        std::error_code ignored;
        std::filesystem::create_directory(m_folder, ignored);
        Kernel::set_state_folder(m_folder);
    }
    ~TemporaryStateFolder() { Kernel::set_state_folder({}); }

    // The state folder itself.
    std::filesystem::path const& folder() const { return m_folder; }
    // Its parent: outside the device, for links that lead out.
    std::filesystem::path const& outside() const { return m_root.path(); }

private:
    TemporaryFolder m_root;
    std::filesystem::path m_folder;
};
