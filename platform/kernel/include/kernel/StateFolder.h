// The device's state folder on the host: where it is by default, how it is
// created (mode 0700, with "My Documents" inside), and the lock that keeps a
// second device process off a folder that one already runs on. The running
// device records its process id and, once the web front end has one, the
// URL of its page, so a second start can hand over to it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Kernel {

// $XDG_DATA_HOME/vantrel when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/vantrel; empty when neither can be found.
std::filesystem::path default_state_folder_path();

// $HOME when it is an absolute path, else the user's home in the password
// database; empty when neither is known.
std::filesystem::path home_folder_path();

struct RunningDevice {
    pid_t pid { 0 };
    std::string url; // empty until the web front end records it
    bool stopping { false }; // it is going off and will let the folder go
    int feed_port { 0 }; // the port it serves the calendar feed on; 0 for none
};

class StateFolder {
public:
    enum class Failure {
        InUse, // another device holds the folder's lock
        Unusable, // cannot be created, is not a folder, belongs to someone else, ...
    };
    struct OpenResult {
        std::unique_ptr<StateFolder> folder;
        Failure failure { Failure::Unusable };
        std::string message; // for the user, naming the folder
    };

    // Creates the folder (and missing parents) with mode 0700 when absent,
    // narrows an existing folder of ours to 0700, creates "My Documents",
    // and takes the folder's lock. Does not make it the kernel's state
    // folder; call make_current for that.
    static OpenResult open(std::filesystem::path const&);

    ~StateFolder();
    StateFolder(StateFolder const&) = delete;
    StateFolder& operator=(StateFolder const&) = delete;

    // The folder's canonical path.
    std::filesystem::path const& path() const { return m_path; }
    // Sets the kernel's state folder to this one.
    void make_current() const;
    // Records the page's URL for a later start to find.
    bool record_url(std::string const& url);
    // Records the port this device serves the calendar feed on, so that
    // `vantrel feed` prints the address that works while it runs.
    bool record_feed_port(int port);
    // Records that this device is going off, so a start meanwhile waits for
    // the folder instead of asking a device that will not answer.
    bool record_stopping();
    // Removes the record at once, from any thread: for a process that is
    // about to end without unwinding.
    void remove_record() const;

private:
    StateFolder(std::filesystem::path, int lock_fd);
    bool write_record(std::string const& url, bool stopping = false);

    std::string m_url;
    int m_feed_port { 0 };
    std::filesystem::path m_path;
    int m_lock_fd { -1 };
};

// The device that holds the folder's lock, if any. Safe to call while that
// device runs, from any process.
std::optional<RunningDevice> running_device(std::filesystem::path const& folder);

}
