// The page socket's frame reader on any bytes a client may send: the same
// messages and the same fault whether the bytes come at once or in pieces,
// no message over the bound, text always UTF-8, control frames short.
#include <FuzzRequire.h>
#include <WebSocketCodec.h>

#include <kernel/Utf.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Web::WebSocket;

namespace {

constexpr size_t max_message = 512;

struct Read {
    std::vector<Message> messages;
    std::optional<CloseCode> failure;
};

Read read_in_pieces(std::string_view bytes, size_t piece)
{
    Reader reader(max_message);
    Read read;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.substr(at, piece));
        while (auto message = reader.next())
            read.messages.push_back(std::move(*message));
    }
    read.failure = reader.failure();
    return read;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t const piece = 1 + data[0] % 17;
    std::string_view bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto whole = read_in_pieces(bytes, bytes.size() + 1);
    auto pieces = read_in_pieces(bytes, piece);
    require(whole.failure == pieces.failure);
    require(whole.messages.size() == pieces.messages.size());
    for (size_t i = 0; i < whole.messages.size(); ++i) {
        auto const& message = whole.messages[i];
        require(message.opcode == pieces.messages[i].opcode);
        require(message.payload == pieces.messages[i].payload);
        require(message.payload.size() <= max_message);
        if (message.opcode == Opcode::Text)
            require(Kernel::strict_utf16_from_utf8(message.payload).has_value());
        if (uint8_t(message.opcode) >= 0x8)
            require(message.payload.size() <= 125);
    }
    return 0;
}
