// The web front end's HTTP transport, on libmicrohttpd: one thread per
// connection (a route may wait: for the phone's next frame, for an earlier
// input batch, for the device's commit), pipelined and kept connections,
// and bounds on everything read before a route sees it. A request whose
// line, header lines, head or body are over the bounds is answered
// 414/431/413 (or, for a body, its connection is closed) while it is read,
// so memory never grows with what a client sends. Heads that do not even
// fit the connection's buffer are refused by the library with its own 414
// or 431 and the connection closed.
#pragma once

#include "ClientConnections.h"
#include "HttpMessage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct MHD_Daemon;

namespace Web {

struct HttpLimits {
    size_t request_line { 8 * 1024 }; // 414 beyond
    size_t header_line { 8 * 1024 }; // 431 beyond
    size_t head { 32 * 1024 }; // request line and headers: 431 beyond
    size_t header_count { 64 }; // 431 beyond
    size_t body { 4096 }; // 413 (a chunked body: the connection is closed)
    // What the library may hold per connection: the head and what a
    // connection is sent or sends at once. Heads above it never reach the
    // checks above.
    size_t connection_memory { 64 * 1024 };
    unsigned idle_seconds { 5 }; // a kept connection with nothing to do
    // Past it, new ones wait in the kernel's queue until a place is free:
    // the server accepts no more. Room for hundreds of open pages and the
    // anonymous bound, within the usual 1,024 descriptors.
    unsigned connections { 768 };
    ConnectionLimits clients;
};

enum class Standing {
    Refused,
    Anonymous, // may go on without the session's credential
    Authorised, // carried the session's credential
};

struct HttpService {
    // Once the head is in, before any of the body is read. When it sets
    // `answer` (always for Refused), that is the request's answer and
    // nothing more of it is read.
    std::function<Standing(HttpRequest const&, std::optional<HttpResponse>& answer)> check_head;
    // Once the body is in.
    std::function<void(HttpRequest const&, HttpResponse&)> handle;
    // Adds the headers every answer carries to the server's own refusals.
    std::function<void(HttpResponse&)> own_answer_headers;
};

class HttpServer {
public:
    HttpServer(HttpLimits, HttpService);
    ~HttpServer();

    // Serves on `listen_socket`, bound and listening; from now on the
    // server owns it. False when the library cannot start.
    bool start(int listen_socket);
    // Closes the listening socket and every connection at once; returns
    // when the routes still running have returned. Idempotent.
    void stop();

    ClientConnections& connections() { return m_connections; }

    // For the library's callbacks (HttpServer.cpp).
    struct Connection;
    struct Request;
    HttpLimits const& limits() const { return m_limits; }
    HttpService const& service() const { return m_service; }
    // A connection the library held has closed: its place is free.
    void connection_ended();

private:
    // Accepts connections while there is a place for one and hands them to
    // the library; at the bound it leaves them in the kernel's queue.
    void accept_connections();

    HttpLimits const m_limits;
    HttpService const m_service;
    ClientConnections m_connections;
    MHD_Daemon* m_daemon { nullptr };
    int m_listen_socket { -1 };
    int m_wake { -1 }; // an eventfd that ends the accepting at the stop
    std::mutex m_places_mutex;
    std::condition_variable m_place_freed;
    size_t m_held { 0 }; // accepted and not yet closed
    bool m_stopping { false };
    std::thread m_acceptor;
};

}
