// The web front end's request checks and routes, against a fake phone.
#include "WebServer.h"

#include <ClientConnections.h>
#include <FakePhone.h>
#include <HttpTestClient.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using WebTest::FakePhone;

class WebServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_options.port = 0;
        ASSERT_TRUE(m_server.start(m_options));
        m_client = std::make_unique<WebTest::Client>("127.0.0.1", m_server.port());
        m_client->set_read_timeout(5, 0);
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_server.port()); }
    std::string bearer() const { return "Bearer " + m_server.token(); }
    // What a POST needs to be accepted: the token and the server's own origin. The GET routes are
    // content with the token alone.
    WebTest::Headers page_headers() const
    {
        return { { "Authorization", bearer() }, { "Origin", origin() } };
    }
    // The page's event stream until the server ends it, each piece appended
    // to `received` as it comes.
    std::optional<WebTest::Response> read_events(std::string& received)
    {
        // Blocks the calling thread until the stream ends, so whatever should end it has to run on
        // another thread. Returning true from the callback keeps the read going.
        return m_client->get(
            "/events", { { "Authorization", bearer() } }, [&](char const* data, size_t length) {
                received.append(data, length);
                return true;
            });
    }

    Web::ServerOptions m_options; // a fixture may change them before SetUp
    FakePhone m_phone;
    Web::WebServer m_server { m_phone };
    std::unique_ptr<WebTest::Client> m_client;
    WebTest::InputBatches m_batches;
};

// The streams' shared wait looks at the phone ten times a second instead of
// once, so a test of what idle looks cost sees several in a moment.
class QuickLookWebServerTest : public WebServerTest {
protected:
    QuickLookWebServerTest() { m_options.phone_look = std::chrono::milliseconds(100); }
};

TEST_F(WebServerTest, TokenIsLongAndRandom)
{
    EXPECT_GE(m_server.token().size(), 32u); // 128 bits in hex at least
    FakePhone other_phone;
    Web::WebServer other(other_phone);
    Web::ServerOptions options;
    options.port = 0;
    ASSERT_TRUE(other.start(options));
    EXPECT_NE(other.token(), m_server.token());
}

TEST_F(WebServerTest, AKeptTokenIsTheOneServed)
{
    FakePhone other_phone;
    Web::WebServer other(other_phone);
    Web::ServerOptions options;
    options.port = 0;
    options.token = std::string(64, 'a');
    ASSERT_TRUE(other.start(options));
    EXPECT_EQ(other.token(), options.token);
    // In the fragment, which no browser sends to a server.
    EXPECT_EQ(other.url(), "http://127.0.0.1:" + std::to_string(other.port()) + "/#token=" + options.token);
}

// Two phones in one browser: each page presents only its own token, and
// one phone's token opens nothing on the other.
TEST_F(WebServerTest, TwoPhonesEachTakeOnlyTheirOwnToken)
{
    FakePhone other_phone;
    // Different bodies show which phone answered, not merely that some frame came back.
    other_phone.publish("other", "");
    m_phone.publish("mine", "");
    Web::WebServer other(other_phone);
    Web::ServerOptions options;
    options.port = 0;
    ASSERT_TRUE(other.start(options));

    WebTest::Client other_client("127.0.0.1", other.port());
    auto mine = m_client->get("/frame.png", { { "Authorization", bearer() } });
    auto theirs = other_client.get("/frame.png", { { "Authorization", "Bearer " + other.token() } });
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->status, 200);
    EXPECT_EQ(mine->body, "mine");
    EXPECT_EQ(theirs->status, 200);
    EXPECT_EQ(theirs->body, "other");
    auto crossed = other_client.get("/frame.png", { { "Authorization", bearer() } });
    ASSERT_TRUE(crossed);
    EXPECT_EQ(crossed->status, 401);
}

