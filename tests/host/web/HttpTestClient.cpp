// The tests' HTTP client: see HttpTestClient.h.
#include "HttpTestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace WebTest {

namespace {

    // Speaks HTTP/1.1 over loopback sockets. The get, post and put calls all go through request(),
    // which builds the text, sends it on the kept socket or a new one, and lets a Reader take the
    // status line, headers and body off the stream in that order. `m_socket` holds the open
    // connection or -1, and is atomic because stop() may look at it from another thread. For
    // requests written by hand, request_text() makes the bytes and exchange() sends them without a
    // Client.
    bool same_name(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
    }

    void set_timeout(int sock, int option, int microseconds)
    {
        // Split because the microseconds part must stay below a million: 1'500'000 becomes 1
        // second and 500'000 microseconds.
        timeval time { microseconds / 1'000'000, microseconds % 1'000'000 };
        ::setsockopt(sock, SOL_SOCKET, option, &time, sizeof time);
    }

    // False when the server hung up (or stopped reading) first.
    bool send_all(int sock, std::string_view bytes)
    {
        while (!bytes.empty()) {
            // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return where SIGPIPE would end the test program.
            ssize_t put = ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            bytes.remove_prefix(size_t(put));
        }
        return true;
    }

    // Reads from a socket into a buffer, as the parser asks for more.
    class Reader {
    public:
        explicit Reader(int sock)
            : m_socket(sock)
        {
        }
        bool more()
        {
            char chunk[16384];
            ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
            // A close, an error and a read timeout all look the same to callers: no more bytes.
            if (got <= 0)
                return false;
            m_buffer.append(chunk, size_t(got));
            return true;
        }
        // The next line without its CRLF, or nullopt at the end.
        std::optional<std::string> line()
        {
            size_t end;
            // Searches the whole buffer again after each read, so a CR and LF that arrive in
            // separate reads are still found.
            while ((end = m_buffer.find("\r\n")) == std::string::npos) {
                if (!more())
                    return std::nullopt;
            }
            std::string text = m_buffer.substr(0, end);
            // Only the line and its CRLF go; whatever arrived behind them stays for the next
            // line() or bytes().
            m_buffer.erase(0, end + 2);
            return text;
        }
        // Exactly `size` bytes, or nullopt at the end.
        std::optional<std::string> bytes(size_t size)
        {
            while (m_buffer.size() < size) {
                if (!more())
                    return std::nullopt;
            }
            std::string text = m_buffer.substr(0, size);
            m_buffer.erase(0, size);
            return text;
        }
        std::string rest()
        {
            // Returns only when the peer closes or the socket's read timeout passes, so it suits a
            // body without a length.
            while (more()) { }
            return std::move(m_buffer);
        }

    private:
        int m_socket;
        std::string m_buffer;
    };

}

std::string Response::header(std::string_view name) const
{
    for (auto const& [field, value] : headers) {
        if (same_name(field, name))
            return value;
    }
    // A missing header and one with an empty value look alike here; has_header() tells them apart.
    return {};
}

bool Response::has_header(std::string_view name) const
{
    for (auto const& [field, value] : headers) {
        if (same_name(field, name))
            return true;
    }
    return false;
}

Client::Client(std::string host, int port)
    : m_host(std::move(host))
    , m_port(port)
{
}

Client::~Client()
{
    disconnect();
}

void Client::set_read_timeout(int seconds, int microseconds)
{
    // Read when a connection is opened, so one already kept open goes on with its old timeout. The
    // sum is an int, which has room for 2147 seconds.
    m_read_timeout_us = seconds * 1'000'000 + microseconds;
}

std::optional<Response> Client::get(std::string const& path, Headers const& headers)
{
    return request("GET", path, headers, nullptr, {}, nullptr);
}

std::optional<Response> Client::get(std::string const& path, Headers const& headers, Receiver const& receiver)
{
    return request("GET", path, headers, nullptr, {}, &receiver);
}

