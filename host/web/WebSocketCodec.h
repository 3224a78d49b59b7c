// The WebSocket protocol's opening handshake and framing (RFC 6455) as the
// page's server speaks it: checks of a client's upgrade request and the
// accept key, frames written unmasked and unfragmented, and a reader that
// takes a client's bytes as they come and hands out whole messages. The
// reader holds to the protocol strictly (masked frames only, no reserved
// bits, short unfragmented control frames, text that is UTF-8) and bounds
// what it keeps: a message over its bound fails at its frame's header,
// before any of its payload is kept. No sockets here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Web::WebSocket {

enum class Opcode : uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the server sends.
enum class CloseCode : uint16_t {
    Normal = 1000,
    GoingAway = 1001,
    ProtocolError = 1002,
    InvalidText = 1007,
    PolicyViolation = 1008,
    TooBig = 1009,
};

// A Sec-WebSocket-Key: the base64 form of 16 bytes.
bool valid_client_key(std::string_view key);
// The Sec-WebSocket-Accept answer to a valid key.
std::string accept_key(std::string_view client_key);
// Whether a comma-separated header value (Connection, Upgrade) holds
// `token`, compared without case.
bool header_lists(std::string_view value, std::string_view token);

// One whole frame from the server.
std::string frame(Opcode, std::string_view payload);
// A close frame with its code and a reason (cut to what a control frame
// holds).
std::string close_frame(CloseCode, std::string_view reason = {});

struct Message {
    Opcode opcode { Opcode::Text }; // Text, Binary, Close, Ping or Pong
    std::string payload;
};

class Reader {
public:
    // `max_message`: the most payload a message may carry, over all of its
    // fragments.
    explicit Reader(size_t max_message);

    // Takes the next bytes from the client; the caller takes every whole
    // message with next() before it feeds more, so that what is kept stays
    // within one frame and what was fed last. After a failure nothing more
    // is taken.
    void feed(std::string_view bytes);
    // The next whole message, in order; nullopt until one is complete or
    // once the client broke the protocol.
    std::optional<Message> next();
    // Why the client broke the protocol, as the code to close with.
    std::optional<CloseCode> failure() const { return m_failure; }

private:
    std::optional<Message> fail(CloseCode);

    size_t const m_max_message;
    std::string m_input; // bytes not yet parsed
    std::string m_fragments; // the data message being assembled
    std::optional<Opcode> m_fragmented; // its opcode, while it is open
    std::optional<CloseCode> m_failure;
};

}
