// The server's bound on open connections: one past it waits in the kernel's
// queue, or is told 503 with the headers every answer carries; it is never
// reset, and it is served once a place is free.
#include <HttpServer.h>

#include <HttpTestClient.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a loopback listener, hands it to a server limited to four connections, fills those places
// with streams that stay open and then connects once more. The extra connection may go either of
// two ways: an early 503, or silence until the held sockets are closed and then a 200. listen_to()
// tells these apart, as it reports the bytes and a reset separately. The `release` flag links the
// two sides: the test sets it and the stream callbacks read it.
int listening_socket(int& port)
{
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() reads this as the room available before it writes the real length, so it must
    // be set first.
    socklen_t length = sizeof address;
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(sock, 64);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    // The port was left at zero for bind(), which lets the kernel pick a free one; only
    // getsockname() reveals which.
    port = ntohs(address.sin_port);
    return sock;
}

// What came back on `sock` within `timeout_ms`: the bytes, and whether the
// connection was reset.
struct Heard {
    std::string bytes;
    bool reset { false };
};

Heard listen_to(int sock, int timeout_ms)
{
    Heard heard;
    pollfd watched { sock, POLLIN, 0 };
    // The timeout restarts with each wait, so it bounds silence and not the whole call. Silence
    // leaves `bytes` empty and `reset` false.
    while (::poll(&watched, 1, timeout_ms) > 0) {
        char chunk[4096];
        ssize_t got = ::recv(sock, chunk, sizeof chunk, 0);
        if (got < 0)
            heard.reset = errno == ECONNRESET;
        // Zero is an orderly close: it ends the loop too, but without marking a reset.
        if (got <= 0)
            break;
        heard.bytes.append(chunk, size_t(got));
        // Stops at the blank line after the headers, because a held stream's body would keep the
        // loop waiting.
        if (heard.bytes.find("\r\n\r\n") != std::string::npos)
            break;
    }
    return heard;
}

TEST(ConnectionBound, OnePastTheBoundWaitsOrIsToldAndIsNeverReset)
{
    constexpr unsigned bound = 4;
    std::atomic<bool> release { false };
    Web::HttpLimits limits;
    limits.connections = bound;
    Web::HttpService service;
    service.check_head = [](Web::HttpRequest const&, std::optional<Web::HttpResponse>&) {
        return Web::Standing::Authorised;
    };
    service.handle = [&](Web::HttpRequest const& request, Web::HttpResponse& response) {
        if (request.path != "/hold") {
            response.set_content("served\n", "text/plain");
            return;
        }
        // A stream that says nothing until released, as an idle page's does.
        response.stream = [&, said = false](
                              std::chrono::milliseconds) mutable -> std::optional<Web::HttpResponse::Piece> {
            // `said` is captured by value, so each held stream keeps its own and gives its one
            // piece independently.
            if (!release)
                return std::nullopt;
            if (said)
                return nullptr;
            said = true;
            return std::make_shared<std::string const>("released\n");
        };
    };
    service.own_answer_headers
        = [](Web::HttpResponse& response) { response.set_header("X-Content-Type-Options", "nosniff"); };
    Web::HttpServer server(limits, service);
    int port = 0;
    ASSERT_TRUE(server.start(listening_socket(port)));

    std::vector<int> held;
    std::string const hold = "GET /hold HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (unsigned i = 0; i < bound; ++i) {
        held.push_back(WebTest::connect_to(port));
        ::send(held.back(), hold.data(), hold.size(), MSG_NOSIGNAL);
        auto heard = listen_to(held.back(), 5000);
        // Seeing the 200 before connecting again proves this place is taken, so the next
        // connection really is past the bound.
        ASSERT_NE(heard.bytes.find("200"), std::string::npos) << i;
    }
    int past = WebTest::connect_to(port);
    ASSERT_GE(past, 0) << "the kernel takes the connection";
    std::string const ask = "GET /other HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(past, ask.data(), ask.size(), MSG_NOSIGNAL);
    auto early = listen_to(past, 1000);
    EXPECT_FALSE(early.reset) << "the connection past the bound was reset";
    bool const told = early.bytes.starts_with("HTTP/1.1 503");
    if (told) {
        EXPECT_NE(early.bytes.find("X-Content-Type-Options: nosniff"), std::string::npos) << early.bytes;
    } else {
        EXPECT_EQ(early.bytes, "") << "answered past the bound";
        // A place comes free: the waiting connection is served.
        release = true;
        for (int sock : held)
            ::close(sock);
        // Emptied so that the closing loop at the end does not close the same descriptors twice.
        held.clear();
        auto later = listen_to(past, 5000);
        EXPECT_FALSE(later.reset);
        EXPECT_TRUE(later.bytes.starts_with("HTTP/1.1 200")) << later.bytes;
    }
    ::close(past);
    // After a 503 the streams are still held, so they are let go here, before the server stops.
    release = true;
    for (int sock : held)
        ::close(sock);
    server.stop();
}

}