// A port asked for exactly is that port or a clear failure; the default
// port gives way to a free one.
TEST_F(WebServerTest, ABusyPortFailsWhenAskedForExactlyElseAnotherIsTaken)
{
    FakePhone other_phone;
    Web::WebServer exact(other_phone);
    Web::ServerOptions options;
    // The fixture's server already listens on this port, so it is certain to be busy. port_choice
    // keeps its default here, which asks for exactly this port.
    options.port = m_server.port();
    EXPECT_FALSE(exact.start(options));
    EXPECT_NE(exact.start_error().find("127.0.0.1:" + std::to_string(m_server.port())), std::string::npos)
        << exact.start_error();
    EXPECT_NE(exact.start_error().find("another program uses that port"), std::string::npos)
        << exact.start_error();

    Web::WebServer flexible(other_phone);
    // The port stays the busy one and only the choice changes, so the success below comes from
    // falling back to another port.
    options.port_choice = Web::PortChoice::OrAnyFreePort;
    ASSERT_TRUE(flexible.start(options)) << flexible.start_error();
    EXPECT_NE(flexible.port(), m_server.port());
    EXPECT_GT(flexible.port(), 0);
}

// What a browser sends by itself (a cookie, the address) never stands in for
// the bearer token: another local server's page could make it send those.
TEST_F(WebServerTest, RequestsWithoutTheBearerTokenAreRefused)
{
    m_phone.publish("png", "");
    auto const token = m_server.token();
    auto const old_cookie = "vantrel_session_" + std::to_string(m_server.port()) + "=" + token;
    struct Case {
        char const* name;
        std::string path;
        WebTest::Headers headers;
    };
    std::vector<Case> const cases {
        { "events without it", "/events", {} },
        { "frame without it", "/frame.png", {} },
        { "token in the query", "/frame.png?token=" + token, {} },
        { "events with the token in the query", "/events?token=" + token, {} },
        { "the old cookie", "/frame.png", { { "Cookie", old_cookie } } },
        { "the older cookie", "/frame.png", { { "Cookie", "vantrel_session=" + token } } },
        { "wrong token", "/frame.png", { { "Authorization", "Bearer " + std::string(token.size(), '0') } } },
        { "token prefix", "/frame.png", { { "Authorization", "Bearer " + token.substr(0, 10) } } },
        { "unknown path", "/secret", {} },
        // A page file's name does not open what lies beside it.
        { "through a page file", "/phone.js/../frame.png", {} },
        { "encoded dots", "/phone.js/%2e%2e/frame.png", {} },
        { "encoded slash", "/phone.js%2f..%2fframe.png", {} },
    };
    for (auto const& c : cases) {
        auto result = m_client->get(c.path, c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, 401) << c.name;
        EXPECT_EQ(result->header("WWW-Authenticate"), "Bearer") << c.name;
        EXPECT_EQ(result->header("X-Frame-Options"), "DENY") << c.name;
        EXPECT_EQ(result->header("Cache-Control"), "no-store") << c.name;
        EXPECT_EQ(result->body.find("png"), std::string::npos) << c.name;
    }
    auto result
        = m_client->post("/input", { { "Origin", origin() } }, m_batches.press("soft1"), "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_TRUE(m_phone.applied().empty());
}

// Only the routes are served: no path reaches a file of the host, even with
// the token.
TEST_F(WebServerTest, NoPathLeadsOutOfTheRoutes)
{
    for (char const* path : { "/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
             "/..%2f..%2f..%2fetc%2fpasswd", "//etc/passwd", "/phone.js/../../etc/passwd" }) {
        // Sent with the valid token, so a refusal can't come from the token check. The exact
        // status is left open; it only must not be 200, nor the body hold the "root:" entry of the
        // password file.
        auto result = m_client->get(path, { { "Authorization", bearer() } });
        ASSERT_TRUE(result) << path;
        EXPECT_NE(result->status, 200) << path;
        EXPECT_EQ(result->body.find("root:"), std::string::npos) << path;
    }
}

// The page's files hold no data and need no token; no answer sets a cookie,
// whatever the address carries.
TEST_F(WebServerTest, ThePageIsServedWithoutTheTokenAndNoCookieIsSet)
{
    // The literals are wrapped in std::string because a braced list in a range-for needs all its
    // elements to have one type, and the last one is a std::string.
    for (std::string path : { std::string("/"), std::string("/phone.js"), std::string("/session.js"),
             "/?token=" + m_server.token() }) {
        auto page = m_client->get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200) << path;
        EXPECT_FALSE(page->has_header("Set-Cookie")) << path;
        EXPECT_NE(page->header("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos)
            << path;
        EXPECT_EQ(page->header("X-Frame-Options"), "DENY") << path;
        // The page can be fetched by anyone who reaches the port, so the token must not be in it,
        // not even when the request's own query carried it.
        EXPECT_EQ(page->body.find(m_server.token()), std::string::npos) << path;
    }
    auto page = m_client->get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("class=\"phone\""), std::string::npos);
    // No frame has been published in this test, so the status is not checked; only the missing
    // cookie counts.
    auto events = m_client->get("/frame.png", { { "Authorization", bearer() } });
    ASSERT_TRUE(events);
    EXPECT_FALSE(events->has_header("Set-Cookie"));
}

TEST_F(WebServerTest, ForeignHostHeaderIsForbiddenEvenWithTheToken)
{
    // The hosts are a foreign name with the right port, the right address with a wrong port, and
    // two right names with no port at all. The Host header has to match in both name and port.
    for (std::string host : { "evil.example:" + std::to_string(m_server.port()), std::string("127.0.0.1:1"),
             std::string("localhost"), std::string("127.0.0.1") }) {
        // "/" needs no token, yet it must be refused too: the host check covers the open page
        // files as well as the guarded routes.
        for (char const* path : { "/", "/frame.png" }) {
            auto result = m_client->get(path, { { "Host", host }, { "Authorization", bearer() } });
            ASSERT_TRUE(result) << host << path;
            EXPECT_EQ(result->status, 403) << host << path;
        }
    }
    auto ok = m_client->get(
        "/", { { "Host", "localhost:" + std::to_string(m_server.port()) }, { "Authorization", bearer() } });
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
}

TEST_F(WebServerTest, StateChangesNeedAPostFromTheOwnOrigin)
{
    struct Case {
        char const* name;
        char const* origin;
    };
    for (auto c : { Case { "other site", "http://evil.example" }, Case { "other port", "http://127.0.0.1:1" },
             Case { "no origin", nullptr }, Case { "null origin", "null" } }) {
        WebTest::Headers headers { { "Authorization", bearer() } };
        if (c.origin)
            headers.emplace_back("Origin", c.origin);
        auto result = m_client->post("/input", headers, m_batches.press("soft1"), "text/plain");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, 403) << c.name;
    }
    EXPECT_TRUE(m_phone.applied().empty());

    auto put = m_client->put("/input", page_headers(), m_batches.press("soft1"), "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 403);

    auto get = m_client->get("/input?press+soft1", page_headers());
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 204);
    EXPECT_TRUE(m_phone.applied().empty());
}

