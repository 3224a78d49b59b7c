// A fresh state folder for one test, made the kernel's current one and
// removed afterwards.
#pragma once

#include <kernel/Environment.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TemporaryStateFolder {
public:
    TemporaryStateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-kernel-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_root = made ? std::filesystem::path(made) : std::filesystem::path();
        m_folder = m_root / "device";
        std::filesystem::create_directory(m_folder);
        Kernel::set_state_folder(m_folder);
    }
    ~TemporaryStateFolder()
    {
        Kernel::set_state_folder({});
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // The state folder itself.
    std::filesystem::path const& folder() const { return m_folder; }
    // Its parent: outside the device, for links that lead out.
    std::filesystem::path const& outside() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
};
