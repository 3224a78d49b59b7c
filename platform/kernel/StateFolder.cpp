// The state folder: default location, creation with private rights, the
// flock-based single-device lock, and the record of the running device.
#include "StateFolder.h"

#include "DevicePath.h"
#include "Environment.h"
#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kernel {

namespace {

    constexpr char const* lock_file_name = "device.lock";
    constexpr char const* record_file_name = "running-device";

    std::string describe_errno(int error)
    {
        return std::strerror(error);
    }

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
    auto home = home_folder_path();
    if (home.empty())
        return {};
    return home / ".local" / "share" / "vantrel";
}

std::filesystem::path home_folder_path()
{
    char const* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        passwd const* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return home;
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
    // The folder holds the user's dues: it must be ours and private. An
    // existing folder is used as it is or not at all; its rights are never
    // changed, since it may be a folder others rely on (/tmp, a home).
    if (auto problem = private_path_problem(path, EntryKind::Folder))
        return unusable(*problem);
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (folder.get() < 0)
        return unusable(describe_errno(errno));

    int lock_fd = open_private_file(folder.get(), lock_file_name, O_RDWR);
    if (lock_fd < 0 && errno == ENOENT) {
        lock_fd = create_private_file(folder.get(), lock_file_name, O_RDWR);
        // A second first start made it in between: it is the one to lock,
        // and the flock below tells which of the two starts runs.
        if (lock_fd < 0 && errno == EEXIST)
            lock_fd = open_private_file(folder.get(), lock_file_name, O_RDWR);
    }
    if (lock_fd < 0) {
        int open_error = errno;
        // A refusal (EACCES) may be the file's own rights or owner, which
        // say more than the errno; anything else is said as it is.
        if (open_error == EACCES) {
            struct stat info { };
            if (::fstatat(folder.get(), lock_file_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (auto problem = private_entry_problem(info, EntryKind::File))
                    return unusable(std::string(lock_file_name) + ": " + *problem);
            }
        }
        return unusable(std::string(lock_file_name) + ": " + describe_errno(open_error));
    }
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        int lock_error = errno;
        ::close(lock_fd);
        if (lock_error != EWOULDBLOCK)
            return unusable("cannot lock it: " + describe_errno(lock_error));
        result.failure = Failure::InUse;
        result.message = "another Vantrel device is running on " + path.string();
        if (auto running = running_device(path); running && running->pid)
            result.message += " (process " + std::to_string(running->pid)
                + (running->url.empty() ? "" : ", " + running->url) + ")";
        return result;
    }

    // "My Documents" exists from the device's first start, as on a phone.
    if (auto problem = ensure_private_folder(folder.get(), "My Documents")) {
        ::close(lock_fd);
        return unusable("My Documents: " + *problem);
    }

    result.folder = std::unique_ptr<StateFolder>(new StateFolder(path, lock_fd));
    if (!result.folder->write_record({})) {
        // Read before the folder's clean-up, whose unlink and close set
        // errno of their own.
        int write_error = errno;
        result.folder.reset();
        return unusable("cannot write to it: " + describe_errno(write_error));
    }
    return result;
}

void StateFolder::make_current() const
{
    set_state_folder(m_path);
}

bool StateFolder::record_url(std::string const& url)
{
    m_url = url;
    return write_record(url);
}

void StateFolder::remove_record() const
{
    ::unlink((m_path / record_file_name).c_str());
}

bool StateFolder::record_feed_port(int port)
{
    m_feed_port = port;
    return write_record(m_url);
}

bool StateFolder::record_stopping()
{
    return write_record(m_url, true);
}

bool StateFolder::write_record(std::string const& url, bool stopping)
{
    // Written aside and renamed, so a reader sees a whole record or none.
    std::filesystem::path record = m_path / record_file_name;
    std::filesystem::path temporary = m_path / (std::string(record_file_name) + ".new");
    // Private from its first byte: the record holds the page's token. A
    // leftover temporary is never reopened, whoever made it.
    UniqueFd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (folder.get() < 0)
        return false;
    std::string temporary_name = temporary.filename().string();
    int fd = recreate_private_file(folder.get(), temporary_name.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    std::string text = "pid " + std::to_string(::getpid()) + "\nurl " + url + "\n"
        + (m_feed_port > 0 ? "feed " + std::to_string(m_feed_port) + "\n" : "")
        + (stopping ? "stopping\n" : "");
    ssize_t wrote = ::write(fd, text.data(), text.size());
    // A short write sets no errno: the disk is full.
    int error = wrote < 0 ? errno : ENOSPC;
    bool written = wrote == ssize_t(text.size());
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), record.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        // The caller tells the user why: the failed call's error, not the
        // clean-up's.
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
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
    // The record is read only when it is the device's own, and only so far.
    UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    UniqueFd record(
        folder_fd.get() < 0 ? -1 : open_private_file(folder_fd.get(), record_file_name, O_RDONLY));
    if (record.get() < 0)
        return device;
    char buffer[4096];
    ssize_t length = ::read(record.get(), buffer, sizeof buffer);
    std::istringstream in(std::string(buffer, length > 0 ? size_t(length) : 0));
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
        else if (key == "feed")
            device.feed_port = std::atoi(value.c_str());
    }
    return device;
}

}
