// The HTTP transport on libmicrohttpd (see HttpServer.h): the library's
// callbacks turn its connections and requests into ClientConnections'
// bookkeeping and HttpRequest/HttpResponse values, and apply the bounds.
#include "HttpServer.h"

#include <microhttpd.h>

#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Web {

struct HttpServer::Connection {
    ClientConnections::Entry* entry { nullptr };
    // The request line's target as sent (with its query), which the
    // library strips before the access handler sees it.
    size_t target_length { 0 };
    int socket { -1 };
    // The protocol the connection is handed over to, once a route answers
    // with 101.
    std::function<void(UpgradedConnection&)> upgrade;
};

struct HttpServer::Request {
    HttpRequest request;
};

namespace {

    // A streamed body: where its pieces come from, the last one and how
    // much of it is sent.
    struct Stream {
        decltype(HttpResponse::stream) next;
        int socket { -1 };
        std::shared_ptr<std::string const> piece;
        size_t sent { 0 };
    };

    // How long a stream waits for its next piece before it looks whether
    // its client has gone: a closed stream's thread ends within it.
    constexpr std::chrono::milliseconds stream_patience { 250 };

    // The client closed its end (or the connection broke): nothing it is
    // sent will be read.
    bool client_gone(int socket)
    {
        pollfd watched { socket, POLLRDHUP, 0 };
        return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

}

namespace {

    HttpServer::Connection* connection_of(MHD_Connection* connection)
    {
        auto const* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<HttpServer::Connection*>(info->socket_context) : nullptr;
    }

    void on_connection(void* server_pointer, MHD_Connection* connection, void** socket_context,
        MHD_ConnectionNotificationCode code)
    {
        auto& server = *static_cast<HttpServer*>(server_pointer);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            int socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            // Small answers on a kept connection go out at once, not after
            // the kernel's wait for more to send with them.
            int yes = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto* state = new HttpServer::Connection;
            state->socket = socket;
            state->entry = server.connections().opened(socket);
            *socket_context = state;
        } else {
            if (auto* state = static_cast<HttpServer::Connection*>(*socket_context)) {
                server.connections().closed(state->entry);
                delete state;
                *socket_context = nullptr;
            }
            server.connection_ended();
        }
    }

    void* on_request_line(void*, char const* target, MHD_Connection* connection)
    {
        if (auto* state = connection_of(connection))
            state->target_length = std::strlen(target);
        return nullptr;
    }

    void on_request_done(
        void* server_pointer, MHD_Connection* connection, void** request_context, MHD_RequestTerminationCode)
    {
        delete static_cast<HttpServer::Request*>(*request_context);
        *request_context = nullptr;
        if (auto* state = connection_of(connection))
            static_cast<HttpServer*>(server_pointer)->connections().request_done(state->entry);
    }

    MHD_Result collect(void* fields, MHD_ValueKind, char const* name, char const* value)
    {
        static_cast<HttpFields*>(fields)->emplace_back(name ? name : "", value ? value : "");
        return MHD_YES;
    }

