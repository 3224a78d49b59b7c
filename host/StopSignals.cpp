// The stop signals' handlers and the watchdog that bounds the stop.
#include "StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Turns a stop signal into a bounded shutdown. The handler only sets a flag and writes a byte to a
// pipe; the watchdog thread reads it, runs the request callback outside signal context, then waits
// for stopped() or the end of the grace. If the grace wins, it runs the cleanup and ends the
// process. The handler reaches this state through file-wide variables, so one object at a time can
// own the signals.
constexpr int stop_signals[] = { SIGINT, SIGTERM, SIGHUP };

std::atomic<bool> g_requested { false };
std::atomic<int> g_pipe_write { -1 };

void on_stop_signal(int)
{
    // Only async-signal-safe work: a flag and a byte to the watchdog.
    int saved = errno;
    g_requested = true;
    int fd = g_pipe_write;
    if (fd >= 0) {
        char byte = 's';
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    }
    // The interrupted code may be about to read errno, which write can change.
    errno = saved;
}

}

StopSignals::StopSignals(std::chrono::milliseconds grace, std::function<void()> on_request,
    std::function<void()> emergency_cleanup)
    : m_grace(grace)
    , m_on_request(std::move(on_request))
    , m_cleanup(std::move(emergency_cleanup))
{
    // Non-blocking, so a full pipe cannot hang the handler. If this fails, the handler sets only
    // the flag and watch() returns at once.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_pipe[0] = m_pipe[1] = -1;
    g_requested = false;
    // Published before the handlers are installed, so the first signal already finds the pipe.
    g_pipe_write = m_pipe[1];
    m_watchdog = std::thread([this] { watch(); });
    struct sigaction action { };
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : stop_signals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (int signal : stop_signals)
        std::signal(signal, SIG_DFL);
    stopped();
    g_pipe_write = -1;
    if (m_pipe[1] >= 0) {
        char byte = 'q';
        [[maybe_unused]] auto written = ::write(m_pipe[1], &byte, 1);
    }
    if (m_watchdog.joinable())
        m_watchdog.join();
    for (int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool StopSignals::requested() const
{
    return g_requested;
}

void StopSignals::stopped()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

void StopSignals::watch()
{
    if (m_pipe[0] < 0)
        return;
    pollfd waiting { m_pipe[0], POLLIN, 0 };
    // Gives 0 on a timeout, an interrupted poll or a failed read, so callers simply ask again.
    auto next_byte = [&](int timeout_ms) -> char {
        if (::poll(&waiting, 1, timeout_ms) <= 0)
            return 0;
        char byte = 0;
        return ::read(m_pipe[0], &byte, 1) == 1 ? byte : 0;
    };
    char first = 0;
    while (first == 0)
        first = next_byte(-1);
    if (first == 'q')
        return;
    // The flag was set before the byte was written.
    if (m_on_request)
        m_on_request();
    auto deadline = std::chrono::steady_clock::now() + m_grace;
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopped && std::chrono::steady_clock::now() < deadline) {
            // Released while polling, or stopped() would block on the mutex for up to 10 ms a
            // turn.
            lock.unlock();
            // A second signal, or the end of this object, cuts the wait short.
            char again = next_byte(10);
            lock.lock();
            if (again == 'q')
                return;
            if (again == 's')
                break;
        }
        // Looked at again because stopped() may have come just as the deadline passed or a second
        // signal broke the loop.
        if (m_stopped)
            return;
    }
    if (m_cleanup)
        m_cleanup();
    static char const said[] = "vantrel: the phone is off\n";
    [[maybe_unused]] auto written = ::write(1, said, sizeof said - 1);
    ::_exit(0);
}
