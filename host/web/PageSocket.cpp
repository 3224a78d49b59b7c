// One page's WebSocket: see PageSocket.h.
#include "PageSocket.h"

#include "PageProof.h"
#include "Token.h"

#include <TerminalText.h>

#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>

namespace Web {

namespace {

    using WebSocket::CloseCode;
    using WebSocket::Opcode;

    // The largest message a page sends: an input batch or a download's
    // path, well inside the HTTP body bound.
    constexpr size_t max_page_message = 8 * 1024;
    // How long a socket may take to prove the token, and a closing one to
    // answer the close.
    constexpr int proof_seconds = 5;
    constexpr int closing_seconds = 2;
    // The page's close codes: its address no longer holds.
    constexpr uint16_t stale_code = 4001;

    // A page that takes nothing of what it is sent for this long is let go,
    // so that a stuck tab never holds a sender, nor what waits for the
    // sender (a new token's closing of every page).
    constexpr int send_seconds = 10;

    // Zero seconds means no limit, which is how the bound is lifted once the page has proved
    // itself.
    void set_receive_timeout(int socket, int seconds)
    {
        timeval timeout { seconds, 0 };
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }

    void set_send_timeout(int socket, int seconds)
    {
        timeval timeout { seconds, 0 };
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }

    // The head's length goes out highest byte first: a head of 300 bytes is written 00 00 01 2C.
    // The reader needs it to tell where the JSON ends and the raw bytes begin.
    std::string binary_message(char kind, std::string const& head, std::string_view bytes)
    {
        std::string payload;
        payload.reserve(5 + head.size() + bytes.size());
        payload += kind;
        for (int shift = 24; shift >= 0; shift -= 8)
            payload += char((head.size() >> shift) & 0xFF);
        payload += head;
        payload += bytes;
        return WebSocket::frame(Opcode::Binary, payload);
    }

}

std::string page_frame_message(std::string const& head_json, std::string_view png)
{
    return binary_message('F', head_json, png);
}

std::string page_end_message(std::string_view reason_json)
{
    return WebSocket::frame(Opcode::Text, "{\"ended\":" + std::string(reason_json) + "}");
}

PageSocket::PageSocket(UpgradedConnection& connection, std::string origin, PageSocketHost const& host)
    : m_connection(connection)
    , m_origin(std::move(origin))
    , m_host(host)
{
}

// Called from the reading thread, the frame writer and whoever closes the socket. The lock is held
// until the last byte is out, since one send() may take only part of a message and another
// thread's frame in between would break the stream.
bool PageSocket::send(std::string const& bytes)
{
    std::lock_guard lock(m_send_mutex);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t wrote = ::send(m_connection.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A send that timed out lands here too. The page may have got half a frame by then, so
        // nothing more can follow on this connection.
        if (wrote <= 0) {
            // The reader hears of it at once and ends the socket.
            ::shutdown(m_connection.socket, SHUT_RDWR);
            return false;
        }
        sent += size_t(wrote);
    }
    return true;
}

// The exchange lets only the first caller send a close frame; later calls return at once. The
// descriptor is not closed here: run() goes on reading for the page's answer.
void PageSocket::close(uint16_t code, std::string_view reason)
{
    if (m_closing.exchange(true))
        return;
    // Bounds the receives that run() starts from here on, so a page that never answers the close
    // does not keep its thread.
    set_receive_timeout(m_connection.socket, closing_seconds);
    send(WebSocket::close_frame(CloseCode(code), reason));
    if (m_subscription)
        m_subscription->cancel();
}

void PageSocket::close(CloseCode code, std::string_view reason)
{
    close(uint16_t(code), reason);
}

// Reads and answers on this thread, and starts a second one for the frames once the proof has
// held. That thread is joined before returning, so it never outlives the members it uses.
void PageSocket::run()
{
    set_receive_timeout(m_connection.socket, proof_seconds);
    set_send_timeout(m_connection.socket, send_seconds);
    WebSocket::Reader reader(max_page_message);
    // These bytes came before anything recv() will return, so they must be fed first to keep the
    // stream in order.
    reader.feed(m_connection.early_bytes);
    std::optional<FrameBroadcast::Subscription> subscription;
    std::thread writer;
    bool open = true;
    while (open) {
        // One receive may hold several messages, so all the whole ones are taken before recv() can
        // block again.
        while (auto message = reader.next()) {
            // Noted before take(), which may change the stage, so that the step to Page is seen
            // once and only one writer is started.
            bool const was_page = m_stage == Stage::Page;
            if (message->opcode == Opcode::Close) {
                // Answered with the same code, as the protocol asks; after
                // our own close, the page's answer ends it.
                if (!m_closing.exchange(true))
                    send(WebSocket::frame(Opcode::Close, message->payload.substr(0, 2)));
                open = false;
                break;
            }
            take(*message);
            if (!was_page && m_stage == Stage::Page) {
                subscription.emplace(*m_host.frames);
                // Set before the thread starts, because send_frames() reads it first thing.
                m_subscription = &*subscription;
                writer = std::thread([this] { send_frames(); });
                if (m_host.joined)
                    m_host.joined(*this);
            }
        }
        if (!open)
            break;
        if (auto failure = reader.failure()) {
            close(*failure, "");
            break;
        }
        char buffer[4096];
        ssize_t got = ::recv(m_connection.socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Silence past the bound, the page gone, or the server stopping.
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && m_stage != Stage::Page)
                close(CloseCode::PolicyViolation, "no proof of the address");
            break;
        }
        reader.feed(std::string_view(buffer, size_t(got)));
    }
    // Stops the writer's loop when the page went without a close, and turns a close() from another
    // thread into nothing.
    m_closing = true;
    // There is a subscription only if the proof held, so left() is called just for sockets that
    // joined.
    if (subscription) {
        if (m_host.left)
            m_host.left(*this);
        // Before the join, since the writer may be waiting in next() for up to an hour.
        subscription->cancel();
        writer.join();
        m_subscription = nullptr;
    }
}

