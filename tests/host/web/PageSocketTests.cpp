// The page's socket against a fake phone: who may open it, the two proofs,
// frames and input on it, the protocol's faults, and a new token.
#include <WebServer.h>

#include <FakePhone.h>
#include <HttpTestClient.h>
#include <SocketTestClient.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using WebTest::FakePhone;
using WebTest::SocketClient;

class PageSocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so port() and origin() are meaningful only
        // after the start.
        Web::ServerOptions options;
        options.port = 0;
        ASSERT_TRUE(m_server.start(options));
    }

    int port() const { return m_server.port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

    // A socket opened from the page's origin and proved with the token.
    void open_page(SocketClient& page)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The token is asked for at
        // the time of the call, so a page opened after a renewal proves itself with the new one.
        page.open(port(), origin());
        ASSERT_EQ(page.status(), 101);
        ASSERT_TRUE(page.prove(m_server.token(), origin()));
    }

    // Waits a few seconds at most for `done`.
    template<typename Condition> bool eventually(Condition done)
    {
        // At most 300 waits of 10 ms, about 3 seconds. The condition is asked once more at the
        // end, so a change during the last wait still counts.
        for (int i = 0; i < 300 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    // The phone is declared before the server, which holds a reference to it: members are
    // destroyed in reverse order, so the server goes first.
    FakePhone m_phone;
    Web::WebServer m_server { m_phone };
};

TEST_F(PageSocketTest, OnlyThePagesOwnOriginMayOpenIt)
{
    // A wrong origin is answered with 403, whereas a right origin with an unsupported protocol
    // version gets 426.
    struct Case {
        char const* name;
        std::string origin;
        std::string version;
        int status;
    } const cases[] = {
        { "its own origin", origin(), "13", 101 },
        { "the other loopback name", "http://localhost:" + std::to_string(port()), "13", 101 },
        { "no origin", "", "13", 403 },
        { "another port", "http://127.0.0.1:1", "13", 403 },
        { "another site", "http://example.com", "13", 403 },
        { "another scheme", "https://127.0.0.1:" + std::to_string(port()), "13", 403 },
        { "the null origin of a file", "null", "13", 403 },
        { "another version", origin(), "8", 426 },
    };
    for (auto const& [name, from, version, status] : cases) {
        SocketClient page;
        page.open(port(), from, version);
        EXPECT_EQ(page.status(), status) << name;
    }
    WebTest::Client client("127.0.0.1", port());
    auto plain = client.get("/socket", { { "Origin", origin() } });
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 400) << "a GET that asks for no upgrade";
    // Origin and Host agree with each other here, so comparing the two alone would let this
    // through; they have to be held against the server's own loopback names.
    auto rebound = client.get("/socket",
        { { "Origin", "http://evil.example" }, { "Host", "evil.example" }, { "Upgrade", "websocket" } });
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403) << "a DNS rebinding";
}

TEST_F(PageSocketTest, AProvedPageGetsFramesAndItsInputReachesThePhoneInOrder)
{
    // The explicit length of 10 keeps the zero byte inside the picture; without it the string
    // would end after "PNG".
    m_phone.publish(std::string("\x89PNG\0bytes", 10), "Left");
    SocketClient page;
    page.open(port(), origin());
    ASSERT_EQ(page.status(), 101);
    bool server_proved = false;
    ASSERT_TRUE(page.prove(m_server.token(), origin(), &server_proved));
    EXPECT_TRUE(server_proved);

    // Frames are binary, so this has to be read(); read_text() would skip them.
    auto frame = page.read();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->opcode, 0x2);
    ASSERT_GE(frame->payload.size(), 5u);
    EXPECT_EQ(frame->payload[0], 'F');
    // The message is the letter F, four bytes of head length with the highest first, the JSON
    // head, then the picture. A head of 300 bytes has the length bytes 0, 0, 1, 44, and its
    // picture starts at offset 305.
    size_t head_length = (uint8_t(frame->payload[1]) << 24) | (uint8_t(frame->payload[2]) << 16)
        | (uint8_t(frame->payload[3]) << 8) | uint8_t(frame->payload[4]);
    auto head = frame->payload.substr(5, head_length);
    EXPECT_EQ(WebTest::json_member(head, "soft1"), "Left");
    EXPECT_EQ(frame->payload.substr(5 + head_length), std::string("\x89PNG\0bytes", 10))
        << "the picture as it is";

    // The number after "chan" names the batch and comes back in its answer. The third batch
    // repeats number 2: it is answered with 204 like the others, but its text must not show up in
    // applied().
    page.send_text("input\nchan 1\ndown soft1\nup soft1");
    page.send_text("input\nchan 2\ntext h%C3%A9");
    page.send_text("input\nchan 2\ntext again");
    for (char const* expected :
        { "{\"input\":1,\"status\":204}", "{\"input\":2,\"status\":204}", "{\"input\":2,\"status\":204}" }) {
        auto answer = page.read_text();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->payload, expected);
    }
    EXPECT_EQ(m_phone.applied(), (std::vector<std::string> { "down soft1", "up soft1", "text h\xc3\xa9" }))
        << "a batch sent again is applied once";

    // Read with read() again, since the new frame is a binary message as well.
    m_phone.publish("next", "Again");
    frame = page.read();
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->payload.find("Again"), std::string::npos);
}

