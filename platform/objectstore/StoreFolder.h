// The folder that holds a store file, open for the calls that make entries
// beside the file (its creation, the open mark) and make their names
// durable. Closed with the object.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace ObjectStore {

class StoreFolder {
public:
    explicit StoreFolder(std::filesystem::path const& store_file)
    {
        auto parent = store_file.parent_path();
        m_fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~StoreFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreFolder(StoreFolder const&) = delete;
    StoreFolder& operator=(StoreFolder const&) = delete;
    // -1, with errno set, when the folder could not be opened.
    int fd() const { return m_fd; }

private:
    int m_fd { -1 };
};

}
