// The phone's web front end: an HTTP server on the loopback address that
// serves the phone page, pushes frames to it and takes key presses.
// Every request must carry the session token (in the URL once, then in a
// cookie); the Host header must name the address served (against DNS
// rebinding); state changes are POSTs from the page's own origin.
#pragma once

#include "PhoneLink.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace Web {

struct ServerOptions {
    int port { 8765 };          // first port tried
    int port_attempts { 20 };   // then the next ones, one by one
    size_t max_body_bytes { 4096 };
};

class WebServer {
public:
    explicit WebServer(PhoneLink&);
    ~WebServer();

    // Binds 127.0.0.1 on the first free port from options.port and starts
    // serving on background threads. False when no port could be bound.
    bool start(ServerOptions const&);
    void stop();

    int port() const { return m_port; }
    // The address to open, with the token; printed once, never logged.
    std::string url() const;
    std::string const& token() const { return m_token; }

private:
    void install_routes();

    PhoneLink& m_phone;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_token;
    int m_port { 0 };
    int m_listen_socket { -1 };
    std::atomic<bool> m_stopping { false };
};

}
