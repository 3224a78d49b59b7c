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
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A phone that records what reaches it.
class RecordingPhone final : public Web::PhoneLink {
public:
    std::shared_ptr<Web::PhoneFrame const> wait_for_frame(
        uint64_t after, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_frame.sequence > after || m_released; });
        return std::make_shared<Web::PhoneFrame const>(m_frame);
    }
    void release_frame_waits() override
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool apply_input(std::vector<Web::PageInput> const& batch) override
    {
        std::lock_guard lock(m_mutex);
        bool known = true;
        for (auto const& input : batch) {
            if (input.kind == Web::PageInput::Kind::Text) {
                m_received.emplace_back("typed:" + input.text);
                continue;
            }
            m_received.emplace_back(input.key);
            // The one name the tests use for a key the phone does not have.
            known = known && input.key != "f13";
        }
        return known;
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
    Web::PhoneFrame m_frame { 1, "\x89PNG", "Menu", "Back", {}, 0, {} };
    std::vector<std::string> m_received;
    bool m_released { false };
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
        m_options.port = 0;
        ASSERT_TRUE(m_server.start(m_options));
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

    Web::ServerOptions m_options; // a fixture may change them before SetUp
    RecordingPhone m_phone;
    Web::WebServer m_server { m_phone };
};

// A head must come within 600 ms instead of five seconds, so a test of the
// deadline waits out a short one.
class ShortHeadTimeWebLoadTest : public WebLoadTest {
protected:
    ShortHeadTimeWebLoadTest() { m_options.head_time = std::chrono::milliseconds(600); }
};

}