TEST_F(WebServerTest, KeysAndTextReachThePhone)
{
    auto soft = m_client->post("/input", page_headers(), m_batches.press("soft1"), "text/plain");
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->status, 204);
    auto typed = m_client->post("/input", page_headers(), m_batches.type("Gas ü"), "text/plain");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->status, 204);
    EXPECT_EQ(m_phone.applied(), (std::vector<std::string> { "press soft1", "text Gas ü" }));
}

TEST_F(WebServerTest, OversizedBodyIsRejected)
{
    auto result
        = m_client->post("/input", page_headers(), m_batches.type(std::string(64 * 1024, 'a')), "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_TRUE(m_phone.applied().empty());
}

TEST_F(WebServerTest, ListensOnTheLoopbackAddressOnly)
{
    // /proc/net/tcp lists listening sockets (state 0A) with their local
    // address in hex; ours must be 127.0.0.1 (0100007F).
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    char port_hex[8];
    // The kernel writes ports as four upper-case hex digits, so port 8080 would be "1F90" and its
    // local address field "0100007F:1F90".
    std::snprintf(port_hex, sizeof port_hex, "%04X", m_server.port());
    bool found = false;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string index, local, remote, state;
        fields >> index >> local >> remote >> state;
        // The size check comes first because size() - 4 would wrap round on a shorter field and
        // make substr() throw. The table's heading line drops out as its state column is not "0A".
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == port_hex) {
            found = true;
            EXPECT_EQ(local.substr(0, 8), "0100007F");
        }
    }
    // Without this the test would pass when the table could not be read or the socket was not in
    // it.
    EXPECT_TRUE(found);
    // A listening socket has an all-zero remote address, so the text searched for matches a
    // listener on our port at any IPv6 address.
    std::ifstream tcp6("/proc/net/tcp6");
    while (std::getline(tcp6, line))
        EXPECT_EQ(line.find(std::string(":") + port_hex + " 00000000000000000000000000000000:0000 0A"),
            std::string::npos);
}

