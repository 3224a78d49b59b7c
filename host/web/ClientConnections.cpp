// The web server's connection bookkeeping: see ClientConnections.h.
#include "ClientConnections.h"

#include <optional>
#include <sys/socket.h>

namespace Web {

// Tracks the open client sockets and shuts down those whose request head is late, the oldest
// unauthorised ones above the limit, and the upgraded ones when asked. The server reports a
// connection's progress with the pointer that opened() returned, which is valid until closed().
// One mutex guards all entries, and a watch thread sleeps until the earliest deadline. Dropping
// shuts the socket down but leaves the entry in the list until closed().
class ClientConnections::Entry {
public:
    int socket { -1 };
    bool authorised { false };
    bool dropped { false };
    bool upgraded { false };
    // While it waits for a request's head: by when it must have come.
    std::optional<Clock::time_point> head_deadline;
    // Lets closed() erase the entry without a search; list iterators and pointers stay valid while
    // other entries come and go.
    std::list<Entry>::iterator self;
};

ClientConnections::ClientConnections(ConnectionLimits limits)
    : m_limits(limits)
    , m_watch([this] { watch_deadlines(); })
{
}

ClientConnections::~ClientConnections()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the watch cannot miss the wake-up between testing the flag and
        // going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_watch.join();
}

ClientConnections::Entry* ClientConnections::opened(int socket)
{
    std::lock_guard lock(m_mutex);
    auto& entry = m_entries.emplace_back();
    entry.socket = socket;
    entry.head_deadline = Clock::now() + m_limits.head_time;
    entry.self = std::prev(m_entries.end());
    size_t anonymous = count_anonymous();
    // Goes from the oldest entry on. With a limit of 2 and a third unauthorised connection, the
    // first one is dropped and the newcomer stays.
    for (auto& each : m_entries) {
        if (anonymous <= m_limits.anonymous)
            break;
        if (!each.authorised && !each.dropped) {
            drop(each);
            --anonymous;
        }
    }
    m_changed.notify_all();
    return &entry;
}

void ClientConnections::closed(Entry* entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(entry->self);
}

void ClientConnections::head_received(Entry* entry, bool authorised)
{
    std::lock_guard lock(m_mutex);
    entry->head_deadline.reset();
    // Once authorised, a connection stays so, even if a later request on it is not.
    entry->authorised = entry->authorised || authorised;
}

void ClientConnections::request_done(Entry* entry)
{
    {
        std::lock_guard lock(m_mutex);
        // An upgraded connection sends no further request heads, so a deadline would cut it off.
        if (!entry->upgraded)
            entry->head_deadline = Clock::now() + m_limits.next_head_time;
    }
    // Wakes the watch, whose current sleep may end later than the new deadline or have no end.
    m_changed.notify_all();
}

void ClientConnections::upgraded(Entry* entry)
{
    std::lock_guard lock(m_mutex);
    entry->upgraded = true;
    entry->head_deadline.reset();
    // One upgraded as the server stops would keep its protocol running.
    if (m_upgraded_dropped)
        drop(*entry);
}

void ClientConnections::authorised(Entry* entry)
{
    std::lock_guard lock(m_mutex);
    entry->authorised = true;
}

void ClientConnections::drop_upgraded()
{
    std::lock_guard lock(m_mutex);
    // Remembered, so that a connection upgraded after this pass is dropped in upgraded().
    m_upgraded_dropped = true;
    for (auto& entry : m_entries) {
        if (entry.upgraded && !entry.dropped)
            drop(entry);
    }
}

size_t ClientConnections::anonymous_count() const
{
    std::lock_guard lock(m_mutex);
    return count_anonymous();
}

size_t ClientConnections::open_count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

// The caller holds m_mutex. Dropped entries are left out, although they stay listed until
// closed().
size_t ClientConnections::count_anonymous() const
{
    size_t anonymous = 0;
    for (auto const& each : m_entries)
        anonymous += !each.authorised && !each.dropped;
    return anonymous;
}

size_t ClientConnections::dropped_count() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// Under the lock, so the descriptor is still the connection's: the server
// closes it only after closed(), which takes the same lock.
void ClientConnections::drop(Entry& entry)
{
    entry.dropped = true;
    // Cleared so that the watch does not meet the expired deadline again on its next pass.
    entry.head_deadline.reset();
    ++m_dropped;
    ::shutdown(entry.socket, SHUT_RDWR);
}

void ClientConnections::watch_deadlines()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Deadlines are read afresh on each pass, so an early wake-up does no harm. With heads due
        // in 3 and 5 seconds it sleeps for 3, drops the first and then waits for the second.
        auto now = Clock::now();
        std::optional<Clock::time_point> next;
        for (auto& entry : m_entries) {
            if (!entry.head_deadline)
                continue;
            if (*entry.head_deadline <= now)
                drop(entry);
            else if (!next || *entry.head_deadline < *next)
                next = entry.head_deadline;
        }
        // Asleep while no connection waits for a head.
        if (next)
            m_changed.wait_until(lock, *next);
        else
            m_changed.wait(lock);
    }
}

}
