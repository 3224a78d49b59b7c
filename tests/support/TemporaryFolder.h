// A fresh folder of a test's own under the system's temporary folder,
// removed with everything in it when it goes. Header-only and free of the
// platform, so tests of any layer (even those that only run the program)
// can use it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view name = "test")
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("vantrel-" + std::string(name) + "-XXXXXX"))
                  .string();
        if (char* made = mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TemporaryFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    // Empty when the folder could not be made.
    std::filesystem::path const& path() const { return m_path; }
    // Leaves the folder behind for a look (a failed case's state).
    void keep() { m_path.clear(); }

private:
    std::filesystem::path m_path;
};
