// Device path parsing and the component-by-component walk below the state
// folder.
#include "DevicePath.h"

#include "Environment.h"
#include "Utf.h"
#include <kernel/PrivateFiles.h>

#include <windef.h>
#include <winerror.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kernel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other)
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

static bool is_forbidden(char16_t c)
{
    // The characters no file name on the device may hold.
    return c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

Result<std::vector<std::string>> parse_device_path(std::u16string_view path)
{
    if (path.empty())
        return Error { ERROR_PATH_NOT_FOUND };
    if (path.size() >= MAX_PATH)
        return Error { ERROR_FILENAME_EXCED_RANGE };
    // A leading '/' is a host path, "\\" a network path, ':' a drive or a
    // stream: none of them is on the device.
    if (path[0] == u'/')
        return Error { ERROR_ACCESS_DENIED };
    if (path.size() >= 2 && (path[0] == u'\\') && (path[1] == u'\\' || path[1] == u'/'))
        return Error { ERROR_BAD_PATHNAME };
    if (path.find(u':') != path.npos)
        return Error { ERROR_INVALID_NAME };

    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == path.npos)
            end = path.size();
        std::u16string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == u".")
            continue;
        // The device has no current folder, so ".." never means anything
        // but leaving the place the path names.
        if (component == u"..")
            return Error { ERROR_ACCESS_DENIED };
        for (char16_t c : component) {
            if (is_forbidden(c))
                return Error { ERROR_INVALID_NAME };
        }
        auto name = strict_utf8_from_utf16(component);
        if (!name)
            return Error { ERROR_INVALID_NAME };
        components.push_back(std::move(*name));
    }
    return components;
}

ErrorCode error_from_errno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EIO:
        return ERROR_IO_DEVICE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

Result<ParentFolder> open_parent_folder(std::u16string_view device_path)
{
    auto components = parse_device_path(device_path);
    if (!components)
        return Error { components.error() };
    auto const& folder = state_folder();
    if (folder.empty())
        return Error { ERROR_PATH_NOT_FOUND };
    UniqueFd current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0)
        return Error { ERROR_PATH_NOT_FOUND };
    // Every folder on the way must be the user's own and closed to others,
    // or what it holds could have been placed or swapped by someone else.
    auto is_private = [](int fd) {
        struct stat info { };
        return ::fstat(fd, &info) == 0 && !private_entry_problem(info, EntryKind::Folder);
    };
    if (!is_private(current.get()))
        return Error { ERROR_ACCESS_DENIED };
    auto& names = components.value();
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        int next = ::openat(current.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            int error = errno;
            // O_NOFOLLOW reports a link as ELOOP (or ENOTDIR with
            // O_DIRECTORY on some kernels): tell the two apart.
            struct stat info { };
            if (::fstatat(current.get(), names[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(info.st_mode))
                return Error { ERROR_ACCESS_DENIED };
            return Error { error == ENOENT || error == ENOTDIR ? ErrorCode(ERROR_PATH_NOT_FOUND)
                                                               : error_from_errno(error) };
        }
        current = UniqueFd(next);
        if (!is_private(current.get()))
            return Error { ERROR_ACCESS_DENIED };
    }
    return ParentFolder { std::move(current), names.empty() ? std::string() : names.back() };
}

Result<std::filesystem::path> host_path_for(std::u16string_view device_path)
{
    auto components = parse_device_path(device_path);
    if (!components)
        return Error { components.error() };
    auto const& folder = state_folder();
    if (folder.empty())
        return Error { ERROR_PATH_NOT_FOUND };
    std::filesystem::path path = folder;
    for (auto const& name : components.value()) {
        path /= name;
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            continue; // a part that does not exist yet cannot be a link
        if (S_ISLNK(info.st_mode))
            return Error { ERROR_ACCESS_DENIED };
    }
    return path;
}

}
