// SIGINT, SIGTERM and SIGHUP stop the phone. The orderly stop (the pages
// told, the server closed, the GUI thread ended) gets a short grace; when
// it is not over by then (the GUI thread may be deep in a long action, a
// client may hold the server) the process removes what a stop removes and
// ends at once. An action not yet committed is then simply not committed:
// only the GUI thread commits, and the store's journal drops what it had
// not finished. A second signal ends the wait at once.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

class StopSignals {
public:
    // Installs the handlers. `on_request` runs on the watchdog thread as soon
    // as the first stop signal comes; `emergency_cleanup` runs there when the
    // grace runs out, just before the process ends.
    StopSignals(std::chrono::milliseconds grace, std::function<void()> on_request,
        std::function<void()> emergency_cleanup);
    // Puts the default handlers back and ends the watchdog.
    ~StopSignals();
    StopSignals(StopSignals const&) = delete;
    StopSignals& operator=(StopSignals const&) = delete;

    // Whether a stop signal has come.
    bool requested() const;
    // The orderly stop is over: the watchdog stands down.
    void stopped();

private:
    void watch();

    std::chrono::milliseconds m_grace;
    std::function<void()> m_on_request;
    std::function<void()> m_cleanup;
    int m_pipe[2] { -1, -1 };
    std::mutex m_mutex;
    bool m_stopped { false };
    std::thread m_watchdog;
};
