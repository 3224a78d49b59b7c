// The connections the web server holds, and which of them have proved they
// come from the page. Every client is on 127.0.0.1, so the address tells
// nothing about who a client is; what tells the page from anyone else is the
// session credential. A connection that has not yet presented it in a
// request that passed the checks is anonymous; anonymous connections share
// a small bound, and when one more comes the oldest of them is dropped, so
// slow or idle strangers can never crowd out the page's next connection.
// Every connection must deliver a request's head within a deadline (from
// its accept, or from the end of its last request), however slowly it
// trickles bytes.
//
// Connections are dropped by shutting their socket down: the HTTP library
// then sees the end of the stream on its own descriptor and closes it.
// Thread-safe; no HTTP here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <thread>

namespace Web {

struct ConnectionLimits {
    size_t anonymous { 64 };
    // From the accept to the first request's head.
    std::chrono::milliseconds head_time { std::chrono::seconds(5) };
    // From the end of a request to the next one's head on a kept connection
    // (its idle time is bounded apart, by the server).
    std::chrono::milliseconds next_head_time { std::chrono::seconds(10) };
};

class ClientConnections {
public:
    class Entry;

    explicit ClientConnections(ConnectionLimits);
    ~ClientConnections();

    // A connection was accepted on `socket`: it waits for a request's head.
    // The caller keeps the descriptor open until closed() has returned.
    Entry* opened(int socket);
    void closed(Entry*);
    // A request's head has come; `authorised` when it carried the
    // session's credential, which makes the connection the page's for good.
    void head_received(Entry*, bool authorised);
    // The request is answered; the connection waits for the next head.
    void request_done(Entry*);
    // The connection speaks another protocol now: it waits for no head any
    // more. It stays anonymous until `authorised`.
    void upgraded(Entry*);
    void authorised(Entry*);
    // Drops every upgraded connection at once, and any upgraded later (the
    // server is stopping).
    void drop_upgraded();

    size_t anonymous_count() const;
    // Every connection still held, answered or not.
    size_t open_count() const;
    size_t dropped_count() const;

private:
    using Clock = std::chrono::steady_clock;
    // Under the lock.
    size_t count_anonymous() const;
    void drop(Entry&);
    void watch_deadlines();

    ConnectionLimits const m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Entry> m_entries; // oldest first
    size_t m_dropped { 0 };
    bool m_stopping { false };
    bool m_upgraded_dropped { false };
    std::thread m_watch;
};

}
