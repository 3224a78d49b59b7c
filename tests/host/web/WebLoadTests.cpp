// The web front end under load and abuse on loopback: hundreds of
// connections that send their request one byte at a time while the page and
// its keys are still served at once; oversized request lines, headers and
// bodies are refused; requests with the wrong Host, Origin or token never
// reach the phone, even while the server is busy.
#include "ClientConnections.h"
#include "WebServer.h"

#include <HttpTestClient.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A phone that records what reaches it.
class RecordingPhone final : public Web::PhoneLink {
public:
    std::optional<Web::PhoneFrame> wait_for_frame(uint64_t after, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_frame.sequence > after; });
        return m_frame;
    }
    bool press_key(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        m_received.emplace_back(name);
        return name == "soft1" || name == "down";
    }
    void type_text(std::string_view text) override
    {
        std::lock_guard lock(m_mutex);
        m_received.emplace_back("typed:" + std::string(text));
    }
    bool apply_input(std::vector<Web::PageInput> const& batch) override
    {
        std::lock_guard lock(m_mutex);
        m_received.emplace_back("batch:" + std::to_string(batch.size()));
        return true;
    }
    std::optional<std::string> ended() const override { return std::nullopt; }

    std::vector<std::string> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Web::PhoneFrame m_frame { 1, "\x89PNG", "Menu", "Back", {}, {} };
    std::vector<std::string> m_received;
};

// Connections that trickle a never-ending request, one byte per interval
// each, until stopped.
class SlowClients {
public:
    SlowClients(int port, int count, std::chrono::milliseconds interval)
    {
        for (int i = 0; i < count; ++i) {
            int sock = WebTest::connect_to(port);
            if (sock >= 0)
                m_sockets.push_back(sock);
        }
        m_thread = std::thread([this, port, interval] {
            std::string const request = "GET /?token=x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
                + "\r\nX-Slow: " + std::string(4000, 'a');
            size_t at = 0;
            while (!m_stop) {
                for (int sock : m_sockets)
                    send(sock, &request[at % request.size()], 1, MSG_NOSIGNAL);
                ++at;
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, interval, [&] { return m_stop.load(); });
            }
        });
    }
    ~SlowClients()
    {
        m_stop = true;
        m_wake.notify_all();
        m_thread.join();
        for (int sock : m_sockets)
            close(sock);
    }
    size_t count() const { return m_sockets.size(); }
    // How many of them the server has not hung up on.
    size_t stillOpen() const
    {
        size_t open = 0;
        for (int sock : m_sockets) {
            char byte;
            ssize_t n = recv(sock, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                ++open;
        }
        return open;
    }

private:
    std::vector<int> m_sockets;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

class WebLoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        Web::ServerOptions options;
        options.port = 0;
        ASSERT_TRUE(m_server.start(options));
    }

    std::unique_ptr<WebTest::Client> client()
    {
        auto made = std::make_unique<WebTest::Client>("127.0.0.1", m_server.port());
        made->set_read_timeout(2, 0);
        return made;
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_server.port()); }
    WebTest::Headers pageHeaders() const
    {
        return { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() } };
    }

    RecordingPhone m_phone;
    Web::WebServer m_server { m_phone };
};

}

