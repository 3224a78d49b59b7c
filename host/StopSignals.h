// SIGINT, SIGTERM and SIGHUP stop the phone. The orderly stop (the pages
// told, the server closed, the GUI thread ended) gets a short grace; when
// it is not over by then (the GUI thread may be deep in a long action, a
// client may hold the server) the process removes what a stop removes and
// ends at once. An action not yet committed is then simply not committed:
// only the GUI thread commits, and the store's journal drops what it had
// not finished. A second signal ends the wait at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StopSignals {
public:
    // Installs the handlers. `emergency_cleanup` runs on the watchdog thread
    // when the grace runs out, just before the process ends.
    StopSignals(std::chrono::milliseconds grace, std::function<void()> emergency_cleanup);
    // Puts the default handlers back and ends the watchdog.
    ~StopSignals();
    StopSignals(StopSignals const&) = delete;
    StopSignals& operator=(StopSignals const&) = delete;

    // Whether a stop signal has come.
    bool requested() const;
    // Waits until a stop signal comes or `timeout` passes; whether one came.
    // An idle phone's main thread sleeps here instead of polling.
    bool wait_for_request(std::chrono::milliseconds timeout);
    // The orderly stop is over: the watchdog stands down.
    void stopped();

private:
    void watch();

    std::chrono::milliseconds m_grace;
    std::function<void()> m_cleanup;
    int m_pipe[2] { -1, -1 };
    std::mutex m_mutex;
    std::condition_variable m_request_seen;
    bool m_stopped { false };
    std::thread m_watchdog;
};
