// The WebSocket handshake checks and framing: see WebSocketCodec.h.
#include "WebSocketCodec.h"

#include "TextEncodings.h"

#include <kernel/Utf.h>

#include <gnutls/crypto.h>

namespace Web::WebSocket {

using Web::base64;

namespace {

    // A digit's position here is its six-bit value, which valid_client_key() looks up for the
    // key's last digit.
    constexpr char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    bool is_base64_digit(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
    }

    char lower(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }

    bool is_control(Opcode opcode)
    {
        // Control opcodes are those with the top bit of the four-bit field set.
        return uint8_t(opcode) >= 0x8;
    }

    // Opcodes 3 to 7 and 0xB to 0xF are reserved. next() asks this before it casts to Opcode, so
    // later code meets named values only.
    bool known(uint8_t opcode)
    {
        return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
    }

    bool is_utf8(std::string_view text)
    {
        return Kernel::strict_utf16_from_utf8(text).has_value();
    }

    // Sets the final-frame bit and leaves the mask bit clear, then writes the length in its
    // shortest form, high byte first: 125 takes one byte, 300 becomes 126, 1, 44, and anything
    // over 65535 takes 127 and eight bytes.
    void put_header(std::string& out, Opcode opcode, size_t length)
    {
        out += char(0x80 | uint8_t(opcode));
        if (length < 126) {
            out += char(length);
        } else if (length <= 0xFFFF) {
            out += char(126);
            out += char(length >> 8);
            out += char(length & 0xFF);
        } else {
            out += char(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                out += char((uint64_t(length) >> shift) & 0xFF);
        }
    }

}

bool valid_client_key(std::string_view key)
{
    // 16 bytes take 22 digits and two pads; the last digit carries only
    // four bits, so its low two must be zero.
    if (key.size() != 24 || key[22] != '=' || key[23] != '=')
        return false;
    for (size_t i = 0; i < 22; ++i) {
        if (!is_base64_digit(key[i]))
            return false;
    }
    // The 21 digits before this one carry 126 of the 128 bits, so it holds two and its low four
    // must be zero: only A (0), Q (16), g (32) and w (48) pass. The loop above guarantees that
    // find() succeeds.
    auto last = std::string_view(base64_alphabet).find(key[21]);
    return (last & 0x0F) == 0;
}

std::string accept_key(std::string_view client_key)
{
    // The key is hashed as the text the client sent, not decoded, with the protocol's fixed GUID
    // appended.
    std::string keyed = std::string(client_key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20];
    if (gnutls_hash_fast(GNUTLS_DIG_SHA1, keyed.data(), keyed.size(), digest) != 0)
        return {};
    return base64(std::string_view(reinterpret_cast<char const*>(digest), sizeof digest));
}

bool header_lists(std::string_view value, std::string_view token)
{
    while (!value.empty()) {
        auto comma = value.find(',');
        // Without a comma the count is npos, which takes the whole rest as the last item.
        auto item = value.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        // Items match whole, so "keep-alive, Upgrade" lists "upgrade" but "upgrades" does not;
        // equal sizes also keep token[i] in range.
        if (item.size() == token.size()) {
            bool same = true;
            for (size_t i = 0; i < item.size() && same; ++i)
                same = lower(item[i]) == lower(token[i]);
            if (same)
                return true;
        }
        if (comma == value.npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

std::string frame(Opcode opcode, std::string_view payload)
{
    std::string out;
    // Ten bytes is the longest header: two, plus eight of extended length.
    out.reserve(payload.size() + 10);
    put_header(out, opcode, payload.size());
    out += payload;
    return out;
}

std::string close_frame(CloseCode code, std::string_view reason)
{
    std::string payload;
    payload += char(uint16_t(code) >> 8);
    payload += char(uint16_t(code) & 0xFF);
    // A control frame carries at most 125 bytes; a cut never splits a
    // character, so the reason stays UTF-8.
    reason = reason.substr(0, 123);
    // If a three-byte character starts at offset 121, the cut keeps two of its bytes; both are
    // dropped here and 121 bytes remain.
    while (!reason.empty() && !is_utf8(reason))
        reason.remove_suffix(1);
    payload += reason;
    return frame(Opcode::Close, payload);
}

Reader::Reader(size_t max_message)
    : m_max_message(max_message)
{
}

void Reader::feed(std::string_view bytes)
{
    if (!m_failure)
        m_input += bytes;
}

// Ends the reader for good: nothing resets m_failure, so feed() ignores further bytes and next()
// keeps returning nullopt.
std::optional<Message> Reader::fail(CloseCode code)
{
    m_failure = code;
    m_input.clear();
    m_fragments.clear();
    return std::nullopt;
}

// Parses from the front of m_input and erases a frame only once it is whole, so returning early
// loses nothing: the next call reads the same header again. The loop goes round for each non-final
// fragment.
std::optional<Message> Reader::next()
{
    while (!m_failure) {
        auto const* bytes = reinterpret_cast<unsigned char const*>(m_input.data());
        size_t const have = m_input.size();
        if (have < 2)
            return std::nullopt;
        bool const fin = bytes[0] & 0x80;
        if (bytes[0] & 0x70)
            return fail(CloseCode::ProtocolError); // no extension was agreed
        uint8_t const code = bytes[0] & 0x0F;
        if (!known(code))
            return fail(CloseCode::ProtocolError);
        auto const opcode = Opcode(code);
        // Every frame from a client is masked; an unmasked one is refused.
        if (!(bytes[1] & 0x80))
            return fail(CloseCode::ProtocolError);
        uint64_t length = bytes[1] & 0x7F;
        size_t header = 2;
        if (length == 126) {
            if (have < 4)
                return std::nullopt;
            length = (uint64_t(bytes[2]) << 8) | bytes[3];
            header = 4;
            if (length < 126)
                return fail(CloseCode::ProtocolError); // not the shortest form
        } else if (length == 127) {
            if (have < 10)
                return std::nullopt;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | bytes[2 + i];
            header = 10;
            if (length <= 0xFFFF || (length >> 63))
                return fail(CloseCode::ProtocolError);
        }
        if (is_control(opcode)) {
            if (!fin || length > 125)
                return fail(CloseCode::ProtocolError);
        } else {
            // Catches both mistakes at once: a continuation with no message open, and a new text
            // or binary frame while one still is.
            if ((opcode == Opcode::Continuation) != m_fragmented.has_value())
                return fail(CloseCode::ProtocolError);
            // Subtracting avoids the overflow that adding a huge length could cause, and cannot
            // wrap because the fragments held never exceed the bound. With a bound of 4096 and
            // 4000 held, 96 passes and 97 fails.
            if (length > m_max_message - m_fragments.size())
                return fail(CloseCode::TooBig);
        }
        size_t const mask_at = header;
        size_t const payload_at = header + 4;
        if (have < payload_at + length)
            return std::nullopt;
        std::string payload(m_input, payload_at, size_t(length));
        // Unmasking must come before the erase below, since `bytes` points into m_input.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ bytes[mask_at + i % 4]);
        m_input.erase(0, payload_at + size_t(length));

        if (is_control(opcode)) {
            // A close payload is empty or a two-byte code with an optional UTF-8 reason; a single
            // byte cannot hold the code.
            if (opcode == Opcode::Close
                && (payload.size() == 1
                    || (payload.size() > 2 && !is_utf8(std::string_view(payload).substr(2)))))
                return fail(CloseCode::ProtocolError);
            // A control frame may arrive between fragments; it is handed out at once and the
            // message being assembled stays untouched.
            return Message { opcode, std::move(payload) };
        }
        // Continuations keep the first frame's opcode. The open state is held apart from
        // m_fragments, which can be empty after an empty first fragment.
        if (!m_fragmented)
            m_fragmented = opcode;
        m_fragments += payload;
        if (!fin)
            continue;
        Message message { *m_fragmented, std::move(m_fragments) };
        // A moved-from string has unspecified contents, so it is cleared before the next message.
        m_fragments.clear();
        m_fragmented.reset();
        // Text is checked only when whole, because a character may be split between two fragments.
        if (message.opcode == Opcode::Text && !is_utf8(message.payload))
            return fail(CloseCode::InvalidText);
        return message;
    }
    return std::nullopt;
}

}
