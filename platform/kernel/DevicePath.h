// Device paths ("\My Documents\Vantrel.dat") and where they lie below the
// state folder. A path is refused when it could leave the folder: ".."
// components, host-absolute paths ("/etc/passwd"), drive letters and other
// ':' forms, characters the device's file system does not allow, and any
// symbolic link on the way (the device never makes links, so one found
// there was put by someone else). Case is kept as given.
#pragma once

#include "Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Kernel {

// The components of a device path, each a UTF-8 host file name; empty for
// the root "\". Fails with ERROR_ACCESS_DENIED for a path that would leave
// the device, ERROR_INVALID_NAME for a forbidden character,
// ERROR_PATH_NOT_FOUND for an empty path and ERROR_FILENAME_EXCED_RANGE
// for one of MAX_PATH characters or more.
Result<std::vector<std::string>> parse_device_path(std::u16string_view);

// The host path of a device path below the state folder. Links on the way
// are refused (ERROR_ACCESS_DENIED); the path itself need not exist.
Result<std::filesystem::path> host_path_for(std::u16string_view device_path);

// An open directory descriptor, closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    UniqueFd(UniqueFd&& other)
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    UniqueFd& operator=(UniqueFd&& other);
    ~UniqueFd();
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd { -1 };
};

// The folder that holds a device path's last component, opened by walking
// from the state folder one component at a time without following links,
// so nothing can be swapped in between the check and the use.
struct ParentFolder {
    UniqueFd folder;
    std::string leaf; // empty for the root itself
};
Result<ParentFolder> open_parent_folder(std::u16string_view device_path);

// The Win32 code for an errno value from a file operation.
ErrorCode error_from_errno(int);

}