    ssize_t read_stream(void* stream_pointer, uint64_t, char* buffer, size_t room)
    {
        auto& [next, socket, piece, sent] = *static_cast<Stream*>(stream_pointer);
        if (!piece || sent == piece->size()) {
            std::optional<HttpResponse::Piece> came;
            while (!(came = next(stream_patience))) {
                if (client_gone(socket))
                    return MHD_CONTENT_READER_END_WITH_ERROR;
            }
            piece = std::move(*came);
            sent = 0;
            if (!piece)
                return MHD_CONTENT_READER_END_OF_STREAM;
            // An empty piece would make the library ask again at once.
            if (piece->empty())
                return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        size_t const size = std::min(room, piece->size() - sent);
        std::memcpy(buffer, piece->data() + sent, size);
        sent += size;
        return ssize_t(size);
    }

    void free_stream(void* stream_pointer)
    {
        delete static_cast<Stream*>(stream_pointer);
    }

    void on_upgraded(void* server_pointer, MHD_Connection* connection, void*, char const* early_bytes,
        size_t early_size, MHD_socket socket, MHD_UpgradeResponseHandle* handle)
    {
        auto& server = *static_cast<HttpServer*>(server_pointer);
        if (auto* state = connection_of(connection); state && state->upgrade) {
            auto* entry = state->entry;
            server.connections().upgraded(entry);
            // The library hands the socket over as it kept it; the protocol
            // reads and writes it on this thread, waiting as it needs.
            int flags = ::fcntl(socket, F_GETFL);
            if (flags >= 0)
                ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
            // Each message goes out as it is written: the library may have
            // left the socket corked from sending the answer's head.
            int off = 0, on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            UpgradedConnection upgraded { socket, std::string_view(early_bytes, early_size),
                [&server, entry] { server.connections().authorised(entry); } };
            auto run = std::move(state->upgrade);
            run(upgraded);
        }
        MHD_upgrade_action(handle, MHD_UPGRADE_ACTION_CLOSE);
    }

    MHD_Result answer(MHD_Connection* connection, HttpResponse& response, HttpServer* server = nullptr)
    {
        MHD_Response* made = nullptr;
        if (response.upgrade && server) {
            auto* state = connection_of(connection);
            if (!state)
                return MHD_NO;
            state->upgrade = std::move(response.upgrade);
            made = MHD_create_response_for_upgrade(on_upgraded, server);
        } else if (response.stream) {
            auto* state = connection_of(connection);
            auto* stream = new Stream { std::move(response.stream), state ? state->socket : -1, nullptr, 0 };
            made = MHD_create_response_from_callback(
                MHD_SIZE_UNKNOWN, 32 * 1024, read_stream, stream, free_stream);
            if (!made)
                free_stream(stream);
            // A stream's pauses are its source's to bound, not the idle
            // time of a kept connection.
            MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, 0u);
        } else {
            made = MHD_create_response_from_buffer(
                response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
        }
        if (!made)
            return MHD_NO;
        for (auto const& [name, value] : response.headers)
            MHD_add_response_header(made, name.c_str(), value.c_str());
        if (!response.content_type.empty())
            MHD_add_response_header(made, MHD_HTTP_HEADER_CONTENT_TYPE, response.content_type.c_str());
        auto queued = MHD_queue_response(connection, unsigned(response.status), made);
        MHD_destroy_response(made);
        return queued;
    }

    MHD_Result refuse(HttpServer const& server, MHD_Connection* connection, int status, char const* text)
    {
        HttpResponse response;
        response.status = status;
        if (server.service().own_answer_headers)
            server.service().own_answer_headers(response);
        response.set_content(text, "text/plain; charset=utf-8");
        return answer(connection, response);
    }

    // The bound the head breaks, as the status to answer, or 0.
    int head_over_limits(
        HttpLimits const& limits, HttpRequest const& request, size_t target_length, char const* version)
    {
        size_t const request_line = request.method.size() + 1 + target_length + 1 + std::strlen(version);
        if (request_line > limits.request_line)
            return 414;
        if (request.headers.size() > limits.header_count)
            return 431;
        size_t head = request_line + 2;
        for (auto const& [name, value] : request.headers) {
            size_t const line = name.size() + 2 + value.size();
            if (line > limits.header_line)
                return 431;
            head += line + 2;
        }
        return head > limits.head ? 431 : 0;
    }

    // Two lengths that differ leave the body's end in doubt: such a request
    // is refused, as HTTP/1.1 asks.
    bool lengths_conflict(HttpRequest const& request)
    {
        std::optional<std::string_view> first;
        for (auto const& [name, value] : request.headers) {
            if (::strcasecmp(name.c_str(), MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
                if (first && *first != value)
                    return true;
                first = value;
            }
        }
        return false;
    }

    std::optional<uint64_t> declared_length(HttpRequest const& request)
    {
        auto text = field_value(request.headers, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (!text)
            return std::nullopt;
        uint64_t length = 0;
        for (char c : *text) {
            if (c < '0' || c > '9' || length > UINT64_MAX / 10 - 9)
                return UINT64_MAX;
            length = length * 10 + uint64_t(c - '0');
        }
        return length;
    }

    MHD_Result on_request(void* server_pointer, MHD_Connection* connection, char const* url,
        char const* method, char const* version, char const* upload, size_t* upload_size,
        void** request_context)
    {
        auto& server = *static_cast<HttpServer*>(server_pointer);
        auto* state = connection_of(connection);
        if (!state)
            return MHD_NO;
        if (!*request_context) {
            // The head is in: check it before any of the body is read.
            auto* made = new HttpServer::Request;
            *request_context = made;
            auto& request = made->request;
            request.method = method;
            request.path = url;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &request.headers);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
            auto const& limits = server.limits();
            if (int status = head_over_limits(limits, request, state->target_length, version)) {
                server.connections().head_received(state->entry, false);
                return refuse(server, connection, status,
                    status == 414 ? "Request line too long.\n" : "Request header fields too large.\n");
            }
            if (lengths_conflict(request)) {
                server.connections().head_received(state->entry, false);
                return refuse(server, connection, 400, "Conflicting Content-Length headers.\n");
            }
            std::optional<HttpResponse> answered;
            auto standing = server.service().check_head(request, answered);
            server.connections().head_received(state->entry, standing == Standing::Authorised);
            if (answered)
                return answer(connection, *answered);
            if (auto length = declared_length(request); length && *length > limits.body)
                return refuse(server, connection, 413, "Request body too large.\n");
            return MHD_YES;
        }
        auto& request = static_cast<HttpServer::Request*>(*request_context)->request;
        if (*upload_size != 0) {
            // A chunked body announces no length: it is counted as it comes,
            // and one that grows past the bound loses its connection.
            if (request.body.size() + *upload_size > server.limits().body)
                return MHD_NO;
            request.body.append(upload, *upload_size);
            *upload_size = 0;
            return MHD_YES;
        }
        HttpResponse response;
        server.service().handle(request, response);
        return answer(connection, response, &server);
    }

}

HttpServer::HttpServer(HttpLimits limits, HttpService service)
    : m_limits(limits)
    , m_service(std::move(service))
    , m_connections(limits.clients)
{
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(int listen_socket)
{
    m_listen_socket = listen_socket;
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    int flags = ::fcntl(listen_socket, F_GETFL);
    if (flags >= 0)
        ::fcntl(listen_socket, F_SETFL, flags | O_NONBLOCK);
    // The server accepts connections itself (accept_connections), so that
    // one past the bound waits in the kernel's queue: the library, at its
    // own limit, accepts a connection and closes it at once. Its limit is
    // above the server's, for connections closed but not yet counted out.
    // The inter-thread channel wakes it for each connection handed over.
    if (m_wake >= 0) {
        m_daemon = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD
                | MHD_USE_POLL | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_UPGRADE,
            0, nullptr, nullptr, on_request, this, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
            m_limits.connection_memory, MHD_OPTION_CONNECTION_LIMIT, m_limits.connections + 64,
            MHD_OPTION_CONNECTION_TIMEOUT, m_limits.idle_seconds, MHD_OPTION_NOTIFY_CONNECTION, on_connection,
            this, MHD_OPTION_NOTIFY_COMPLETED, on_request_done, this, MHD_OPTION_URI_LOG_CALLBACK,
            on_request_line, this, MHD_OPTION_END);
    }
    if (!m_daemon) {
        ::close(listen_socket);
        m_listen_socket = -1;
        if (m_wake >= 0)
            ::close(m_wake);
        m_wake = -1;
        return false;
    }
    m_acceptor = std::thread([this] { accept_connections(); });
    return true;
}

void HttpServer::connection_ended()
{
    {
        std::lock_guard lock(m_places_mutex);
        if (m_held > 0)
            --m_held;
    }
    m_place_freed.notify_all();
}

void HttpServer::accept_connections()
{
    for (;;) {
        {
            std::unique_lock lock(m_places_mutex);
            m_place_freed.wait(lock, [&] { return m_stopping || m_held < m_limits.connections; });
            if (m_stopping)
                return;
        }
        pollfd watched[2] = { { m_listen_socket, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        int client = ::accept4(m_listen_socket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (client < 0) {
            // Out of descriptors or memory: the connection stays queued, and
            // the next try comes after a pause rather than at once.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                std::unique_lock lock(m_places_mutex);
                m_place_freed.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_stopping; });
            }
            continue;
        }
        {
            std::lock_guard lock(m_places_mutex);
            ++m_held;
        }
        // On failure the library has closed the socket.
        if (MHD_add_connection(m_daemon, client, reinterpret_cast<sockaddr*>(&address), length) != MHD_YES)
            connection_ended();
    }
}

void HttpServer::stop()
{
    if (!m_daemon)
        return;
    // Nobody new comes in while the open connections are closed; the
    // protocols running on upgraded ones end first, as the library waits
    // for their threads.
    {
        std::lock_guard lock(m_places_mutex);
        m_stopping = true;
    }
    m_place_freed.notify_all();
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    m_acceptor.join();
    m_connections.drop_upgraded();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    ::close(m_listen_socket);
    m_listen_socket = -1;
    ::close(m_wake);
    m_wake = -1;
}

}
