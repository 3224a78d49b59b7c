// The single-instance socket: a listener thread that answers "front" with
// "ok" after the device has brought the program forward, and the client a
// second start uses. Peers of another user are refused (SO_PEERCRED).
#include "SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Device {

namespace {

    // Lets a second start hand over to the device already running on the same folder, in one short
    // exchange over a Unix socket. The listener's constructor binds the socket and starts a thread
    // in serve(), which passes each connection to answer(). The client connects, sends the request
    // line and waits for the reply line. The destructor wakes the thread through a pipe and joins
    // it before closing the descriptors the thread uses.
    constexpr char const* socket_name = "device.socket";
    constexpr char const* request = "front\n";
    constexpr char const* reply = "ok\n";
    constexpr int answer_timeout_ms = 5000;

    // False when the path and its closing zero do not fit in sun_path, which has 108 bytes on
    // Linux, so 107 are left for the path.
    bool socket_address(std::filesystem::path const& path, sockaddr_un& address)
    {
        address = {};
        address.sun_family = AF_UNIX;
        std::string text = path.string();
        if (text.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        return true;
    }

    // Reads up to a newline or `limit` bytes, waiting at most the timeout.
    std::string read_line(int fd, size_t limit)
    {
        std::string line;
        char c;
        while (line.size() < limit) {
            pollfd ready { fd, POLLIN, 0 };
            // A timeout, an error or the end of the stream returns what has come so far, which
            // without its newline matches neither message.
            if (::poll(&ready, 1, answer_timeout_ms) <= 0)
                break;
            if (::read(fd, &c, 1) != 1)
                break;
            line += c;
            if (c == '\n')
                break;
        }
        return line;
    }

    bool write_all(int fd, std::string_view text)
    {
        while (!text.empty()) {
            // One send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE, which by default ends the process.
            ssize_t written = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            text.remove_prefix(size_t(written));
        }
        return true;
    }

}

std::filesystem::path single_instance_socket_path(std::filesystem::path const& folder)
{
    return folder / socket_name;
}

SingleInstanceListener::SingleInstanceListener(
    std::filesystem::path const& folder, std::function<void()> show_program)
    : m_path(single_instance_socket_path(folder))
    , m_show_program(std::move(show_program))
{
    sockaddr_un address;
    if (!socket_address(m_path, address)) {
        m_error = "the state folder's path is too long for its socket";
        return;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    ::unlink(m_path.c_str());
    // Made with mode 0600 from the start: no moment where others may connect.
    mode_t old_mask = ::umask(0177);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old_mask);
    if (bound != 0 || ::listen(fd, 4) != 0 || ::pipe2(m_stop_pipe, O_CLOEXEC) != 0) {
        // Read before the cleanup calls below, which may change errno.
        m_error = std::strerror(errno);
        ::close(fd);
        ::unlink(m_path.c_str());
        return;
    }
    // Set only when the socket and the pipe are ready, so listening() and the destructor see a
    // failed start as no listener. It must precede the thread, which polls it.
    m_socket = fd;
    m_thread = std::thread([this] { serve(); });
}

SingleInstanceListener::~SingleInstanceListener()
{
    if (m_socket < 0)
        return;
    char stop = 1;
    [[maybe_unused]] auto written = ::write(m_stop_pipe[1], &stop, 1);
    // Waits for a request in progress, including its show_program call, to finish.
    m_thread.join();
    ::close(m_socket);
    ::close(m_stop_pipe[0]);
    ::close(m_stop_pipe[1]);
    ::unlink(m_path.c_str());
}

void SingleInstanceListener::serve()
{
    for (;;) {
        pollfd ready[2] = { { m_socket, POLLIN, 0 }, { m_stop_pipe[0], POLLIN, 0 } };
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before the socket, so a waiting connection does not hold up the stop.
        if (ready[1].revents)
            return;
        if (!(ready[0].revents & POLLIN))
            continue;
        int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

// Serves one connection at a time on the listener's thread. A refused peer gets no reply, only the
// close that follows in serve().
void SingleInstanceListener::answer(int connection)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return;
    if (read_line(connection, 16) != request)
        return;
    m_show_program();
    write_all(connection, reply);
}

bool ask_running_device_to_show_program(std::filesystem::path const& folder)
{
    sockaddr_un address;
    if (!socket_address(single_instance_socket_path(folder), address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Each step runs only if the one before it succeeded. A socket file left with no listener
    // behind it fails at connect.
    bool done = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && write_all(fd, request) && read_line(fd, 16) == reply;
    ::close(fd);
    return done;
}

}