std::optional<Response> Client::post(
    std::string const& path, Headers const& headers, std::string const& body, std::string const& content_type)
{
    // The body goes as a pointer so that an empty one still counts: it sends "Content-Length: 0",
    // while the null of get() sends no length at all.
    return request("POST", path, headers, &body, content_type, nullptr);
}

std::optional<Response> Client::put(
    std::string const& path, Headers const& headers, std::string const& body, std::string const& content_type)
{
    return request("PUT", path, headers, &body, content_type, nullptr);
}

void Client::stop()
{
    // Only shuts the connection down. That wakes a blocked recv() in request(), whose thread still
    // owns the descriptor and closes it; closing it here could let the number be reused under that
    // thread.
    int sock = m_socket.load();
    if (sock >= 0)
        ::shutdown(sock, SHUT_RDWR);
}

bool Client::connect_once()
{
    int sock = connect_to(m_port);
    if (sock < 0)
        return false;
    set_timeout(sock, SO_RCVTIMEO, m_read_timeout_us);
    set_timeout(sock, SO_SNDTIMEO, m_read_timeout_us);
    m_socket = sock;
    return true;
}

void Client::disconnect()
{
    // Swapping in -1 first makes a second call harmless, as when request() has already
    // disconnected before the destructor runs.
    int sock = m_socket.exchange(-1);
    if (sock >= 0)
        ::close(sock);
}

std::optional<Response> Client::request(std::string const& method, std::string const& path,
    Headers const& headers, std::string const* body, std::string const& content_type,
    Receiver const* receiver)
{
    Headers with_host = headers;
    bool has_host = false;
    for (auto const& [name, value] : headers)
        has_host = has_host || same_name(name, "Host");
    // Added here so that `m_host` is the name sent; request_head() would otherwise put 127.0.0.1.
    // The connection itself goes to loopback whatever the host says.
    if (!has_host)
        with_host.insert(with_host.begin(), { "Host", m_host + ":" + std::to_string(m_port) });
    std::string text = request_head(method, path, m_port, with_host);
    if (body) {
        text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
        if (!content_type.empty())
            text += "Content-Type: " + content_type + "\r\n";
    }
    if (!m_keep_alive)
        text += "Connection: close\r\n";
    text += "\r\n";
    if (body)
        text += *body;

    // A kept connection the server has closed meanwhile is opened again,
    // once, as long as nothing of the answer came.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Noted before connecting, since only a connection kept from an earlier request earns a
        // second attempt.
        bool const reused = m_socket >= 0;
        if (!reused && !connect_once())
            return std::nullopt;
        int sock = m_socket;
        Reader reader(sock);
        auto status_line = send_all(sock, text) ? reader.line() : std::nullopt;
        if (!status_line) {
            disconnect();
            // disconnect() left `m_socket` at -1, so the next round opens a new connection, is not
            // `reused`, and a failure there is final.
            if (reused)
                continue;
            return std::nullopt;
        }
        Response response;
        // In "HTTP/1.1 200" the code sits at positions 9 to 11, so a shorter line than 12
        // characters cannot hold one.
        if (status_line->size() < 12 || status_line->rfind("HTTP/1.", 0) != 0) {
            disconnect();
            return std::nullopt;
        }
        response.status = std::stoi(status_line->substr(9, 3));
        for (;;) {
            auto line = reader.line();
            if (!line) {
                disconnect();
                return std::nullopt;
            }
            if (line->empty())
                break;
            auto colon = line->find(':');
            // A line without a colon is skipped, and the rest of the answer is still read.
            if (colon == std::string::npos)
                continue;
            size_t value = colon + 1;
            while (value < line->size() && (*line)[value] == ' ')
                ++value;
            response.headers.emplace_back(line->substr(0, colon), line->substr(value));
        }
        // Gives false only when a receiver wants no more; without a receiver the piece is added to
        // the response's body.
        auto deliver = [&](std::string piece) {
            if (receiver)
                return (*receiver)(piece.data(), piece.size());
            response.body += piece;
            return true;
        };
        bool whole = true;
        // These answers have no body even if they announce a length, so reading one would wait
        // until the timeout.
        bool const bodiless = method == "HEAD" || response.status == 204 || response.status == 304;
        if (bodiless) {
        } else if (same_name(response.header("Transfer-Encoding"), "chunked")) {
            for (;;) {
                auto size_line = reader.line();
                if (!size_line) {
                    whole = false;
                    break;
                }
                // The size is hexadecimal, and parsing stops at the first other character: "1a;x"
                // gives 26.
                size_t size = std::stoul(*size_line, nullptr, 16);
                if (size == 0) {
                    // Reads past any trailer lines up to the blank one, so that a kept connection
                    // is left at the start of the next answer.
                    while (auto trailer = reader.line()) {
                        if (trailer->empty())
                            break;
                    }
                    break;
                }
                // Each chunk is followed by its own CRLF: for size 5, 7 bytes are read and the
                // resize below keeps 5.
                auto piece = reader.bytes(size + 2);
                if (!piece) {
                    whole = false;
                    break;
                }
                piece->resize(size);
                if (!deliver(std::move(*piece))) {
                    whole = false;
                    break;
                }
            }
        } else if (auto length = response.header("Content-Length"); !length.empty()) {
            // Read completely before it is delivered, so a receiver gets a body with a length as
            // one piece.
            auto piece = reader.bytes(std::stoul(length));
            whole = piece && deliver(std::move(*piece));
        } else {
            // With neither chunks nor a length, the body ends where the connection does, so the
            // socket cannot be kept.
            deliver(reader.rest());
            disconnect();
        }
        bool const closes = same_name(response.header("Connection"), "close");
        // After a broken or abandoned body, unread bytes could be taken for the next answer, so
        // the connection goes even when it was to be kept.
        if (!whole || closes || !m_keep_alive)
            disconnect();
        // A stream the receiver ended early is still an answer.
        if (!whole && !receiver)
            return std::nullopt;
        return response;
    }
    return std::nullopt;
}