TEST_F(PageSocketTest, APageWithAnotherTokenIsRefusedAndNothingItSaysIsTaken)
{
    m_phone.publish("png", "Left");
    SocketClient page;
    page.open(port(), origin());
    ASSERT_EQ(page.status(), 101);
    // Starts as true so that the false expected below can only come from prove(), which writes it
    // once the challenge has arrived.
    bool server_proved = true;
    // The wrong token has the usual 64 digits, so it is refused for its value and not for its
    // length.
    EXPECT_FALSE(page.prove(std::string(64, '7'), origin(), &server_proved));
    EXPECT_FALSE(server_proved) << "the server's proof holds only for the server's token";
    // Sent after the failed proof; applied() must still be empty at the end.
    page.send_text("input\nchan 1\npress soft1");
    // The refusal is the close with the page's "no longer valid" code.
    while (page.read(2000)) { }
    // The loop above threw the close frame away, but read() noted its code on the way.
    EXPECT_EQ(page.closed_with(), 4001);
    EXPECT_TRUE(m_phone.applied().empty());
    EXPECT_EQ(m_server.open_pages(), 0u);
}

TEST_F(PageSocketTest, AKeyProvedForAnotherOriginIsRefused)
{
    SocketClient page;
    page.open(port(), origin());
    ASSERT_EQ(page.status(), 101);
    // The token and the socket's Origin header are both right. Only the origin mixed into the key
    // differs, and that alone must spoil the proof.
    EXPECT_FALSE(page.prove(m_server.token(), "http://127.0.0.1:1"));
}

TEST_F(PageSocketTest, BeforeItsProofASocketIsTakenForNothing)
{
    struct Case {
        char const* name;
        std::string first;
        uint16_t close;
    } const cases[] = {
        { "input before the proof", "input\nchan 1\npress soft1", 1008 },
        { "a proof before the greeting", "proof " + std::string(64, 'a'), 1008 },
        { "a greeting without a nonce", "hello there", 1008 },
        { "binary", std::string(), 1008 },
    };
    for (auto const& [name, first, close] : cases) {
        SocketClient page;
        page.open(port(), origin());
        ASSERT_EQ(page.status(), 101) << name;
        // An empty text stands for the binary case, sent with first byte 0x82: the final frame of
        // a binary message.
        if (first.empty())
            page.send_raw(SocketClient::frame(0x82, "bytes"));
        else
            page.send_text(first);
        // read() and not read_text(), so that anything sent ahead of the close, a binary frame
        // included, fails the check.
        auto answer = page.read();
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer->close_code(), close) << name;
    }
    EXPECT_TRUE(m_phone.applied().empty());
}

TEST_F(PageSocketTest, AProtocolFaultClosesTheSocketWithItsCode)
{
    // Each socket is proved first, so the fault is the only reason to close it. The codes are
    // those of the WebSocket standard: 1002 for a protocol error, 1009 for a message too big, 1007
    // for data that does not fit its type.
    struct Case {
        char const* name;
        std::string bytes;
        uint16_t close;
    } const cases[] = {
        { "an unmasked frame", SocketClient::frame(0x81, "hello", false), 1002 },
        { "a message over the bound", SocketClient::frame(0x81, std::string(9000, 'a')), 1009 },
        { "text that is not UTF-8", SocketClient::frame(0x81, "\xff"), 1007 },
    };
    for (auto const& [name, bytes, close] : cases) {
        SocketClient page;
        open_page(page);
        page.send_raw(bytes);
        std::optional<SocketClient::Frame> answer;
        // Passes over whatever else arrives until the close frame (opcode 8). A time-out or
        // hang-up also ends the loop, with no answer, and the ASSERT then names the case.
        while ((answer = page.read(2000)) && answer->opcode != 0x8) { }
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer->close_code(), close) << name;
    }
}

