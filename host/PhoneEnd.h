// What a started phone's main thread waits for: a stop signal or the
// program's own end. Both notify one condition, and the wait has no
// timeout, so an idle phone's main thread sleeps until one of them comes
// and wakes the moment it does.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

class PhoneEnd {
public:
    struct Outcome {
        bool stop_signal { false };
        // The program's exit code once it has ended.
        std::optional<int> exit_code;
    };

    // Any thread (the stop signals' watchdog).
    void stop_signal_came();
    // Any thread (the GUI thread, as its main function returns).
    void program_ended(int exit_code);
    // Until one of the two has come (at once when one already has).
    Outcome wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Outcome m_outcome;
};