std::string request_head(std::string_view method, std::string_view target, int port, Headers const& headers)
{
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    bool has_host = false;
    for (auto const& [name, value] : headers)
        has_host = has_host || same_name(name, "Host");
    if (!has_host)
        text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (auto const& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text;
}

std::string request_text(std::string_view method, std::string_view target, int port, Headers const& headers,
    std::string const* body)
{
    std::string text = request_head(method, target, port, headers);
    if (body)
        text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    text += "\r\n";
    if (body)
        text += *body;
    return text;
}

int connect_to(int port)
{
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    // Without this, small writes may be held back until earlier ones are acknowledged, which would
    // slow the tests.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return sock;
}

std::string exchange(int port, std::string const& bytes, int timeout_ms)
{
    int sock = connect_to(port);
    if (sock < 0)
        return {};
    set_timeout(sock, SO_RCVTIMEO, timeout_ms * 1000);
    set_timeout(sock, SO_SNDTIMEO, timeout_ms * 1000);
    // The result is ignored on purpose: a server may answer and hang up before it has read
    // everything, and that answer is still wanted.
    send_all(sock, bytes);
    Reader reader(sock);
    std::string answer = reader.rest();
    ::close(sock);
    return answer;
}

std::string InputBatches::next(std::string_view lines)
{
    // Counts up before use, so the first batch of the default channel begins "test 1".
    return m_channel + " " + std::to_string(++m_sequence) + "\n" + std::string(lines);
}

std::string InputBatches::type(std::string_view utf8)
{
    static char const digits[] = "0123456789ABCDEF";
    std::string line = "text ";
    // Unsigned, because a byte above 127 could be negative as a plain char and index outside
    // `digits`. 0xC3 splits into 12 and 3, giving "%C3".
    for (unsigned char c : utf8) {
        // Every byte is escaped, even plain letters, so a space or line break in the text cannot
        // disturb the batch's line format.
        line += '%';
        line += digits[c >> 4];
        line += digits[c & 15];
    }
    return next(line);
}

}