TEST_F(WebServerTest, EventStreamPushesFramesThenTheEnd)
{
    m_phone.publish("\x89PNG-one", "New");
    std::string received;
    // The pauses let the stream send frame 1 before frame 2 replaces it, and frame 2 before the
    // end. The end has to come from this thread, since read_events() returns only once the stream
    // is over.
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_phone.publish("\x89PNG-two", "Save");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_phone.end("The program has ended.");
    });
    auto result = read_events(received);
    // Joined before the first ASSERT: a failed ASSERT returns from the test, and destroying a
    // thread not yet joined terminates the program.
    ender.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    auto first = received.find("\"sequence\":1");
    auto second = received.find("\"sequence\":2");
    auto end = received.find("event: ended");
    // npos is the largest possible value, so a missing event could still satisfy the order checks
    // below; each position is therefore checked first.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, end);
    EXPECT_NE(received.find("\"soft1\":\"Save\""), std::string::npos);
    EXPECT_NE(received.find("The program has ended."), std::string::npos);
}

// The window tree rides in the frame's one data line: the line breaks
// between its values go, those escaped inside its strings stay.
TEST_F(WebServerTest, AFrameCarriesTheWindowTreeOnItsDataLine)
{
    // Holds both kinds of break: real line breaks between the values, and an escaped one inside
    // "Due\nDate". It is set before publish() because only that moves the sequence.
    m_phone.set_tree("{\"windows\":[\n  {\"text\":\"Due\\nDate\"}\n],\n\"menus\":[]}\n");
    m_phone.publish("\x89PNG-one", "New");
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_phone.end("The program has ended.");
    });
    std::string received;
    auto result = read_events(received);
    ender.join();
    ASSERT_TRUE(result);
    auto start = received.find("event: frame\ndata: ");
    ASSERT_NE(start, std::string::npos) << received;
    // 19 is the length of the text searched for: 13 for "event: frame" with its line break and 6
    // for "data: ". The piece taken runs to the next line break, so a break left inside the tree
    // would cut it short and fail the check.
    auto line = received.substr(start + 19, received.find('\n', start + 19) - (start + 19));
    // Only the line breaks are gone; the two spaces of indentation after the first bracket are
    // still there.
    EXPECT_NE(
        line.find(",\"tree\":{\"windows\":[  {\"text\":\"Due\\nDate\"}],\"menus\":[]}"), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"png\":"), std::string::npos) << "the frame goes on after the tree";
}

// An open page hears of the phone's end at once, not at its stream's next
// look, and keys are refused from then on; the stop then waits for nobody.
TEST_F(WebServerTest, AnAnnouncedEndReachesAnOpenStreamAtOnce)
{
    m_phone.publish("\x89PNG-one", "New");
    std::string received;
    std::chrono::steady_clock::time_point announced;
    std::thread announcer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        announced = std::chrono::steady_clock::now();
        m_server.announce_end("The phone is off.");
    });
    auto result = read_events(received);
    auto heard = std::chrono::steady_clock::now();
    announcer.join();
    ASSERT_TRUE(result);
    EXPECT_NE(received.find("event: ended\ndata: \"The phone is off.\""), std::string::npos) << received;
    EXPECT_LT(heard - announced, std::chrono::milliseconds(250));

    auto key = m_client->post("/input", page_headers(), m_batches.press("soft1"), "text/plain");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->status, 409);

    // A page's connection left open between requests does not hold the stop.
    WebTest::Client idle("127.0.0.1", m_server.port());
    idle.set_keep_alive(true);
    ASSERT_TRUE(idle.get("/", { { "Authorization", bearer() } }));
    auto stop_began = std::chrono::steady_clock::now();
    m_server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stop_began, std::chrono::milliseconds(300));
}

}

