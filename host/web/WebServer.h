// The phone's web front end: an HTTP server on the loopback address that
// serves the phone page and its socket (PageSocket.h: frames pushed to the
// page, its input and data requests taken, after both sides proved the
// session token), and the same data to scripts, whose every request carries
// the token as a bearer token (SessionCheck.h). The Host header must name
// the address served (against DNS rebinding); the socket and every change
// come from the page's own origin.
#pragma once

#include "HttpRoutes.h"
#include "InputChannel.h"
#include "NoticeBoard.h"
#include "PhoneLink.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace Web {

class ClientConnections;
class FrameBroadcast;
class HttpServer;
class PageSocket;
struct PageSocketHost;
enum class Standing;
struct RequestHead;

// The port served when none is asked for.
constexpr int default_port = 8765;

enum class PortChoice {
    Exactly, // the port asked for, or fail
    OrAnyFreePort, // the port asked for, else whichever the system gives
};

struct ServerOptions {
    int port { default_port }; // 0: whichever free port the system gives
    PortChoice port_choice { PortChoice::Exactly };
    // The credential the page must present; a new random one when empty.
    std::string token;
    size_t max_body_bytes { 4096 };
    // The state folder: where the calendar keeps its stamps and the feed its
    // token. Without one there is no calendar download and no feed.
    std::filesystem::path state_folder;
    // The folder's usual port, the only one the calendar feed is served on;
    // 0 for no feed.
    int feed_port { 0 };
    // How long a connection has to deliver its request's head, however
    // steadily it trickles (the slow-client bound).
    std::chrono::milliseconds head_time { std::chrono::seconds(5) };
    // How often the event streams' one shared wait on the phone also looks
    // whether the phone has ended.
    std::chrono::milliseconds phone_look { std::chrono::seconds(1) };
};

class WebServer {
public:
    explicit WebServer(PhoneLink&);
    ~WebServer();

    // Binds 127.0.0.1 on the port the options choose and starts serving on
    // background threads. False when no port could be bound (or no token
    // made); start_error() then says why.
    bool start(ServerOptions const&);
    std::string const& start_error() const { return m_start_error; }
    // Whether start() failed because the port asked for exactly is taken.
    bool start_found_port_busy() const { return m_start_port_busy; }
    // Tells every open page at once that the phone is going off (its event
    // stream ends with `reason`) and refuses new key presses; stop() then
    // closes the server.
    void announce_end(std::string reason);
    void stop();

    int port() const { return m_port; }
    // The address to open, with the token in its fragment; printed once,
    // never logged.
    std::string url() const;
    std::string token() const;

    // How a running server makes a new token (kept where the next start
    // finds it), and hears of it once it is in force. Set before start().
    struct Renewal {
        std::function<std::string()> make_token; // empty on failure
        std::function<void(std::string const& url)> renewed;
    };
    void set_renewal(Renewal);
    // The new token is in force: every address and proof made before stops
    // working, and the open pages are told so. False when none was made.
    bool renew_token();

    // How many pages are open on the phone (their sockets proved the token).
    size_t open_pages() const;

    // The connections held, for the tests of the bounds; valid while the
    // server runs.
    ClientConnections& connections();

    // The advance notices the page shows; any thread, for the server's
    // lifetime.
    NoticeBoard& notices() { return m_notices; }

private:
    void install_routes();
    std::optional<HttpResponse> check_head(HttpRequest const&, Standing&) const;
    std::optional<HttpResponse> check_feed_head(HttpRequest const&, RequestHead const&, Standing&) const;
    void handle(HttpRequest const&, HttpResponse&) const;
    // Why the pages are told the phone is off, once it is going off.
    std::optional<std::string> end_reason() const;

    struct InputAnswer {
        int status; // as POST /input answers
        std::string text;
    };
    InputAnswer apply_input_batch(std::string_view body);
    void run_page_socket(struct UpgradedConnection&, std::string origin);

    PhoneLink& m_phone;
    InputSequencer m_input_order;
    NoticeBoard m_notices;
    HttpRoutes m_routes;
    // Before the server, which holds the streams and sockets, so they
    // outlive them.
    std::unique_ptr<FrameBroadcast> m_frames;
    std::unique_ptr<FrameBroadcast> m_socket_frames;
    std::unique_ptr<PageSocketHost> m_socket_host;
    std::unique_ptr<HttpServer> m_http;
    mutable std::mutex m_token_mutex;
    std::string m_token;
    std::filesystem::path m_state_folder;
    int m_feed_port { 0 };
    Renewal m_renewal;
    mutable std::mutex m_pages_mutex;
    std::set<PageSocket*> m_pages;
    std::string m_start_error;
    bool m_start_port_busy { false };
    int m_port { 0 };
    mutable std::mutex m_end_mutex;
    std::optional<std::string> m_end_reason;
};

}
