// The WebSocket handshake checks and framing, byte for byte: the protocol's
// own examples, and a table of what a client may and may not send.
#include <WebSocketCodec.h>

#include <gtest/gtest.h>

#include <SocketTestClient.h>

namespace {

using namespace Web::WebSocket;
using WebTest::SocketClient;

TEST(WebSocketHandshake, TheAcceptKeyOfTheProtocolsExample)
{
    EXPECT_EQ(accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// The text must decode to exactly sixteen bytes. Its 22 characters carry 132 bits, four more than
// needed, and those four must be zero: Q is 16 (010000) and passes, while R is 17 (010001) and is
// refused even though the padding is right.
TEST(WebSocketHandshake, AClientKeyIsSixteenBytesInBase64)
{
    struct Case {
        char const* key;
        bool valid;
    } const cases[] = {
        { "dGhlIHNhbXBsZSBub25jZQ==", true },
        { "AAAAAAAAAAAAAAAAAAAAAA==", true },
        { "dGhlIHNhbXBsZSBub25jZQ=", false }, // one pad short
        { "dGhlIHNhbXBsZSBub25jZQ", false },
        { "dGhlIHNhbXBsZSBub25jZR==", false }, // bits past the 16th byte
        { "dGhlIHNhbXBsZSBub25j*Q==", false },
        { "dGhlIHNhbXBsZSBub25jZQ==dGhl", false },
        { "", false },
    };
    for (auto const& [key, valid] : cases)
        EXPECT_EQ(valid_client_key(key), valid) << key;
}

// Items are split at commas, trimmed of spaces and compared whole, so "upgrades" does not count as
// "upgrade".
TEST(WebSocketHandshake, HeaderListsAreReadItemByItemWithoutCase)
{
    EXPECT_TRUE(header_lists("Upgrade", "upgrade"));
    EXPECT_TRUE(header_lists("keep-alive, Upgrade", "upgrade"));
    EXPECT_TRUE(header_lists(" WebSocket ", "websocket"));
    EXPECT_FALSE(header_lists("keep-alive", "upgrade"));
    EXPECT_FALSE(header_lists("upgrades", "upgrade"));
    EXPECT_FALSE(header_lists("", "upgrade"));
}

// Lengths up to 125 sit in the second byte itself. There 126 announces two length bytes and 127
// eight, high byte first, so the cases stand on both sides of each step.
TEST(WebSocketFrames, TheServerWritesTheShortestLengthUnmasked)
{
    // Heads that hold a zero byte are built with an explicit size, as a plain literal would end at
    // the first zero.
    struct Case {
        size_t length;
        std::string head;
    } const cases[] = {
        { 0, std::string("\x82\x00", 2) },
        { 125, "\x82\x7d" },
        { 126, std::string("\x82\x7e\x00\x7e", 4) },
        { 65535, "\x82\x7e\xff\xff" },
        { 65536, std::string("\x82\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10) },
    };
    for (auto const& [length, head] : cases) {
        auto written = frame(Opcode::Binary, std::string(length, 'x'));
        EXPECT_EQ(written.substr(0, head.size()), head) << length;
        // The total size shows that nothing, such as a four-byte mask key, stands between head and
        // payload.
        EXPECT_EQ(written.size(), head.size() + length) << length;
    }
}

TEST(WebSocketFrames, ACloseReasonIsCutWithinAControlFrameAndAtACharacter)
{
    // The code's 2 bytes, 122 letters and a two-byte character make 126, one over the 125 a
    // control frame may carry. Cutting a single byte would split the character, so both its bytes
    // go.
    auto closing = close_frame(CloseCode::PolicyViolation, std::string(122, 'a') + "\xc3\xa9");
    ASSERT_EQ(closing.size(), 2u + 2u + 122u);
    // 0x7c is 124, the code and 122 letters; 0x03f0 is 1008, the policy violation code.
    EXPECT_EQ(closing.substr(0, 4), std::string("\x88\x7c\x03\xf0", 4));
}

// Everything read from `bytes`, fed all at once or one byte at a time: the
// messages (opcode letter and payload) and how it failed.
struct Read {
    std::vector<std::string> messages;
    std::optional<CloseCode> failure;
    bool operator==(Read const&) const = default;
};

Read read_all(std::string const& bytes, bool byte_by_byte, size_t max = 64)
{
    Reader reader(max);
    Read read;
    auto drain = [&] {
        // One feed may complete several messages or none, so this asks until the reader has no
        // more to give.
        while (auto message = reader.next())
            read.messages.push_back(std::to_string(int(message->opcode)) + ":" + message->payload);
    };
    if (byte_by_byte) {
        for (char c : bytes) {
            reader.feed(std::string_view(&c, 1));
            drain();
        }
    } else {
        reader.feed(bytes);
        drain();
    }
    // Asked only after draining, so messages completed before a fault are recorded along with it.
    read.failure = reader.failure();
    return read;
}

TEST(WebSocketReader, WhatAClientMayAndMayNotSend)
{
    // Frames are masked unless a row says otherwise, because the reader refuses unmasked ones.
    auto f = [](uint8_t first, std::string_view payload, bool masked = true) {
        return SocketClient::frame(first, payload, masked);
    };
    // In the first byte 0x80 marks the last fragment and the low four bits are the opcode. A
    // fragmented message is reported under its first frame's opcode once complete, which is why
    // the ping inside it comes out earlier.
    struct Case {
        char const* name;
        std::string bytes;
        Read expected;
    } const cases[] = {
        { "the protocol's masked Hello", std::string("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11),
            { { "1:Hello" }, std::nullopt } },
        { "text and binary", f(0x81, "one") + f(0x82, std::string("\x00\xff", 2)),
            { { "1:one", std::string("2:\x00\xff", 4) }, std::nullopt } },
        { "fragments with a ping between them", f(0x01, "Hel") + f(0x89, "p") + f(0x80, "lo"),
            { { "9:p", "1:Hello" }, std::nullopt } },
        { "a character split across fragments", f(0x01, "\xc3") + f(0x80, "\xa9"),
            { { "1:\xc3\xa9" }, std::nullopt } },
        { "a close with its code", f(0x88, "\x03\xe8") + f(0x81, "after"),
            { { "8:\x03\xe8", "1:after" }, std::nullopt } },
        { "an unmasked frame", f(0x81, "Hello", false), { {}, CloseCode::ProtocolError } },
        { "a reserved bit", f(0xC1, "Hello"), { {}, CloseCode::ProtocolError } },
        { "an unknown opcode", f(0x83, "x"), { {}, CloseCode::ProtocolError } },
        { "a continuation with nothing to continue", f(0x80, "x"), { {}, CloseCode::ProtocolError } },
        { "a new message inside a fragmented one", f(0x01, "a") + f(0x81, "b"),
            { {}, CloseCode::ProtocolError } },
        { "a fragmented ping", f(0x09, "p"), { {}, CloseCode::ProtocolError } },
        { "a control frame over 125 bytes", f(0x89, std::string(126, 'p')),
            { {}, CloseCode::ProtocolError } },
        { "a close of one byte", f(0x88, "\x03"), { {}, CloseCode::ProtocolError } },
        { "text that is not UTF-8", f(0x81, "\xc3\x28"), { {}, CloseCode::InvalidText } },
        { "a surrogate in text", f(0x81, "\xed\xa0\x80"), { {}, CloseCode::InvalidText } },
        { "a length not in its shortest form", std::string("\x81\xfe\x00\x05", 4) + "mask" + "Hello",
            { {}, CloseCode::ProtocolError } },
        { "messages before a fault are kept", f(0x81, "ok") + f(0x81, "no", false),
            { { "1:ok" }, CloseCode::ProtocolError } },
    };
    for (auto const& [name, bytes, expected] : cases) {
        // Both ways of feeding must give the same result, so nothing may depend on where the input
        // is cut.
        EXPECT_EQ(read_all(bytes, false), expected) << name;
        EXPECT_EQ(read_all(bytes, true), expected) << name << ", byte by byte";
    }
}

// A message over the bound fails as soon as its header says so: a client
// that announces a huge frame makes the reader keep nothing of it.
TEST(WebSocketReader, AMessageOverTheBoundFailsAtItsHeader)
{
    // The bound is inclusive: 64 bytes pass and 65 fail.
    auto at_bound = SocketClient::frame(0x81, std::string(64, 'a'));
    EXPECT_EQ(read_all(at_bound, false).messages.size(), 1u);
    EXPECT_EQ(read_all(SocketClient::frame(0x81, std::string(65, 'a')), false).failure, CloseCode::TooBig);
    // The bound covers the whole message: 40 and 25 each fit, but together they make 65.
    EXPECT_EQ(read_all(SocketClient::frame(0x01, std::string(40, 'a'))
                      + SocketClient::frame(0x80, std::string(25, 'a')),
                  false)
                  .failure,
        CloseCode::TooBig);
    // Eight bytes of length and nothing after them.
    Reader reader(64);
    // 0xff is the mask bit plus 127, and the eight bytes after it spell 2^32. Neither mask key nor
    // payload follows, so the length alone must cause the failure.
    reader.feed(std::string("\x82\xff\x00\x00\x00\x01\x00\x00\x00\x00", 10));
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.failure(), CloseCode::TooBig);
    // The top bit of a 64-bit length is never set.
    Reader huge(64);
    // This length is also far over the bound, yet ProtocolError is expected, so the top bit has to
    // be checked before the size.
    huge.feed(std::string("\x82\xff\x80\x00\x00\x00\x00\x00\x00\x00", 10));
    EXPECT_FALSE(huge.next());
    EXPECT_EQ(huge.failure(), CloseCode::ProtocolError);
}

}