TEST_F(PageSocketTest, APingIsAnsweredAndACloseIsReturned)
{
    SocketClient page;
    open_page(page);
    // 0x89 is a final ping frame. Its pong, opcode 0xA, has to carry the same payload back.
    page.send_raw(SocketClient::frame(0x89, "are you there"));
    auto pong = page.read_text();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, 0xA);
    EXPECT_EQ(pong->payload, "are you there");
    // The two bytes are the close code, highest first: 3 * 256 + 232 = 1000, a normal close.
    page.send_raw(SocketClient::frame(0x88, "\x03\xe8"));
    auto closing = page.read_text();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->close_code(), 1000);
    EXPECT_FALSE(page.read(2000)) << "the server closes its end";
    // The server may drop the page from its count a little after the client sees the end, hence
    // the wait.
    EXPECT_TRUE(eventually([&] { return m_server.open_pages() == 0; }));
}

// A new token ends every page proved with the old one, and no proof made
// with it works from then on; the bearer token of scripts goes with it.
TEST_F(PageSocketTest, ANewTokenEndsEveryPageAndEveryOldProof)
{
    SocketClient first, second;
    open_page(first);
    open_page(second);
    // Both pages must be counted before the renewal, so that it has two to end.
    EXPECT_TRUE(eventually([&] { return m_server.open_pages() == 2; }));
    // A copy, since the server's token changes on the next line.
    auto const old_token = m_server.token();
    ASSERT_TRUE(m_server.renew_token());
    EXPECT_NE(m_server.token(), old_token);
    for (auto* page : { &first, &second }) {
        while (page->read(2000)) { }
        EXPECT_EQ(page->closed_with(), 4001);
    }
    SocketClient stale;
    // The origin is still good, so the socket may open; it is the proof with the old token that
    // fails.
    stale.open(port(), origin());
    EXPECT_FALSE(stale.prove(old_token, origin()));
    SocketClient fresh;
    open_page(fresh);
    WebTest::Client script("127.0.0.1", port());
    auto refused = script.get("/frame.png", { { "Authorization", "Bearer " + old_token } });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
}

// A second start asks the running phone with the token it read from the
// state folder.
TEST_F(PageSocketTest, ASecondStartRenewsTheTokenWithTheCurrentOneOnly)
{
    WebTest::Client script("127.0.0.1", port());
    auto const token = m_server.token();
    // The right origin without a bearer token is not enough: 401, and the token stays as it was.
    auto without = script.post("/token", { { "Origin", origin() } }, "", "text/plain");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->status, 401);
    EXPECT_EQ(m_server.token(), token);
    auto with = script.post(
        "/token", { { "Origin", origin() }, { "Authorization", "Bearer " + token } }, "", "text/plain");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->status, 204);
    EXPECT_NE(m_server.token(), token);
}

TEST_F(PageSocketTest, APageAsksOnlyForThePagesDataRoutes)
{
    SocketClient page;
    open_page(page);
    auto const token = m_server.token();
    // These are refused although the page is proved. Each refusal is an answer with status 404 and
    // not a close, so one socket serves the whole loop.
    for (char const* asked : { "request GET /events", "request POST /token", "request GET /pages",
             "request GET /frame.png", "request POST /input" }) {
        page.send_text(asked);
        auto answer = page.read();
        ASSERT_TRUE(answer) << asked;
        ASSERT_EQ(answer->opcode, 0x2) << asked;
        EXPECT_EQ(answer->payload[0], 'D') << asked;
        EXPECT_NE(answer->payload.find("\"status\":404"), std::string::npos) << asked;
    }
    // The POST /token asked for above must not have renewed anything.
    EXPECT_EQ(m_server.token(), token);
}

TEST_F(PageSocketTest, ThePhonesEndReachesTheSocketThenItCloses)
{
    SocketClient page;
    open_page(page);
    // The order matters: the page gets the reason as text first, and only then the close with
    // 1001, going away.
    m_phone.end("The phone is off.");
    auto ended = page.read_text();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->payload, "{\"ended\":\"The phone is off.\"}");
    auto closing = page.read_text();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->close_code(), 1001);
}

TEST_F(PageSocketTest, TheServerStopsWithSocketsOpenAndHalfOpen)
{
    SocketClient proved, greeting;
    open_page(proved);
    greeting.open(port(), origin());
    // This socket stays between greeting and proof: it never answers the challenge.
    greeting.send_text("hello " + std::string(64, 'a'));
    m_server.stop();
    // Allows up to two messages, such as a close frame, before the connection ends; one of three
    // reads must come back empty.
    EXPECT_FALSE(proved.read_text(2000) && proved.read_text(2000) && proved.read_text(2000));
}

}
