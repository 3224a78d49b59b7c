// A small HTTP/1.1 client for the web server's tests and benchmarks: one
// request at a time over a socket of its own, a new connection per request
// unless kept, bodies by length, chunked or up to the close, and a body
// handed over piece by piece as it comes for the event stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WebTest {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
    int status { 0 };
    Headers headers;
    std::string body;
    // The first value of `name` (compared without case), or empty.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
};

// Takes each piece of the body as it comes; false ends the request.
using Receiver = std::function<bool(char const*, size_t)>;

class Client {
public:
    Client(std::string host, int port);
    ~Client();
    Client(Client const&) = delete;
    Client& operator=(Client const&) = delete;

    void set_read_timeout(int seconds, int microseconds = 0);
    // Keeps the connection for the next request (and sends no
    // "Connection: close").
    void set_keep_alive(bool keep) { m_keep_alive = keep; }

    // nullopt when the server could not be reached, hung up before a whole
    // answer, or did not answer in time. A Host header in `headers`
    // replaces the default one.
    std::optional<Response> get(std::string const& path, Headers const& headers = {});
    std::optional<Response> get(std::string const& path, Headers const& headers, Receiver const& receiver);
    std::optional<Response> post(std::string const& path, Headers const& headers, std::string const& body,
        std::string const& content_type);
    std::optional<Response> put(std::string const& path, Headers const& headers, std::string const& body,
        std::string const& content_type);
    // Any thread: ends the request under way.
    void stop();

private:
    std::optional<Response> request(std::string const& method, std::string const& path,
        Headers const& headers, std::string const* body, std::string const& content_type,
        Receiver const* receiver);
    bool connect_once();
    void disconnect();

    std::string m_host;
    int m_port;
    int m_read_timeout_us { 5'000'000 };
    bool m_keep_alive { false };
    std::atomic<int> m_socket { -1 };
};

// The page's ordered input channel (POST /input) as a test speaks it: each
// batch it makes carries the channel's name and the next number.
class InputBatches {
public:
    explicit InputBatches(std::string channel = "test")
        : m_channel(std::move(channel))
    {
    }
    // A batch of these event lines ("down soft1", "text %41", ...).
    std::string next(std::string_view lines);
    std::string press(std::string_view key) { return next("press " + std::string(key)); }
    // Typed text, percent-encoded as the page sends it.
    std::string type(std::string_view utf8);

private:
    std::string m_channel;
    uint64_t m_sequence { 0 };
};

// A request written by hand, for what the client above cannot send (a body
// of another length than announced, extra or malformed lines, several
// requests on one connection): its request line and header lines, Host
// 127.0.0.1:`port` first unless `headers` has one, each line ending in CRLF
// and no blank line yet.
std::string request_head(
    std::string_view method, std::string_view target, int port, Headers const& headers = {});
// A whole request: the head, Content-Length when there is a body, the blank
// line and the body.
std::string request_text(std::string_view method, std::string_view target, int port,
    Headers const& headers = {}, std::string const* body = nullptr);

// One connection's raw bytes, for requests written by hand.
int connect_to(int port);
// Sends `bytes` on a new connection and returns everything the server
// answers until it closes or `timeout_ms` passes.
std::string exchange(int port, std::string const& bytes, int timeout_ms = 5000);

}
