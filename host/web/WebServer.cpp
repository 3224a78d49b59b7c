// The web front end's HTTP server (cpp-httplib). Too many or too large
// headers are refused first (431); then the session checks (SessionCheck.h)
// run before any route; the body limit (413) is the library's.
#include "WebServer.h"

#include "ConnectionThreads.h"
#include "ExportRoutes.h"
#include "OpenConnections.h"
#include "PageAssets.h"
#include "SessionCheck.h"
#include "Token.h"

#include <ShownText.h>

#include <httplib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

namespace Web {

namespace {

    // Connections served at once; more wait for a thread.
    constexpr size_t max_connection_threads = 512;
    constexpr size_t max_header_count = 64;
    constexpr size_t max_header_bytes = 32 * 1024;

    std::string base64(std::string_view bytes)
    {
        static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        out.reserve((bytes.size() + 2) / 3 * 4);
        size_t i = 0;
        for (; i + 2 < bytes.size(); i += 3) {
            uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
            out += alphabet[(n >> 18) & 63];
            out += alphabet[(n >> 12) & 63];
            out += alphabet[(n >> 6) & 63];
            out += alphabet[n & 63];
        }
        if (i + 1 == bytes.size()) {
            uint32_t n = uint8_t(bytes[i]) << 16;
            out += alphabet[(n >> 18) & 63];
            out += alphabet[(n >> 12) & 63];
            out += "==";
        } else if (i + 2 == bytes.size()) {
            uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
            out += alphabet[(n >> 18) & 63];
            out += alphabet[(n >> 12) & 63];
            out += alphabet[(n >> 6) & 63];
            out += '=';
        }
        return out;
    }

    using Export::json_string;

    std::string reminders_json(std::vector<PhoneReminder> const& reminders)
    {
        std::string json = "[";
        for (auto const& reminder : reminders) {
            if (json.size() > 1)
                json += ",";
            json += "{\"id\":" + std::to_string(reminder.id) + ",\"title\":" + json_string(reminder.title)
                + ",\"text\":" + json_string(reminder.text) + "}";
        }
        return json + "]";
    }

    // The tree as a member of the frame's JSON, on the event's one data line:
    // its line breaks sit only between values (strings carry theirs escaped).
    std::string tree_member(std::string const& tree_json)
    {
        if (tree_json.empty())
            return {};
        std::string member = ",\"tree\":";
        for (char c : tree_json) {
            if (c != '\n' && c != '\r')
                member += c;
        }
        return member;
    }

    void set_security_headers(httplib::Response& response)
    {
        response.set_header("Content-Security-Policy",
            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src "
            "'self'; "
            "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Cache-Control", "no-store");
    }

