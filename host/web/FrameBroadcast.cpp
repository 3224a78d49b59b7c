// The event streams' shared wait on the phone: see FrameBroadcast.h.
#include "FrameBroadcast.h"

namespace Web {

FrameBroadcast::FrameBroadcast(PhoneLink& phone, Formats formats, std::chrono::milliseconds end_look)
    : m_phone(phone)
    , m_formats(std::move(formats))
    , m_end_look(end_look)
    , m_thread([this] { run(); })
{
}

FrameBroadcast::~FrameBroadcast()
{
    stop();
    m_thread.join();
}

void FrameBroadcast::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_phone.release_frame_waits();
}

void FrameBroadcast::run()
{
    uint64_t sequence = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || m_subscribers > 0; });
        if (m_stopping)
            return;
        lock.unlock();
        auto ending = m_formats.end_reason();
        std::shared_ptr<PhoneFrame const> frame;
        if (!ending) {
            frame = m_phone.wait_for_frame(sequence, m_end_look);
            ending = m_formats.end_reason();
        }
        lock.lock();
        if (ending) {
            if (!m_latest || !m_latest->last)
                publish(Event { 0, std::make_shared<std::string const>(m_formats.end(*ending)), true });
            // The phone is off: nothing to wait for on it but its return
            // (a program started afresh).
            m_changed.wait_for(lock, m_end_look, [&] { return m_stopping; });
            sequence = 0;
            continue;
        }
        if (frame && frame->sequence > sequence) {
            sequence = frame->sequence;
            lock.unlock();
            auto text = std::make_shared<std::string const>(m_formats.frame(*frame));
            lock.lock();
            publish(Event { 0, std::move(text), false });
        }
        // With no stream left, the next one starts from the phone's frame
        // of then, not from one that may be long gone.
        if (m_subscribers == 0) {
            m_latest.reset();
            sequence = 0;
        }
    }
}

void FrameBroadcast::publish(Event event)
{
    event.number = m_next_number++;
    m_latest = std::move(event);
    m_changed.notify_all();
}

FrameBroadcast::Subscription::Subscription(FrameBroadcast& broadcast)
    : m_broadcast(broadcast)
{
    {
        std::lock_guard lock(broadcast.m_mutex);
        ++broadcast.m_subscribers;
        // An end told before may be over (the program started afresh): the
        // waiting thread tells it again if it still holds.
        if (broadcast.m_latest && broadcast.m_latest->last)
            broadcast.m_latest.reset();
    }
    broadcast.m_changed.notify_all();
}

FrameBroadcast::Subscription::~Subscription()
{
    std::lock_guard lock(m_broadcast.m_mutex);
    --m_broadcast.m_subscribers;
}

std::optional<FrameBroadcast::Event> FrameBroadcast::Subscription::next(std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_broadcast.m_mutex);
    bool const came = m_broadcast.m_changed.wait_for(lock, patience, [&] {
        return m_broadcast.m_stopping || m_cancelled
            || (m_broadcast.m_latest && m_broadcast.m_latest->number > m_seen);
    });
    if (!came || m_broadcast.m_stopping || m_cancelled)
        return std::nullopt;
    m_seen = m_broadcast.m_latest->number;
    return m_broadcast.m_latest;
}

bool FrameBroadcast::Subscription::stopped() const
{
    std::lock_guard lock(m_broadcast.m_mutex);
    return m_broadcast.m_stopping || m_cancelled;
}

void FrameBroadcast::Subscription::cancel()
{
    {
        std::lock_guard lock(m_broadcast.m_mutex);
        m_cancelled = true;
    }
    m_broadcast.m_changed.notify_all();
}

}