void PageSocket::take(WebSocket::Message& message)
{
    switch (message.opcode) {
    case Opcode::Ping:
        send(WebSocket::frame(Opcode::Pong, message.payload));
        return;
    case Opcode::Pong:
        return;
    case Opcode::Text:
        // After a failed proof further texts are dropped, while run() still reads on for the
        // page's close.
        if (m_stage != Stage::Closing)
            take_text(message.payload);
        return;
    default:
        close(CloseCode::PolicyViolation, "the page sends text only");
        return;
    }
}

// Splits the first line at its first space: "request GET /x" gives the verb "request" and the
// argument "GET /x". For "input" the line has no space, so the argument is empty and the batch
// starts on the next line.
void PageSocket::take_text(std::string_view text)
{
    auto line_end = text.find('\n');
    auto first = text.substr(0, line_end);
    auto space = first.find(' ');
    auto verb = first.substr(0, space);
    auto argument = space == first.npos ? std::string_view() : first.substr(space + 1);
    switch (m_stage) {
    case Stage::Hello: {
        if (verb != "hello" || !is_hex_digest(argument)) {
            close(CloseCode::PolicyViolation, "not a greeting");
            return;
        }
        m_page_nonce = std::string(argument);
        m_server_nonce = make_token();
        m_key = m_host.origin_key(m_origin);
        // An empty key must not be used: anyone can compute an HMAC made with it, so the proof
        // would show nothing.
        if (m_server_nonce.empty() || m_key.empty()) {
            close(CloseCode::GoingAway, "the server cannot make a proof");
            return;
        }
        m_stage = Stage::Proof;
        send(WebSocket::frame(Opcode::Text,
            "{\"challenge\":\"" + m_server_nonce + "\",\"proof\":\""
                + server_proof(m_key, m_origin, m_page_nonce, m_server_nonce) + "\"}"));
        return;
    }
    case Stage::Proof: {
        // Worked out before the key is cleared. It covers this connection's two nonces, so a proof
        // made for another connection does not match.
        auto expected = page_proof(m_key, m_origin, m_server_nonce, m_page_nonce);
        // The key is dropped either way: the proof is good once only.
        m_key.clear();
        if (verb != "proof" || !tokens_equal(argument, expected)) {
            m_stage = Stage::Closing;
            close(stale_code, "this page's address is no longer valid");
            return;
        }
        m_stage = Stage::Page;
        // An open page may stay silent for as long as its user does nothing.
        set_receive_timeout(m_connection.socket, 0);
        m_connection.mark_authorised();
        // The writer starts only after take() returns to run(), so the welcome reaches the page
        // ahead of any frame.
        send(WebSocket::frame(Opcode::Text, "{\"welcome\":true}"));
        return;
    }
    case Stage::Page:
        if (verb == "input" && line_end != text.npos) {
            int status = m_host.input(text.substr(line_end + 1));
            // The batch's number, for the page to know which one was taken.
            auto batch_head = text.substr(line_end + 1);
            batch_head = batch_head.substr(0, batch_head.find('\n'));
            // For "input\n3 17\n..." the head is "3 17" and the number "17". Without a space, npos
            // + 1 wraps to 0 and the whole head is looked at; with no leading digit the answer
            // carries 0.
            auto number = batch_head.substr(batch_head.find(' ') + 1);
            std::string sequence;
            for (char c : number) {
                if (c < '0' || c > '9')
                    break;
                sequence += c;
            }
            send(WebSocket::frame(Opcode::Text,
                "{\"input\":" + (sequence.empty() ? std::string("0") : sequence)
                    + ",\"status\":" + std::to_string(status) + "}"));
        } else if (auto path_at = argument.find(' '); verb == "request" && path_at != argument.npos) {
            // Everything after the first line break, further breaks included; a request of one
            // line has an empty body.
            auto body = line_end == text.npos ? std::string() : std::string(text.substr(line_end + 1));
            // Runs on the reading thread, so the next message waits until this is answered; that
            // keeps the answers in the order asked.
            auto answer = m_host.request(std::string(argument.substr(0, path_at)),
                std::string(argument.substr(path_at + 1)), std::move(body));
            auto disposition = field_value(answer.headers, "Content-Disposition").value_or("");
            std::string head = "{\"status\":" + std::to_string(answer.status)
                + ",\"type\":" + Export::json_string(answer.content_type)
                + ",\"disposition\":" + Export::json_string(disposition) + "}";
            send(binary_message('D', head, answer.body));
        } else {
            close(CloseCode::PolicyViolation, "not a message of the page");
        }
        return;
    case Stage::Closing:
        return;
    }
}

// The writer thread's loop. It ends when the socket is closing, the subscription has stopped, a
// send fails or the last event has gone out.
void PageSocket::send_frames()
{
    auto& subscription = *m_subscription;
    while (!m_closing) {
        auto event = subscription.next(std::chrono::hours(1));
        if (!event) {
            // No event means either that the hour passed or that the subscription was stopped;
            // only the second ends the loop.
            if (subscription.stopped())
                break;
            continue;
        }
        // The text is sent as it stands, already a whole WebSocket frame. On failure send() has
        // shut the socket down, which wakes run() to finish.
        if (!send(*event->text))
            break;
        // Looked at after sending, so the page gets the message about the end before the close
        // frame.
        if (event->last) {
            close(CloseCode::GoingAway, "the phone is off");
            break;
        }
    }
}

}
