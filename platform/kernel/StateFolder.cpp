// The state folder: default location, creation with private rights, the
// flock-based single-device lock, and the record of the running device.
#include "StateFolder.h"

#include "Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kernel {

namespace {

constexpr char const* lock_file_name = "device.lock";
constexpr char const* record_file_name = "running-device";

std::string describe_errno(int error) { return std::strerror(error); }

// mkdir -p with mode 0700 for each level it creates.
bool create_folders(std::filesystem::path const& path, int& error)
{
    std::filesystem::path partial;
    for (auto const& part : path) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    return true;
}

}

std::filesystem::path default_state_folder_path()
{
    // XDG base directories that are not absolute are ignored.
    char const* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/')
        return std::filesystem::path(data_home) / "vantrel";
    char const* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        passwd const* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".local" / "share" / "vantrel";
}

StateFolder::StateFolder(std::filesystem::path path, int lock_fd)
    : m_path(std::move(path))
    , m_lock_fd(lock_fd)
{
}

StateFolder::~StateFolder()
{
    // The record goes before the lock; readers check the lock first, so
    // they never trust a record its device has let go of.
    ::unlink((m_path / record_file_name).c_str());
    ::close(m_lock_fd);
}

StateFolder::OpenResult StateFolder::open(std::filesystem::path const& requested)
{
    OpenResult result;
    auto unusable = [&](std::string why) {
        result.failure = Failure::Unusable;
        result.message = "cannot use " + requested.string() + " as the device's state folder: " + why;
        return std::move(result);
    };
    if (requested.empty())
        return unusable("no folder given and no home folder known");

    std::filesystem::path absolute = std::filesystem::absolute(requested);
    int error = 0;
    if (!create_folders(absolute, error))
        return unusable(describe_errno(error));

    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical(absolute, ec);
    if (ec)
        return unusable(ec.message());
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return unusable(describe_errno(errno));
    if (!S_ISDIR(info.st_mode))
        return unusable("it is not a folder");
    // The folder holds the user's dues: it must be ours and private. A
    // folder of ours with wider rights (made by hand, or by an umask) is
    // narrowed; someone else's folder is not touched.
    if (info.st_uid != ::geteuid())
        return unusable("it belongs to another user");
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return unusable("cannot make it private: " + describe_errno(errno));

    int lock_fd = ::open((path / lock_file_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0)
        return unusable(describe_errno(errno));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        int lock_error = errno;
        ::close(lock_fd);
        if (lock_error != EWOULDBLOCK)
            return unusable("cannot lock it: " + describe_errno(lock_error));
        result.failure = Failure::InUse;
        result.message = "another Vantrel device is running on " + path.string();
        if (auto running = running_device(path); running && running->pid)
            result.message += " (process " + std::to_string(running->pid) + (running->url.empty() ? "" : ", " + running->url) + ")";
        return result;
    }

    // "My Documents" exists from the device's first start, as on a phone.
    std::filesystem::path documents = path / "My Documents";
    if (::mkdir(documents.c_str(), 0700) != 0 && errno != EEXIST) {
        ::close(lock_fd);
        return unusable("cannot create My Documents: " + describe_errno(errno));
    }

    result.folder = std::unique_ptr<StateFolder>(new StateFolder(path, lock_fd));
    if (!result.folder->write_record({})) {
        result.folder.reset();
        return unusable("cannot write to it: " + describe_errno(errno));
    }
    return result;
}

void StateFolder::make_current() const { set_state_folder(m_path); }

bool StateFolder::record_url(std::string const& url)
{
    m_url = url;
    return write_record(url);
}

bool StateFolder::record_stopping() { return write_record(m_url, true); }

bool StateFolder::write_record(std::string const& url, bool stopping)
{
    // Written aside and renamed, so a reader sees a whole record or none.
    std::filesystem::path record = m_path / record_file_name;
    std::filesystem::path temporary = m_path / (std::string(record_file_name) + ".new");
    // Private from its first byte: the record holds the page's token.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::string text = "pid " + std::to_string(::getpid()) + "\nurl " + url + "\n" + (stopping ? "stopping\n" : "");
    bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    return ::rename(temporary.c_str(), record.c_str()) == 0;
}

std::optional<RunningDevice> running_device(std::filesystem::path const& folder)
{
    int fd = ::open((folder / lock_file_name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    // If we can take the lock, nobody holds it.
    bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    if (free)
        return std::nullopt;

    RunningDevice device;
    std::ifstream in(folder / record_file_name);
    std::string line;
    while (std::getline(in, line)) {
        auto space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "pid")
            device.pid = pid_t(std::atol(value.c_str()));
        else if (key == "url")
            device.url = value;
        else if (key == "stopping")
            device.stopping = true;
    }
    return device;
}

}
