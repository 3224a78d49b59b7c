/*
 * Each event is stored under the mutex before the notify, so one that comes before wait() is
 * called still ends the wait at once.
 */
#include "PhoneEnd.h"

void PhoneEnd::stop_signal_came()
{
    std::lock_guard lock(m_mutex);
    m_outcome.stop_signal = true;
    m_changed.notify_all();
}

void PhoneEnd::program_ended(int exit_code)
{
    std::lock_guard lock(m_mutex);
    m_outcome.exit_code = exit_code;
    m_changed.notify_all();
}

PhoneEnd::Outcome PhoneEnd::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_outcome.stop_signal || m_outcome.exit_code; });
    return m_outcome;
}