// Every client is on 127.0.0.1: what keeps the page served is that
// connections which never showed the session's credential share a small
// bound, the oldest going first, and must deliver a head in a few seconds.
TEST_F(WebLoadTest, SixHundredSlowConnectionsDoNotKeepThePageOrItsKeysWaiting)
{
    SlowClients slow(m_server.port(), 600, std::chrono::milliseconds(500));
    ASSERT_EQ(slow.count(), 600u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    size_t const held = m_server.connections().anonymous_count();
    EXPECT_LE(held, 32u);
    EXPECT_LE(slow.stillOpen(), 32u) << "the others are hung up on";

    for (int round = 0; round < 3; ++round) {
        auto started = std::chrono::steady_clock::now();
        // Two-second read time-outs: a starved page fails here.
        auto page = client()->get("/phone.js", pageHeaders());
        auto key = client()->post("/key", pageHeaders(), "soft1", "text/plain");
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        ASSERT_TRUE(page) << "the page was not served beside the slow connections (round " << round << ")";
        EXPECT_EQ(page->status, 200);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->status, 204);
        std::printf("[ figures  ] 600 slow connections, %zu held: a page and a key took %lld ms\n", held,
            static_cast<long long>(took.count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    EXPECT_EQ(m_phone.received(), (std::vector<std::string> { "soft1", "soft1", "soft1" }));
}

TEST_F(WebLoadTest, OversizedRequestsAreRefused)
{
    // A body far over the limit is refused without reaching the phone.
    auto body = client()->post("/type", pageHeaders(), std::string(64 * 1024, 'x'), "text/plain");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->status, 413);

    // A header line or a request line over the server's limit.
    auto headers = pageHeaders();
    headers.emplace_back("X-Big", std::string(64 * 1024, 'h'));
    auto bigHeader = client()->get("/phone.js", headers);
    EXPECT_TRUE(!bigHeader || bigHeader->status >= 400);
    auto bigUri = client()->get("/phone.js?" + std::string(64 * 1024, 'q'), pageHeaders());
    EXPECT_TRUE(!bigUri || bigUri->status >= 400);

    // Thousands of small headers.
    WebTest::Headers many = pageHeaders();
    for (int i = 0; i < 5000; ++i)
        many.emplace_back("X-Many-" + std::to_string(i), "v");
    auto manyHeaders = client()->post("/key", many, "soft1", "text/plain");
    EXPECT_TRUE(!manyHeaders || manyHeaders->status >= 400);
    EXPECT_TRUE(m_phone.received().empty());

    // The server still serves afterwards.
    auto after = client()->get("/phone.js", pageHeaders());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_F(WebLoadTest, HeaderCountIsBoundedAtExactlySixtyFour)
{
    // A request written by hand, with exactly `total` header lines.
    auto statusWith = [&](int total) {
        std::string request = "POST /key HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_server.port())
            + "\r\nAuthorization: Bearer " + m_server.token() + "\r\nOrigin: " + origin()
            + "\r\nContent-Length: 5\r\nConnection: close\r\n";
        for (int i = 5; i < total; ++i)
            request += "X-Filler-" + std::to_string(i) + ": v\r\n";
        request += "\r\nsoft1";
        int sock = WebTest::connect_to(m_server.port());
        EXPECT_GE(sock, 0);
        send(sock, request.data(), request.size(), MSG_NOSIGNAL);
        char reply[64] = {};
        recv(sock, reply, sizeof reply - 1, MSG_WAITALL);
        close(sock);
        return std::string(reply).substr(0, 12);
    };
    EXPECT_EQ(statusWith(64), "HTTP/1.1 204");
    EXPECT_EQ(statusWith(65), "HTTP/1.1 431");
}

TEST_F(WebLoadTest, TheLibrarysOwnRefusalsCarryTheSecurityHeaders)
{
    auto unknown = client()->get("/no-such-page", pageHeaders());
    auto bigUri = client()->get("/phone.js?" + std::string(10000, 'q'), pageHeaders());
    auto bigBody = client()->post("/type", pageHeaders(), std::string(64 * 1024, 'x'), "text/plain");
    for (auto const* result : { &unknown, &bigUri, &bigBody }) {
        ASSERT_TRUE(*result);
        EXPECT_GE((*result)->status, 400);
        EXPECT_EQ((*result)->header("X-Content-Type-Options"), "nosniff") << (*result)->status;
        EXPECT_NE((*result)->header("Content-Security-Policy").find("default-src 'none'"), std::string::npos)
            << (*result)->status;
    }
}

TEST_F(WebLoadTest, ForgedRequestsNeverReachThePhoneUnderLoad)
{
    SlowClients slow(m_server.port(), 50, std::chrono::milliseconds(500));
    std::string const port = std::to_string(m_server.port());
    std::string const bearer = "Bearer " + m_server.token();
    struct Case {
        char const* name;
        WebTest::Headers headers;
        int status;
    };
    std::vector<Case> const cases {
        { "rebinding host",
            { { "Host", "evil.example:" + port }, { "Authorization", bearer }, { "Origin", origin() } },
            403 },
        { "host of another port",
            { { "Host", "127.0.0.1:1" }, { "Authorization", bearer }, { "Origin", origin() } }, 403 },
        { "foreign origin", { { "Authorization", bearer }, { "Origin", "http://evil.example" } }, 403 },
        { "origin of another port", { { "Authorization", bearer }, { "Origin", "http://127.0.0.1:1" } },
            403 },
        { "no origin", { { "Authorization", bearer } }, 403 },
        { "wrong token",
            { { "Authorization", "Bearer " + std::string(m_server.token().size(), '0') },
                { "Origin", origin() } },
            401 },
        { "no token", { { "Origin", origin() } }, 401 },
        { "the token as the old cookie",
            { { "Cookie", "vantrel_session_" + port + "=" + m_server.token() }, { "Origin", origin() } },
            401 },
    };
    // Many at once, from several threads, so checks run side by side.
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            auto c = client();
            for (int i = 0; i < 20; ++i) {
                for (auto const& each : cases) {
                    auto result = c->post("/key", each.headers, "soft1", "text/plain");
                    if (!result || result->status != each.status)
                        ++wrong;
                    result = c->post("/type", each.headers, "hello", "text/plain");
                    if (!result || result->status != each.status)
                        ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(m_phone.received().empty());
}
