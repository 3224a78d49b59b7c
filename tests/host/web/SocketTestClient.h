// A WebSocket client for the page socket's tests and benchmarks, speaking
// the protocol by hand so that a test can also break it: frames masked or
// not, any first byte, raw bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace WebTest {

class SocketClient {
public:
    SocketClient() = default;
    ~SocketClient();
    SocketClient(SocketClient const&) = delete;
    SocketClient& operator=(SocketClient const&) = delete;

    // Opens /socket on 127.0.0.1:`port` with the given Origin (none when
    // empty) and returns the answer's head; 101 in status() when open.
    std::string open(int port, std::string const& origin, std::string const& version = "13");
    int status() const { return m_status; }

    // A client frame: `first` is the FIN/opcode byte.
    static std::string frame(uint8_t first, std::string_view payload, bool masked = true);
    void send_raw(std::string const& bytes);
    void send_text(std::string_view text) { send_raw(frame(0x81, text)); }

    struct Frame {
        uint8_t opcode { 0 };
        std::string payload;
        uint16_t close_code() const;
    };
    // The next frame from the server; nullopt when it closed the connection
    // or sent nothing within `timeout_ms`.
    std::optional<Frame> read(int timeout_ms = 5000);
    // The next text frame, skipping binary ones.
    std::optional<Frame> read_text(int timeout_ms = 5000);

    // Both proofs with `token` for `origin`; true once the server welcomed
    // the socket. `server_proved` says whether its proof held.
    bool prove(std::string const& token, std::string const& origin, bool* server_proved = nullptr);

    // The code of the last close frame read, or 0.
    uint16_t closed_with() const { return m_close_code; }

    void close();

private:
    uint16_t m_close_code { 0 };
    int m_socket { -1 };
    int m_status { 0 };
    std::string m_buffer;
};

// The value of a string member "name":"..." in a flat JSON text, or empty.
std::string json_member(std::string_view json, std::string_view name);

}
