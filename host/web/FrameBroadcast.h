// The event streams' (or the page sockets') one wait on the phone. However
// many are open, one thread waits for the phone's next frame, formats its
// event once and wakes the streams; an idle stream waits on the broadcast alone, so it
// costs nothing until the frame's sequence moves, and says "still here"
// only at a long interval. The thread runs only while a stream is open.
#pragma once

#include "PhoneLink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Web {

class FrameBroadcast {
public:
    struct Formats {
        std::function<std::string(PhoneFrame const&)> frame;
        std::function<std::string(std::string const& reason)> end;
        // Why the pages are told the phone is off, once it is going off.
        std::function<std::optional<std::string>()> end_reason;
    };
    // How often the waiting thread also looks whether the phone has ended
    // (its wait for a frame does not end with the program).
    FrameBroadcast(PhoneLink&, Formats, std::chrono::milliseconds end_look = std::chrono::seconds(1));
    ~FrameBroadcast();

    struct Event {
        uint64_t number { 0 };
        std::shared_ptr<std::string const> text;
        bool last { false }; // the end: the stream closes after it
    };

    // One open stream: it takes the events in order, skipping those it was
    // too slow for (only the latest frame matters).
    class Subscription {
    public:
        explicit Subscription(FrameBroadcast&);
        ~Subscription();
        Subscription(Subscription const&) = delete;
        Subscription& operator=(Subscription const&) = delete;
        // The next event after the last one taken; nullopt when `patience`
        // passes first, or the broadcast stops (then ended() is true).
        std::optional<Event> next(std::chrono::milliseconds patience);
        bool stopped() const;
        // Ends this subscription's wait, now or to come, with nullopt: its
        // reader is going. Any thread.
        void cancel();

    private:
        FrameBroadcast& m_broadcast;
        uint64_t m_seen { 0 };
        bool m_cancelled { false }; // under the broadcast's lock
    };

    // Every stream's wait ends now, and no event comes any more. Any thread.
    void stop();

private:
    void run();
    // Under the lock.
    void publish(Event);

    PhoneLink& m_phone;
    Formats const m_formats;
    std::chrono::milliseconds const m_end_look;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Event> m_latest;
    uint64_t m_next_number { 1 };
    size_t m_subscribers { 0 };
    bool m_stopping { false };
    std::thread m_thread;
};

}
