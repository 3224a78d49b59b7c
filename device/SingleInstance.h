// One device per state folder, across processes: the running device listens
// on a Unix socket in its state folder (mode 0600 in a 0700 folder; only
// the same user's processes are answered), and a second start asks it to
// bring the program to the front instead of starting a second device.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Device {

// The socket's path in a state folder.
std::filesystem::path single_instance_socket_path(std::filesystem::path const& folder);

class SingleInstanceListener {
public:
    // Listens in `folder` (which the caller holds the lock of, so a socket
    // left there is stale and is replaced). `show_program` runs on the
    // listener's thread for each request. Check listening().
    SingleInstanceListener(std::filesystem::path const& folder, std::function<void()> show_program);
    ~SingleInstanceListener();

    SingleInstanceListener(SingleInstanceListener const&) = delete;
    SingleInstanceListener& operator=(SingleInstanceListener const&) = delete;

    bool listening() const { return m_socket >= 0; }
    // Why it does not listen, for the user.
    std::string const& error() const { return m_error; }

private:
    void serve();
    void answer(int connection);

    std::filesystem::path m_path;
    std::function<void()> m_show_program;
    int m_socket { -1 };
    int m_stop_pipe[2] { -1, -1 };
    std::string m_error;
    std::thread m_thread;
};

// Asks the device running on `folder` to bring the program to the front.
// True once it has done so; false when nothing answers within a few seconds.
bool ask_running_device_to_show_program(std::filesystem::path const& folder);

}