namespace {

// The page's ordered channel through the real server: the request checks
// apply to it as to every request, and a batch that overtakes the one
// before it waits for it.
TEST_F(WebServerTest, InputBatchesPassTheChecksAndApplyInTheirOrder)
{
    // Both refused requests use number 1, and so does the first good batch below. That one is
    // still applied, so a refused request doesn't use up its number.
    auto forged
        = m_client->post("/input", { { "Authorization", bearer() }, { "Origin", "http://evil.example" } },
            "page 1\npress soft1", "text/plain");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    auto anonymous
        = m_client->post("/input", { { "Origin", origin() } }, "page 1\npress soft1", "text/plain");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    EXPECT_TRUE(m_phone.applied().empty());

    // The number in the first line orders the batches; each line after it is one input.
    auto first = m_client->post("/input", page_headers(), "page 1\ndown back", "text/plain");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 204);
    // Batch 3 is answered only once batch 2 has been applied, so it needs a thread and a client of
    // its own; on the main thread the post would wait for a batch not yet sent.
    std::thread later([&] {
        WebTest::Client client("127.0.0.1", m_server.port());
        auto third = client.post("/input", page_headers(), "page 3\ntext %21", "text/plain");
        ASSERT_TRUE(third);
        EXPECT_EQ(third->status, 204);
    });
    // Gives batch 3 time to arrive first. Should it be slower than this, the order still comes out
    // right, but the waiting is not put to the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto second = m_client->post("/input", page_headers(), "page 2\nup back\ntext a", "text/plain");
    later.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 204);
    // Batch 3 arrived before batch 2 but stands last, and its "%21" has been decoded to "!".
    EXPECT_EQ(m_phone.applied(), (std::vector<std::string> { "down back", "up back", "text a", "text !" }));

    auto retried = m_client->post("/input", page_headers(), "page 2\nup back\ntext a", "text/plain");
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->status, 204);
    EXPECT_EQ(m_phone.applied().size(), 4u) << "a retried batch is applied once";
    // "wiggle" is no known kind of input, so batch 4 gets 400. It still uses up number 4;
    // otherwise batch 5 below would wait for it.
    auto bad = m_client->post("/input", page_headers(), "page 4\nwiggle back", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto after_bad = m_client->post("/input", page_headers(), "page 5\npress action", "text/plain");
    ASSERT_TRUE(after_bad);
    EXPECT_EQ(after_bad->status, 204) << "a bad batch keeps its place in the order";
    EXPECT_EQ(m_phone.applied().back(), "press action");
}

}

