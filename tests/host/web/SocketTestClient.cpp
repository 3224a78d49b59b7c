// The hand-made WebSocket client: see SocketTestClient.h.
#include "SocketTestClient.h"

#include "HttpTestClient.h"

#include <PageProof.h>
#include <Token.h>

#include <cerrno>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace WebTest {

SocketClient::~SocketClient()
{
    close();
}

// May be called repeatedly, since the descriptor is set to -1. Bytes already received stay in the
// buffer and can still be read as frames.
void SocketClient::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

std::string SocketClient::open(int port, std::string const& origin, std::string const& version)
{
    // Lets one client be opened again: the old connection, status and unread bytes must not leak
    // into the new one.
    close();
    m_status = 0;
    m_buffer.clear();
    m_socket = connect_to(port);
    if (m_socket < 0)
        return {};
    Headers headers { { "Upgrade", "websocket" }, { "Connection", "Upgrade" },
        { "Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ==" }, { "Sec-WebSocket-Version", version } };
    if (!origin.empty())
        headers.push_back({ "Origin", origin });
    std::string request = request_text("GET", "/socket", port, headers);
    send_raw(request);
    // The head may come in pieces. On a time-out or hang-up the part received so far is returned
    // and the status stays 0.
    while (m_buffer.find("\r\n\r\n") == std::string::npos) {
        pollfd watched { m_socket, POLLIN, 0 };
        if (::poll(&watched, 1, 5000) <= 0)
            return m_buffer;
        char chunk[4096];
        ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got <= 0)
            return m_buffer;
        m_buffer.append(chunk, size_t(got));
    }
    // Four more to take in the blank line. Bytes after it already belong to the first frames and
    // stay in the buffer for read().
    auto end = m_buffer.find("\r\n\r\n") + 4;
    std::string head = m_buffer.substr(0, end);
    m_buffer.erase(0, end);
    // In "HTTP/1.1 101" the status starts after nine characters and is three digits long.
    if (head.size() > 12)
        m_status = std::stoi(head.substr(9, 3));
    return head;
}

std::string SocketClient::frame(uint8_t first, std::string_view payload, bool masked)
{
    std::string out;
    out += char(first);
    uint8_t const mask_bit = masked ? 0x80 : 0;
    // Lengths below 126 fit in the second byte; 126 there announces two more length bytes and 127
    // eight, highest first. A masked payload of 5 gives 0x85, one of 9000 gives 0xFE 0x23 0x28.
    if (payload.size() < 126) {
        out += char(mask_bit | payload.size());
    } else if (payload.size() <= 0xFFFF) {
        out += char(mask_bit | 126);
        out += char(payload.size() >> 8);
        out += char(payload.size() & 0xFF);
    } else {
        out += char(mask_bit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char((uint64_t(payload.size()) >> shift) & 0xFF);
    }
    if (!masked)
        return out + std::string(payload);
    // The fixed seed gives the same masks on every run, so a failure can be repeated.
    static std::mt19937 random { 6455 };
    char mask[4];
    for (char& byte : mask)
        byte = char(random());
    out.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        out += char(payload[i] ^ mask[i % 4]);
    return out;
}

void SocketClient::send_raw(std::string const& bytes)
{
    // send() may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
    // connection closed by the server into an error instead of a signal that would kill the test;
    // the caller notices at its next read.
    size_t sent = 0;
    while (m_socket >= 0 && sent < bytes.size()) {
        ssize_t wrote = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += size_t(wrote);
    }
}

uint16_t SocketClient::Frame::close_code() const
{
    if (opcode != 0x8 || payload.size() < 2)
        return 0;
    return uint16_t((uint8_t(payload[0]) << 8) | uint8_t(payload[1]));
}

std::optional<SocketClient::Frame> SocketClient::read(int timeout_ms)
{
    // Tries to cut a frame from the buffer before waiting for more, as one recv() can bring
    // several frames or half of one. The time-out applies to each wait, not to the whole call.
    for (;;) {
        if (m_buffer.size() >= 2) {
            auto const* bytes = reinterpret_cast<unsigned char const*>(m_buffer.data());
            uint64_t length = bytes[1] & 0x7F;
            size_t header = 2;
            if (length == 126 && m_buffer.size() >= 4) {
                length = (uint64_t(bytes[2]) << 8) | bytes[3];
                header = 4;
            } else if (length == 127 && m_buffer.size() >= 10) {
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | bytes[2 + i];
                header = 10;
            } else if (length >= 126) {
                // The longer length has not fully arrived; a header of 0 means go on receiving.
                header = 0;
            }
            if (header && m_buffer.size() >= header + length) {
                // The payload is copied out before the erase, which invalidates `bytes`. The FIN
                // bit is dropped and fragments are not joined.
                Frame frame { uint8_t(bytes[0] & 0x0F), m_buffer.substr(header, size_t(length)) };
                m_buffer.erase(0, header + size_t(length));
                if (frame.opcode == 0x8)
                    m_close_code = frame.close_code();
                return frame;
            }
        }
        if (m_socket < 0)
            return std::nullopt;
        pollfd watched { m_socket, POLLIN, 0 };
        if (::poll(&watched, 1, timeout_ms) <= 0)
            return std::nullopt;
        char chunk[65536];
        ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got <= 0)
            return std::nullopt;
        m_buffer.append(chunk, size_t(got));
    }
}

std::optional<SocketClient::Frame> SocketClient::read_text(int timeout_ms)
{
    // Only binary frames are skipped, so pongs and close frames are returned too.
    for (;;) {
        auto frame = read(timeout_ms);
        if (!frame || frame->opcode != 0x2)
            return frame;
    }
}

bool SocketClient::prove(std::string const& token, std::string const& origin, bool* server_proved)
{
    auto const nonce = Web::make_token();
    send_text("hello " + nonce);
    auto challenge = read_text();
    if (!challenge || challenge->opcode != 0x1)
        return false;
    auto const server_nonce = json_member(challenge->payload, "challenge");
    auto const key = Web::origin_key(token, origin);
    // The nonces swap places between the two proofs: the server's takes the page's nonce first,
    // the page's takes the server's first.
    bool const proved
        = json_member(challenge->payload, "proof") == Web::server_proof(key, origin, nonce, server_nonce);
    if (server_proved)
        *server_proved = proved;
    // Sent even when the server's proof did not hold, so that a test can watch the server refuse a
    // wrong token.
    send_text("proof " + Web::page_proof(key, origin, server_nonce, nonce));
    auto welcome = read_text();
    return welcome && welcome->payload == "{\"welcome\":true}";
}

std::string json_member(std::string_view json, std::string_view name)
{
    // The opening quote is part of the search, so a number or true is not found. The value runs to
    // the next quote, with escapes left as they are.
    auto const key = "\"" + std::string(name) + "\":\"";
    auto at = json.find(key);
    if (at == json.npos)
        return {};
    auto start = at + key.size();
    auto end = json.find('"', start);
    return std::string(json.substr(start, end - start));
}

}