// Every client is on 127.0.0.1: what keeps the page served is that
// connections which never showed the session's credential share a small
// bound, the oldest going first, and must deliver a head in a few seconds.
TEST_F(WebLoadTest, SixHundredSlowConnectionsDoNotKeepThePageOrItsKeysWaiting)
{
    SlowClients slow(m_server.port(), 600, std::chrono::milliseconds(500));
    ASSERT_EQ(slow.count(), 600u);
    // Connections the server has not accepted yet look open from here too;
    // on a loaded machine accepting 600 takes a while, so wait for the
    // hang-ups rather than for a fixed time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (slow.stillOpen() > 64u && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    size_t const held = m_server.connections().anonymous_count();
    EXPECT_LE(held, 64u);
    EXPECT_LE(slow.stillOpen(), 64u) << "the others are hung up on";

    WebTest::InputBatches batches;
    for (int round = 0; round < 3; ++round) {
        auto started = std::chrono::steady_clock::now();
        // Two-second read time-outs: a starved page fails here.
        auto page = client()->get("/phone.js", pageHeaders());
        auto key = client()->post("/input", pageHeaders(), batches.press("soft1"), "text/plain");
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
    auto body = client()->post(
        "/input", pageHeaders(), "load 1\ntext " + std::string(64 * 1024, 'x'), "text/plain");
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
    auto manyHeaders = client()->post("/input", many, "load 1\npress soft1", "text/plain");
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
        std::string const body = "count " + std::to_string(total) + "\npress soft1";
        std::string request = WebTest::request_head("POST", "/input", m_server.port(),
            { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() },
                { "Content-Length", std::to_string(body.size()) }, { "Connection", "close" } });
        for (int i = 5; i < total; ++i)
            request += "X-Filler-" + std::to_string(i) + ": v\r\n";
        request += "\r\n" + body;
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
    auto bigBody = client()->post(
        "/input", pageHeaders(), "load 1\ntext " + std::string(64 * 1024, 'x'), "text/plain");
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
                    auto result = c->post("/input", each.headers, "load 1\npress soft1", "text/plain");
                    if (!result || result->status != each.status)
                        ++wrong;
                    result = c->post("/input", each.headers, "load 2\ntext hello", "text/plain");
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

namespace {

// What one connection got through before the server ended it: `head` is
// sent once, then `filler` again and again, up to `up_to` bytes.
struct Flood {
    size_t accepted { 0 }; // bytes the kernel took before the end
    bool ended { false }; // the server hung up
    std::string answer; // what it said first, when the hang-up left it readable
};

Flood flood(int port, std::string const& head, std::string const& filler, size_t up_to)
{
    Flood result;
    int sock = WebTest::connect_to(port);
    if (sock < 0)
        return result;
    timeval patience { 3, 0 };
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string block = head;
    while (result.accepted < up_to) {
        ssize_t put = send(sock, block.data(), block.size(), MSG_NOSIGNAL);
        if (put <= 0) {
            result.ended = errno == EPIPE || errno == ECONNRESET;
            break;
        }
        result.accepted += size_t(put);
        if (size_t(put) < block.size())
            block.erase(0, size_t(put));
        else {
            block.clear();
            while (block.size() < 256 * 1024)
                block += filler;
        }
    }
    char buffer[512];
    ssize_t got = recv(sock, buffer, sizeof buffer, 0);
    if (got > 0)
        result.answer.assign(buffer, size_t(got));
    if (!result.ended)
        result.ended
            = got == 0 || (got < 0 && errno == ECONNRESET) || recv(sock, buffer, sizeof buffer, 0) == 0;
    close(sock);
    return result;
}

long resident_kilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

}

// The attacks as they were made: one header line that never ends, and two
// million small headers, each sent until the server hangs up. The server
// reads no more than a connection's buffer of either; what the kernel takes
// on top is its own socket buffers.
TEST_F(WebLoadTest, AnEndlessHeaderLineOrEndlessHeadersAreCutOffAtTheConnectionsBuffer)
{
    std::string const host = "Host: 127.0.0.1:" + std::to_string(m_server.port()) + "\r\n";
    struct Case {
        char const* name;
        std::string head;
        std::string filler;
    };
    Case const cases[] = {
        { "one endless header line",
            "GET /phone.js HTTP/1.1\r\n" + host + "X-Endless: ", std::string(4096, 'a') },
        { "two million small headers", "GET /phone.js HTTP/1.1\r\n" + host, "X-Small: v\r\n" },
        { "an endless request line", "GET /", std::string(4096, 'q') },
    };
    for (auto const& c : cases) {
        long const before = resident_kilobytes();
        auto result = flood(m_server.port(), c.head, c.filler, 200u << 20);
        long const grown = resident_kilobytes() - before;
        EXPECT_TRUE(result.ended) << c.name;
        EXPECT_LT(result.accepted, 40u << 20) << c.name;
        if (!result.answer.empty()) {
            EXPECT_TRUE(
                result.answer.rfind("HTTP/1.1 431", 0) == 0 || result.answer.rfind("HTTP/1.1 414", 0) == 0)
                << c.name << ": " << result.answer;
        }
        std::printf("[ figures  ] %s: the server hung up after %zu KB sent; its memory grew %ld KB\n", c.name,
            result.accepted / 1024, grown);
    }
    EXPECT_TRUE(m_phone.received().empty());
    auto after = client()->get("/phone.js", pageHeaders());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

// A chunked body announces no length: it is counted as it comes. One past
// the bound loses its connection and never reaches the phone; one within it
// is taken as any other body.
TEST_F(WebLoadTest, AChunkedBodyIsBoundedLikeAnyOther)
{
    std::string const head = WebTest::request_head("POST", "/input", m_server.port(),
        { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() },
            { "Transfer-Encoding", "chunked" } });
    auto huge
        = flood(m_server.port(), head + "\r\n", "1000\r\n" + std::string(4096, 'c') + "\r\n", 200u << 20);
    EXPECT_TRUE(huge.ended);
    EXPECT_LT(huge.accepted, 40u << 20);
    std::printf(
        "[ figures  ] a 200 MB chunked body: the server hung up after %zu KB sent\n", huge.accepted / 1024);
    EXPECT_TRUE(m_phone.received().empty());

    auto small = WebTest::exchange(
        m_server.port(), head + "Connection: close\r\n\r\nf\r\nc 1\ntext Gas%20\r\n6\r\n%C3%BC\r\n0\r\n\r\n");
    EXPECT_EQ(small.substr(0, 12), "HTTP/1.1 204") << small;
    EXPECT_EQ(m_phone.received(), std::vector<std::string> { "typed:Gas \xc3\xbc" });
}

// Each bound answered with its status and the headers every answer
// carries, and a request just within the bounds still served.
TEST_F(WebLoadTest, EachBoundIsAnsweredWithItsStatusAndTheSecurityHeaders)
{
    auto request = [&](std::string const& target, std::string const& extra) {
        return WebTest::request_head(
                   "GET", target, m_server.port(), { { "Authorization", "Bearer " + m_server.token() } })
            + extra + "Connection: close\r\n\r\n";
    };
    WebTest::Headers const page { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() } };
    auto lines = [](int count, size_t each) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "X-Line-" + std::to_string(i) + ": " + std::string(each, 'v') + "\r\n";
        return text;
    };
    struct Case {
        char const* name;
        std::string bytes;
        char const* status;
    };
    Case const cases[] = {
        { "a request line within 8 KB", request("/phone.js?" + std::string(7000, 'q'), ""), "200" },
        { "a request line over 8 KB", request("/phone.js?" + std::string(8200, 'q'), ""), "414" },
        { "a header line over 8 KB", request("/phone.js", lines(1, 8200)), "431" },
        { "a head of 30 KB in lines of 6 KB", request("/phone.js", lines(5, 6000)), "200" },
        { "a head over 32 KB in lines of 6 KB", request("/phone.js", lines(6, 6000)), "431" },
        { "a body announced over 4 KB",
            WebTest::request_head("POST", "/input", m_server.port(), page) + "Content-Length: 5000\r\n\r\n",
            "413" },
        { "two different body lengths",
            WebTest::request_head("POST", "/input", m_server.port(), page)
                + "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde",
            "400" },
    };
    for (auto const& c : cases) {
        auto answer = WebTest::exchange(m_server.port(), c.bytes);
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.name;
        EXPECT_NE(answer.find("X-Content-Type-Options: nosniff"), std::string::npos) << c.name;
        EXPECT_NE(answer.find("Content-Security-Policy: default-src 'none'"), std::string::npos) << c.name;
    }
    EXPECT_TRUE(m_phone.received().empty());
}