namespace {

// Event streams as the page reads them, each on a thread of its own,
// counting the frames each was sent. They are opened one after another, as
// a browser opens a few connections at a time.
class OpenStreams {
public:
    OpenStreams(int port, std::string const& bearer, int count)
    {
        // Sized before any thread starts, so the vector never moves while the threads count in it.
        m_frames.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            // Each client sits behind a pointer, so the reference its thread holds stays valid
            // when m_clients grows.
            auto& client = *m_clients.emplace_back(std::make_unique<WebTest::Client>("127.0.0.1", port));
            // Longer than the three quiet seconds of the idle test, during which a stream may
            // receive nothing.
            client.set_read_timeout(30);
            m_threads.emplace_back([this, &client, bearer, i] {
                std::string text;
                client.get("/events", { { "Authorization", bearer } }, [&](char const* data, size_t length) {
                    text.append(data, length);
                    // A piece may hold several frames or only part of a marker. Each marker found
                    // is counted and cut away with all before it, 13 characters for "event: frame"
                    // and its line break; the rest stays, so a marker split over two pieces is
                    // found once the second arrives.
                    for (size_t at; (at = text.find("event: frame\n")) != std::string::npos;) {
                        text.erase(0, at + 13);
                        std::lock_guard lock(m_mutex);
                        ++m_frames[size_t(i)];
                        m_changed.notify_all();
                    }
                    return true;
                });
            });
            // Holds back the next stream until this one has its first frame. Running into the five
            // seconds is not reported here; each_sent(1) shows it afterwards.
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_frames[size_t(i)] > 0; });
        }
    }
    // The clients are stopped first, which ends the reads the threads are blocked in; joining
    // first could wait as long as the streams stay open. The joins finish before the counters and
    // the mutex are destroyed.
    ~OpenStreams()
    {
        for (auto& client : m_clients)
            client->stop();
        for (auto& thread : m_threads)
            thread.join();
    }
    // Until every stream has been sent `count` frames, or a few seconds.
    bool each_sent(int count)
    {
        // Returns false if the time runs out. It is satisfied by `count` or more, so a test for
        // exactly that many must also compare frames_sent().
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return std::all_of(m_frames.begin(), m_frames.end(), [&](int sent) { return sent >= count; });
        });
    }
    std::vector<int> frames_sent()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_frames;
    std::vector<std::unique_ptr<WebTest::Client>> m_clients;
    std::vector<std::thread> m_threads;
};

}

// However many pages are open, an unchanged frame costs no work per stream:
// the phone is asked about once a second in all, each stream is sent a
// frame only when its sequence moves, and a change reaches every stream.
TEST_F(QuickLookWebServerTest, IdleEventStreamsCostNothingUntilTheFrameChanges)
{
    m_phone.publish("\x89PNG-one", "New");
    int const streams = 50;
    {
        OpenStreams open(m_server.port(), bearer(), streams);
        ASSERT_TRUE(open.each_sent(1));
        size_t const asked_before = m_phone.waits();
        // Three looks' time.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        size_t const asked = m_phone.waits() - asked_before;
        EXPECT_LE(asked, 5u) << "the phone is asked once per look, not once per stream";
        EXPECT_EQ(open.frames_sent(), std::vector<int>(streams, 1)) << "nothing new, nothing sent";
        std::printf("[ figures  ] %d idle streams for three looks: the phone was asked %zu times, no frame "
                    "sent (one ask per stream per look before: %d)\n",
            streams, asked, streams * 3);

        m_phone.publish("\x89PNG-two", "Save");
        ASSERT_TRUE(open.each_sent(2));
        EXPECT_EQ(open.frames_sent(), std::vector<int>(streams, 2));
        m_server.announce_end("The phone is off.");
    }
}

namespace {

// A stream whose client has gone ends with it (the server looks every
// quarter second), not at the next keep-alive fifteen seconds on: its thread
// and its place in the connection bound are free again. The wait below is
// far inside the keep-alive, far beyond the look.
TEST_F(WebServerTest, AClosedEventStreamIsLetGoWithinASecond)
{
    m_phone.publish("\x89PNG-one", "New");
    int sock = WebTest::connect_to(m_server.port());
    ASSERT_GE(sock, 0);
    std::string const request
        = WebTest::request_text("GET", "/events", m_server.port(), { { "Authorization", bearer() } });
    send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char chunk[4096];
    while (received.find("event: frame") == std::string::npos) {
        ssize_t got = recv(sock, chunk, sizeof chunk, 0);
        ASSERT_GT(got, 0);
        received.append(chunk, size_t(got));
    }
    EXPECT_EQ(m_server.connections().open_count(), 1u);
    close(sock);
    auto const closed = std::chrono::steady_clock::now();
    while (m_server.connections().open_count() > 0
        && std::chrono::steady_clock::now() - closed < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_server.connections().open_count(), 0u);
}

}