    void refuse(httplib::Response& response, int status, char const* text)
    {
        response.status = status;
        set_security_headers(response);
        response.set_content(text, "text/plain; charset=utf-8");
    }

}

WebServer::WebServer(PhoneLink& phone)
    : m_phone(phone)
{
}

WebServer::~WebServer()
{
    stop();
}

std::string WebServer::url() const
{
    // In the fragment, which a browser sends to no server and puts in no
    // Referer; the page takes it from there.
    return "http://127.0.0.1:" + std::to_string(m_port) + "/#token=" + m_token;
}

bool WebServer::start(ServerOptions const& options)
{
    m_start_error.clear();
    m_token = options.token.empty() ? make_token() : options.token;
    if (m_token.empty()) {
        m_start_error = "the system's random source cannot be read";
        return false;
    }
    m_server = std::make_unique<httplib::Server>();
    m_server->set_payload_max_length(options.max_body_bytes);
    // The library's default also sets SO_REUSEPORT, which would let a second
    // server bind the same port and take half of this one's requests.
    m_server->set_socket_options([this](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_listen_socket = sock;
    });
    // Small responses on a kept connection go out at once, not after the
    // kernel's wait for more data to send with them.
    m_server->set_tcp_nodelay(true);
    // The library's own refusals (400, 404, 413, 414, ...) carry the same
    // headers as every other answer.
    m_server->set_error_handler(
        [](httplib::Request const&, httplib::Response& response) { set_security_headers(response); });
    m_server->set_read_timeout(5, 0);
    m_server->set_write_timeout(5, 0);
    m_server->set_keep_alive_timeout(5);
    // Each open page holds one connection for its event stream, and a client
    // may hold connections open while it sends slowly: every connection gets
    // a thread of its own, so none of them keeps the page in front waiting.
    m_server->new_task_queue = [] { return new ConnectionThreads(max_connection_threads); };
    install_routes();

    int port = 0;
    if (options.port != 0) {
        errno = 0;
        if (m_server->bind_to_port("127.0.0.1", options.port))
            port = options.port;
        else if (options.port_choice == PortChoice::Exactly) {
            int error = errno;
            m_start_error = "cannot serve the page on 127.0.0.1:" + std::to_string(options.port) + ": "
                + (error == EADDRINUSE ? std::string("another program uses that port")
                        : error        ? std::string(std::strerror(error))
                                       : std::string("the port cannot be bound"));
        }
    }
    if (port == 0 && m_start_error.empty()) {
        port = m_server->bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            port = 0;
            m_start_error = "no free port on 127.0.0.1 for the phone's page";
        }
    }
    if (port == 0) {
        m_server.reset();
        return false;
    }
    m_port = port;
    // The library listens with a backlog of 5, so a burst of connections (a
    // page's requests beside a few held ones) is refused or stalled by the
    // kernel; listening again raises it.
    if (m_listen_socket >= 0)
        listen(m_listen_socket, SOMAXCONN);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The server ignores stop() until its loop has begun; wait for it so
    // that a quick stop cannot be lost.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void WebServer::announce_end(std::string reason)
{
    {
        std::lock_guard lock(m_end_mutex);
        if (!m_end_reason)
            m_end_reason = std::move(reason);
    }
    m_phone.release_frame_waits();
}

std::optional<std::string> WebServer::end_reason() const
{
    std::lock_guard lock(m_end_mutex);
    if (m_end_reason)
        return m_end_reason;
    return m_phone.ended();
}

void WebServer::stop()
{
    m_stopping = true;
    if (m_server) {
        m_server->stop();
        // The library's stop waits for connections that idle between two
        // requests until their keep-alive time is over; nobody is served
        // any more, so they end now.
        shut_down_accepted_connections(m_port);
    }
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void WebServer::install_routes()
{
    auto& server = *m_server;

    server.set_pre_routing_handler([this](httplib::Request const& request, httplib::Response& response) {
        // The library bounds each header line but not their number; the page
        // sends a handful.
        // The library adds the peer's and its own address as headers of its
        // own: they are not the client's and are not counted.
        size_t header_bytes = 0;
        size_t header_count = 0;
        for (auto const& [name, value] : request.headers) {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
                || name == "LOCAL_PORT")
                continue;
            ++header_count;
            header_bytes += name.size() + value.size() + 4;
        }
        if (header_count > max_header_count || header_bytes > max_header_bytes) {
            refuse(response, 431, "Request header fields too large.\n");
            return httplib::Server::HandlerResponse::Handled;
        }
        auto const verdict = check_request({ .method = request.method,
                                               .path = request.path,
                                               .host = request.get_header_value("Host"),
                                               .origin = request.get_header_value("Origin"),
                                               .authorization = request.get_header_value("Authorization") },
            { .port = m_port, .token = m_token });
        if (auto refused = refusal(verdict)) {
            if (refused->challenge)
                response.set_header("WWW-Authenticate", refused->challenge);
            refuse(response, refused->status, refused->text);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    for (auto const& asset : page_assets()) {
        server.Get(asset.path, [&asset](httplib::Request const&, httplib::Response& response) {
            set_security_headers(response);
            response.set_content(asset.content.data(), asset.content.size(), asset.content_type);
        });
    }

    server.Get("/events", [this](httplib::Request const&, httplib::Response& response) {
        set_security_headers(response);
        auto last_sequence = std::make_shared<uint64_t>(0);
        auto sent_end = std::make_shared<bool>(false);
        response.set_chunked_content_provider(
            "text/event-stream", [this, last_sequence, sent_end](size_t, httplib::DataSink& sink) {
                if (m_stopping)
                    return false;
                auto ending = end_reason();
                auto frame = ending ? std::nullopt
                                    : m_phone.wait_for_frame(*last_sequence, std::chrono::milliseconds(1000));
                if (!ending)
                    ending = end_reason();
                std::string event;
                if (ending) {
                    event = "event: ended\ndata: " + json_string(*ending) + "\n\n";
                    *sent_end = true;
                } else if (frame && frame->sequence > *last_sequence) {
                    *last_sequence = frame->sequence;
                    event = "event: frame\ndata: {\"sequence\":" + std::to_string(frame->sequence)
                        + ",\"soft1\":" + json_string(frame->soft1_label)
                        + ",\"soft2\":" + json_string(frame->soft2_label) + ",\"reminders\":"
                        + reminders_json(frame->reminders) + ",\"mode\":" + json_string(frame->input_mode)
                        + tree_member(frame->tree_json) + ",\"png\":\"" + base64(frame->png) + "\"}\n\n";
                } else {
                    event = ": still here\n\n";
                }
                if (!sink.is_writable() || !sink.write(event.data(), event.size()))
                    return false;
                if (*sent_end)
                    sink.done();
                return true;
            });
    });

    install_export_routes(server, m_phone);

    server.Get("/frame.png", [this](httplib::Request const&, httplib::Response& response) {
        set_security_headers(response);
        auto frame = m_phone.wait_for_frame(0, std::chrono::milliseconds(0));
        if (!frame) {
            response.status = 404;
            return;
        }
        response.set_content(frame->png, "image/png");
    });

    server.Post("/key", [this](httplib::Request const& request, httplib::Response& response) {
        set_security_headers(response);
        if (end_reason()) {
            response.status = 409;
            return;
        }
        if (!m_phone.press_key(request.body)) {
            response.status = 400;
            response.set_content("unknown key\n", "text/plain");
            return;
        }
        response.status = 204;
    });

    // The page's ordered channel (InputChannel.h): its batches are applied
    // in the page's order, however the requests overtake each other.
    server.Post("/input", [this](httplib::Request const& request, httplib::Response& response) {
        set_security_headers(response);
        if (end_reason()) {
            response.status = 409;
            return;
        }
        auto batch = parse_input_batch(request.body);
        if (!batch) {
            response.status = 400;
            response.set_content("not an input batch\n", "text/plain");
            return;
        }
        bool known = true;
        auto outcome = m_input_order.deliver(batch->channel, batch->sequence, [&] {
            // A bad batch keeps its place in the order and applies nothing.
            known = !batch->error && m_phone.apply_input(batch->events);
        });
        switch (outcome) {
        case InputSequencer::Outcome::Applied:
            response.status = known ? 204 : 400;
            if (!known)
                response.set_content(batch->error.value_or("unknown key") + "\n", "text/plain");
            break;
        case InputSequencer::Outcome::AlreadyApplied:
            response.status = 204;
            break;
        case InputSequencer::Outcome::Gap:
            response.status = 409;
            response.set_content("an earlier batch of this channel never came\n", "text/plain");
            break;
        }
    });

    server.Post("/type", [this](httplib::Request const& request, httplib::Response& response) {
        set_security_headers(response);
        if (end_reason()) {
            response.status = 409;
            return;
        }
        m_phone.type_text(request.body);
        response.status = 204;
    });
}

}