// Requests written one after another on one connection, without waiting
// for the answers, are all answered, in their order.
TEST_F(WebLoadTest, PipelinedRequestsAreAllAnsweredInOrder)
{
    WebTest::Headers const page { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() } };
    int sequence = 0;
    auto key = [&](std::string const& name, std::string const& last = "") {
        std::string const body = "pipe " + std::to_string(++sequence) + "\npress " + name;
        return WebTest::request_head("POST", "/input", m_server.port(), page)
            + "Content-Length: " + std::to_string(body.size()) + "\r\n" + last + "\r\n" + body;
    };
    std::string requests = key("soft1");
    requests += key("down");
    requests += WebTest::request_head("GET", "/nowhere", m_server.port(), page) + "\r\n";
    requests += key("f13");
    requests += key("soft1", "Connection: close\r\n");
    auto answer = WebTest::exchange(m_server.port(), requests);
    std::vector<std::string> statuses;
    for (size_t at = answer.find("HTTP/1.1 "); at != std::string::npos; at = answer.find("HTTP/1.1 ", at + 1))
        statuses.push_back(answer.substr(at + 9, 3));
    EXPECT_EQ(statuses, (std::vector<std::string> { "204", "204", "404", "400", "204" })) << answer;
    EXPECT_EQ(m_phone.received(), (std::vector<std::string> { "soft1", "down", "f13", "soft1" }));
}

// Every connection the server accepted sends its small answers at once
// (TCP_NODELAY), rather than after the kernel's wait for more to send.
TEST_F(WebLoadTest, AcceptedConnectionsSendWithoutDelay)
{
    WebTest::Client kept("127.0.0.1", m_server.port());
    kept.set_keep_alive(true);
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        auto page = kept.get("/phone.js", pageHeaders());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
    }
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ figures  ] 20 requests on one kept connection: %.2f ms each\n", took / 20);

    // The server runs in this process: its accepted sockets are among our
    // descriptors, with its port as their local one.
    int accepted = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in address {};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || address.sin_family != AF_INET || ntohs(address.sin_port) != m_server.port()
            || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening)
            continue;
        int nodelay = 0;
        size = sizeof nodelay;
        ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
        EXPECT_EQ(nodelay, 1) << "descriptor " << fd;
        ++accepted;
    }
    EXPECT_GE(accepted, 1);
}

// A connection that trickles its head, however steadily, is closed once
// its head time is over; one that has just begun is not.
TEST_F(ShortHeadTimeWebLoadTest, AConnectionThatTricklesItsHeadIsClosedWithinSeconds)
{
    SlowClients slow(m_server.port(), 3, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(slow.stillOpen(), 3u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (slow.stillOpen() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(slow.stillOpen(), 0u);
    EXPECT_GE(m_server.connections().dropped_count(), 3u);
}

// The stop ends every connection at once: those trickling a head, one in
// the middle of its body, an open event stream, a batch of the page's
// channel waiting for an earlier one.
TEST_F(WebLoadTest, TheStopWaitsForNoClient)
{
    SlowClients slow(m_server.port(), 20, std::chrono::milliseconds(100));
    int half_body = WebTest::connect_to(m_server.port());
    WebTest::Headers const page { { "Authorization", "Bearer " + m_server.token() }, { "Origin", origin() } };
    std::string const post = WebTest::request_head("POST", "/input", m_server.port(), page)
        + "Content-Length: 4000\r\n\r\nonly a little";
    send(half_body, post.data(), post.size(), MSG_NOSIGNAL);
    // A batch of the page's channel that waits for one that never comes.
    auto batch = [&](int number) {
        std::string const body = "page " + std::to_string(number) + "\npress 1";
        WebTest::Headers headers = page;
        headers.push_back({ "Connection", "close" });
        return WebTest::request_text("POST", "/input", m_server.port(), headers, &body);
    };
    EXPECT_EQ(WebTest::exchange(m_server.port(), batch(1), 1000).substr(0, 12), "HTTP/1.1 204");
    int waiting_batch = WebTest::connect_to(m_server.port());
    send(waiting_batch, batch(3).data(), batch(3).size(), MSG_NOSIGNAL);
    int stream = WebTest::connect_to(m_server.port());
    int small = 1024;
    setsockopt(stream, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string const events = WebTest::request_text(
        "GET", "/events", m_server.port(), { { "Authorization", "Bearer " + m_server.token() } });
    send(stream, events.data(), events.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    auto began = std::chrono::steady_clock::now();
    m_server.stop();
    auto took
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    EXPECT_LT(took.count(), 300);
    std::printf("[ figures  ] the stop with 23 clients holding on took %lld ms\n",
        static_cast<long long>(took.count()));
    close(half_body);
    close(stream);
    close(waiting_batch);
    EXPECT_EQ(m_phone.received(), std::vector<std::string> { "1" });
}
