// The web front end's server: its routes, and the session checks
// (SessionCheck.h) every request's head passes before any route and before
// its body is read. The bounds on what is read (414, 431, 413) are the
// transport's (HttpServer.h).
#include "WebServer.h"

#include "ExportRoutes.h"
#include "FeedAccess.h"
#include "FeedRoutes.h"
#include "FrameBroadcast.h"
#include "HttpServer.h"
#include "NoticeRoutes.h"
#include "PageAssets.h"
#include "PageProof.h"
#include "PageSocket.h"
#include "SessionCheck.h"
#include "TextEncodings.h"
#include "Token.h"
#include "WebSocketCodec.h"

#include <TerminalText.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <variant>

namespace Web {

namespace {

    using Export::json_string;

    // How long an idle event stream is quiet before it says it is still
    // there (an idle stream sends nothing else until the frame changes).
    constexpr std::chrono::seconds stream_keep_alive { 15 };

    // Serves the phone's page on the loopback address. start settles the token and the listening
    // socket, installs the routes, builds one frame broadcast for event streams and one for page
    // sockets, and starts the HTTP server last. check_head judges a request's head, and handle
    // then looks up its route. Input from POST requests and from page sockets meets in
    // apply_input_batch, where one sequencer orders both. The token, the set of open pages and the
    // end reason each have their own mutex. stop wakes whatever waits before it stops the server,
    // then destroys the server before the objects its connections use.
    std::string reminder_json(std::optional<PhoneReminder> const& reminder)
    {
        if (!reminder)
            return "null";
        return "{\"id\":" + std::to_string(reminder->id) + ",\"title\":" + json_string(reminder->title)
            + ",\"text\":" + json_string(reminder->text) + ",\"missed\":" + json_string(reminder->missed)
            + "}";
    }

    // The tree as a member of the frame's JSON, on the event's one data line:
    // its line breaks sit only between values (strings carry theirs escaped).
    std::string tree_member(std::string const& tree_json)
    {
        // Without a tree the member is left out altogether, since a name with no value would break
        // the JSON.
        if (tree_json.empty())
            return {};
        std::string member = ",\"tree\":";
        // In an event stream a line break ends the data field, so one left in here would cut the
        // JSON short.
        for (char c : tree_json) {
            if (c != '\n' && c != '\r')
                member += c;
        }
        return member;
    }

    // What the page shows beside the picture, as JSON members without the
    // closing brace.
    std::string frame_members(PhoneFrame const& frame)
    {
        // Left open so that each format can finish it: frame_event adds the picture as a last
        // member, frame_message only the brace.
        return "{\"sequence\":" + std::to_string(frame.sequence)
            + ",\"soft1\":" + json_string(frame.soft1_label) + ",\"soft2\":" + json_string(frame.soft2_label)
            + ",\"reminder\":" + reminder_json(frame.reminder)
            + ",\"reminderCount\":" + std::to_string(frame.reminder_count)
            + ",\"mode\":" + json_string(frame.input_mode) + tree_member(frame.tree_json);
    }

    std::string frame_event(PhoneFrame const& frame)
    {
        // Base64 text has no character that JSON must escape, so it goes between plain quotes. The
        // blank line at the end is what makes the browser deliver the event.
        return "event: frame\ndata: " + frame_members(frame) + ",\"png\":\"" + base64(frame.png) + "\"}\n\n";
    }

    std::string end_event(std::string const& reason)
    {
        return "event: ended\ndata: " + json_string(reason) + "\n\n";
    }

    // The page's socket carries the picture as it is, beside its head.
    std::string frame_message(PhoneFrame const& frame)
    {
        return page_frame_message(frame_members(frame) + "}", frame.png);
    }

    std::string end_message(std::string const& reason)
    {
        return page_end_message(json_string(reason));
    }

    // The page's socket's opening: an upgrade to WebSocket version 13 with a
    // well-formed key; the answer, or the refusal.
    HttpResponse socket_answer(HttpRequest const& request)
    {
        HttpResponse response;
        auto key = request.header("Sec-WebSocket-Key");
        // Upgrade and Connection are searched as lists because a browser may send several values
        // in one header, such as keep-alive, Upgrade. A request that is no WebSocket opening at
        // all gets 400 here, before its version is looked at.
        if (request.method != "GET" || !WebSocket::header_lists(request.header("Upgrade"), "websocket")
            || !WebSocket::header_lists(request.header("Connection"), "upgrade")
            || !WebSocket::valid_client_key(key)) {
            response.status = 400;
            response.set_content(
                "Bad Request: this address takes a WebSocket.\n", "text/plain; charset=utf-8");
            return response;
        }
        if (request.header("Sec-WebSocket-Version") != "13") {
            response.status = 426;
            // Tells the client which version to try again with.
            response.set_header("Sec-WebSocket-Version", "13");
            response.set_content("Upgrade Required: WebSocket version 13.\n", "text/plain; charset=utf-8");
            return response;
        }
        response.status = 101;
        response.set_header("Upgrade", "websocket");
        response.set_header("Connection", "Upgrade");
        // Derived from the client's own key; a browser drops the connection if it does not match.
        response.set_header("Sec-WebSocket-Accept", WebSocket::accept_key(key));
        return response;
    }

    void set_security_headers(HttpResponse& response)
    {
        // Everything not listed is shut by default-src 'none', so a new kind of resource on the
        // page needs its own entry here before a browser loads it.
        response.set_header("Content-Security-Policy",
            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
            "connect-src "
            "'self'; "
            "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        // Answers can hold the phone's picture or its data, which should not stay behind in a
        // browser's cache.
        response.set_header("Cache-Control", "no-store");
    }

    HttpResponse refusal_answer(int status, char const* text)
    {
        HttpResponse response;
        response.status = status;
        // Set here because check_head and handle return refusals without going through a route
        // that would add them.
        set_security_headers(response);
        response.set_content(text, "text/plain; charset=utf-8");
        return response;
    }

    // A listening socket on 127.0.0.1:`port` (0: whichever port is free),
    // or the errno of the failure.
    std::variant<int, int> listen_on_loopback(int port)
    {
        int const sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sock < 0)
            return std::variant<int, int>(std::in_place_index<1>, errno);
        // Not SO_REUSEPORT: a second server must not be able to bind the
        // same port and take half of this one's requests.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(sock, SOMAXCONN) != 0) {
            // Saved first, because close may overwrite errno.
            int const error = errno;
            ::close(sock);
            return std::variant<int, int>(std::in_place_index<1>, error);
        }
        return std::variant<int, int>(std::in_place_index<0>, sock);
    }

    int local_port(int sock)
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        // After a bind to port 0 only the kernel knows the port it chose. The result is 0 if it
        // cannot be asked.
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

}

WebServer::WebServer(PhoneLink& phone)
    : m_phone(phone)
{
}

WebServer::~WebServer()
{
    // Also runs after an earlier stop or a start that failed early; the pointers are null then,
    // and stop tests them before use.
    stop();
}

std::string WebServer::url() const
{
    // In the fragment, which a browser sends to no server and puts in no
    // Referer; the page takes it from there.
    return "http://127.0.0.1:" + std::to_string(m_port) + "/#token=" + token();
}

std::string WebServer::token() const
{
    // The result is a copy made under the lock, so a renewal on another thread cannot change it
    // while the caller reads it.
    std::lock_guard lock(m_token_mutex);
    return m_token;
}

void WebServer::set_renewal(Renewal renewal)
{
    m_renewal = std::move(renewal);
}

bool WebServer::renew_token()
{
    // A generator given through set_renewal takes the place of the built-in one. If it yields
    // nothing, the old token stays in force and no page is closed.
    auto made = m_renewal.make_token ? m_renewal.make_token() : make_token();
    if (made.empty())
        return false;
    {
        // The new token is in place before any page is closed, so a page that reconnects at once
        // is already measured against it.
        std::lock_guard lock(m_token_mutex);
        m_token = std::move(made);
    }
    {
        // A page's proof was made with the old token: it must prove the
        // new one, which only a new address gives it.
        std::lock_guard lock(m_pages_mutex);
        // The hook that removes a page from the set takes the same mutex, so no page can leave,
        // and its pointer go stale, during this loop.
        for (auto* page : m_pages)
            page->close(4001, "this page's address is no longer valid");
    }
    // Runs after both locks have ended, because url() takes the token mutex again.
    if (m_renewal.renewed)
        m_renewal.renewed(url());
    return true;
}

size_t WebServer::open_pages() const
{
    std::lock_guard lock(m_pages_mutex);
    return m_pages.size();
}

WebServer::InputAnswer WebServer::apply_input_batch(std::string_view body)
{
    // Comes before parsing, so once the phone is off even a malformed batch gets 409 and not 400.
    if (end_reason())
        return { 409, "the phone is off" };
    auto batch = parse_input_batch(body);
    if (!batch)
        return { 400, "not an input batch" };
    // Stays true when deliver does not run the function below, so it has a meaning only for the
    // Applied outcome.
    bool known = true;
    auto outcome = m_input_order.deliver(batch->channel, batch->sequence, [&] {
        // A bad batch keeps its place in the order and applies nothing.
        known = !batch->error && m_phone.apply_input(batch->events);
    });
    switch (outcome) {
    case InputSequencer::Outcome::Applied:
        // The batch took its turn but was refused: with the parser's own message if it was
        // malformed, else because apply_input returned false.
        if (!known)
            return { 400, batch->error.value_or("unknown key") };
        return { 204, {} };
    // A repeat gets 204 without being applied again, so a sender that missed the first answer can
    // send the same batch once more.
    case InputSequencer::Outcome::AlreadyApplied:
        return { 204, {} };
    case InputSequencer::Outcome::Gap:
        break;
    }
    return { 409, "an earlier batch of this channel never came" };
}

void WebServer::run_page_socket(UpgradedConnection& connection, std::string origin)
{
    // The page lives in this call for as long as run lasts, while m_pages holds a bare pointer to
    // it from joined to left. That pointer must be gone before this function returns.
    PageSocket socket(connection, std::move(origin), *m_socket_host);
    socket.run();
}

bool WebServer::start(ServerOptions const& options)
{
    // Cleared so that a new attempt does not report the failure of the one before.
    m_start_error.clear();
    m_start_port_busy = false;
    m_token = options.token.empty() ? make_token() : options.token;
    if (m_token.empty()) {
        m_start_error = "the system's random source cannot be read";
        return false;
    }
    // Stays -1 until a socket is listening; port 0 skips the first attempt and goes straight to a
    // free port.
    int sock = -1;
    if (options.port != 0) {
        auto listening = listen_on_loopback(options.port);
        if (listening.index() == 0)
            sock = std::get<0>(listening);
        else if (options.port_choice == PortChoice::Exactly) {
            // Only PortChoice::Exactly makes this failure final. With another choice, any error on
            // the wanted port falls through to the free port below.
            int const error = std::get<1>(listening);
            m_start_port_busy = error == EADDRINUSE;
            m_start_error = "cannot serve the page on 127.0.0.1:" + std::to_string(options.port) + ": "
                + (error == EADDRINUSE ? std::string("another program uses that port")
                                       : std::strerror(error));
            return false;
        }
    }
    if (sock < 0) {
        auto listening = listen_on_loopback(0);
        if (listening.index() != 0) {
            m_start_error = "no free port on 127.0.0.1 for the phone's page";
            return false;
        }
        sock = std::get<0>(listening);
    }
    // Must be known before install_routes, which hands it to the feed routes, and before a request
    // comes, since the Host check compares with it. It can differ from options.port after the
    // fallback.
    m_port = local_port(sock);
    m_state_folder = options.state_folder;
    // Without a state folder there is no place to read a feed token from, so the feed is turned
    // off with port 0.
    m_feed_port = options.state_folder.empty() ? 0 : options.feed_port;
    install_routes();
    HttpLimits limits;
    limits.body = options.max_body_bytes;
    limits.clients.head_time = options.head_time;
    HttpService service;
    service.check_head = [this](HttpRequest const& request, std::optional<HttpResponse>& answer) {
        // Starts as Refused, so a request counts as more than that only when check_head says so.
        Standing standing = Standing::Refused;
        answer = check_head(request, standing);
        return standing;
    };
    service.handle
        = [this](HttpRequest const& request, HttpResponse& response) { handle(request, response); };
    service.own_answer_headers = set_security_headers;
    // Two broadcasts follow the same phone because their formats differ: text events for the
    // streams, messages with the raw picture for the sockets. The end reason is handed over as a
    // function so that it is read when needed, not now.
    m_frames = std::make_unique<FrameBroadcast>(m_phone,
        FrameBroadcast::Formats { frame_event, end_event, [this] { return end_reason(); } },
        options.phone_look);
    m_socket_frames = std::make_unique<FrameBroadcast>(m_phone,
        FrameBroadcast::Formats { frame_message, end_message, [this] { return end_reason(); } },
        options.phone_look);
    m_socket_host = std::make_unique<PageSocketHost>();
    // Calls token() each time, so a proof checked after a renewal is measured against the new
    // token.
    m_socket_host->origin_key = [this](std::string_view origin) { return origin_key(token(), origin); };
    m_socket_host->frames = m_socket_frames.get();
    // The socket gets the status alone; the text that apply_input_batch gives with a refusal is
    // dropped here.
    m_socket_host->input = [this](std::string_view body) { return apply_input_batch(body).status; };
    m_socket_host->request = [this](std::string const& method, std::string const& path, std::string body) {
        // What the page asks for with its data: the routes a bearer token
        // opens, less the streams and the ones for a second start.
        static constexpr std::string_view page_routes[][2] = { { "GET", "/export.csv" },
            { "GET", "/export.ics" }, { "GET", "/calendar-feed" }, { "POST", "/calendar-feed/renew" },
            { "GET", "/advance-notice" }, { "POST", "/advance-notice" }, { "GET", "/advance-notices" },
            { "POST", "/advance-notices/dismiss" } };
        HttpRequest request;
        request.method = method;
        auto query_at = path.find('?');
        // For /export.csv?x=1 the mark is at 11, so the path is /export.csv and the query x=1.
        // Without a mark, substr takes the whole path.
        request.path = path.substr(0, query_at);
        if (query_at != std::string::npos)
            request.query = parse_query(std::string_view(path).substr(query_at + 1));
        request.body = std::move(body);
        HttpResponse response;
        // handle is called directly, without check_head, so this list alone decides what a page
        // may ask for. A route added to install_routes stays closed to the socket until it is
        // listed too.
        bool allowed = false;
        for (auto const& [route_method, route_path] : page_routes)
            allowed = allowed || (method == route_method && request.path == route_path);
        if (allowed)
            handle(request, response);
        else
            response = refusal_answer(404, "Not found.\n");
        return response;
    };
    m_socket_host->joined = [this](PageSocket& page) {
        std::lock_guard lock(m_pages_mutex);
        m_pages.insert(&page);
    };
    m_socket_host->left = [this](PageSocket& page) {
        std::lock_guard lock(m_pages_mutex);
        m_pages.erase(&page);
    };
    // Comes last, because its connections may use the routes, broadcasts and hooks as soon as it
    // starts.
    m_http = std::make_unique<HttpServer>(limits, std::move(service));
    if (!m_http->start(sock)) {
        m_http.reset();
        m_start_error = "the HTTP server could not start on 127.0.0.1:" + std::to_string(m_port);
        return false;
    }
    return true;
}

ClientConnections& WebServer::connections()
{
    // Valid only between a successful start and stop; outside that m_http is null.
    return m_http->connections();
}

void WebServer::announce_end(std::string reason)
{
    {
        std::lock_guard lock(m_end_mutex);
        // The first reason wins, so a later call cannot change what the pages are told.
        if (!m_end_reason)
            m_end_reason = std::move(reason);
    }
    // The reason is stored before the waits are released, so a stream that wakes finds it. The
    // lock has ended by then, as end_reason takes it too.
    m_phone.release_frame_waits();
}

std::optional<std::string> WebServer::end_reason() const
{
    std::lock_guard lock(m_end_mutex);
    if (m_end_reason)
        return m_end_reason;
    // An announced reason goes before the phone's own. The call is made under m_end_mutex, so
    // ended() must not lead back to end_reason or announce_end.
    return m_phone.ended();
}

void WebServer::stop()
{
    // Open streams and batches waiting for an earlier one end now; then
    // every connection.
    if (m_frames)
        m_frames->stop();
    if (m_socket_frames)
        m_socket_frames->stop();
    // A request held back for an earlier batch would otherwise keep its thread waiting while the
    // server tries to stop.
    m_input_order.release_waits();
    if (m_http)
        m_http->stop();
    // The server goes first because its routes and connections use the others. The socket host
    // goes before m_socket_frames, to which it holds a bare pointer.
    m_http.reset();
    m_socket_host.reset();
    m_socket_frames.reset();
    m_frames.reset();
}

std::optional<HttpResponse> WebServer::check_head(HttpRequest const& request, Standing& standing) const
{
    RequestHead const head { .method = request.method,
        .path = request.path,
        .host = request.header("Host"),
        .origin = request.header("Origin"),
        .authorization = request.header("Authorization") };
    // The feed carries its own token in the query, so it branches off before the session checks,
    // which would refuse it for having no bearer token.
    if (head.path == feed_path)
        return check_feed_head(request, head, standing);
    // Kept in a local because expected holds only a view of it; a view of the temporary that
    // token() returns would dangle after the next statement.
    auto const token = this->token();
    SessionExpectations const expected { .port = m_port, .token = token };
    if (auto refused = refusal(check_request(head, expected))) {
        standing = Standing::Refused;
        auto answer = refusal_answer(refused->status, refused->text);
        if (refused->challenge)
            answer.set_header("WWW-Authenticate", refused->challenge);
        return answer;
    }
    // A page file or the socket's opening passes without a token and counts as Anonymous; the same
    // request with the right token is Authorised.
    standing = carries_credential(head, expected) ? Standing::Authorised : Standing::Anonymous;
    return std::nullopt;
}

std::optional<HttpResponse> WebServer::check_feed_head(
    HttpRequest const& request, RequestHead const& head, Standing& standing) const
{
    // Holds for each return below except the Allowed case, which sets its own.
    standing = Standing::Refused;
    // Read at each request, so that a feed token renewed by the command
    // works (and the old one stops) at once.
    std::string token;
    // If feed port 8080 was taken and the server runs on 40123, the two differ and the token is
    // never read.
    if (m_feed_port != 0 && m_feed_port == m_port)
        token = Export::existing_feed_token(m_state_folder);
    FeedExpectations const feed { .port = m_port, .feed_port = m_feed_port, .token = token };
    switch (check_feed_request(head, request.query_value(feed_token_parameter), feed)) {
    case FeedVerdict::Allowed:
        // A valid feed token does not make the connection the page's: it opens the feed and
        // nothing else.
        standing = Standing::Anonymous;
        return std::nullopt;
    case FeedVerdict::WrongHost:
        return refusal_answer(403, "Forbidden: this server answers only to its own loopback address.\n");
    case FeedVerdict::NotServedHere:
        return refusal_answer(404,
            "Not found: the calendar feed is served only on the phone's usual port; `vantrel feed` prints "
            "its "
            "address.\n");
    case FeedVerdict::ReadOnly: {
        auto answer = refusal_answer(405, "The calendar feed is read-only.\n");
        // HTTP requires a 405 answer to name the methods that are allowed.
        answer.set_header("Allow", "GET, HEAD");
        return answer;
    }
    case FeedVerdict::NoCredential:
        return refusal_answer(401, "Unauthorized: use the feed's address that `vantrel feed` prints.\n");
    }
    return refusal_answer(403, "Forbidden.\n");
}

void WebServer::handle(HttpRequest const& request, HttpResponse& response) const
{
    // The lookup takes method and path together, so a known path with the wrong method gets 404 as
    // well.
    if (auto const* route = m_routes.find(request.method, request.path))
        (*route)(request, response);
    else
        response = refusal_answer(404, "Not found.\n");
}

void WebServer::install_routes()
{
    auto& routes = m_routes;
    // Emptied first, so that another start does not add to the routes of the last one.
    routes = {};
    for (auto const& asset : page_assets()) {
        // The asset is captured by reference, so page_assets() must return storage that outlives
        // the routes.
        routes.get(asset.path, [&asset](HttpRequest const&, HttpResponse& response) {
            set_security_headers(response);
            response.set_content(std::string(asset.content), asset.content_type);
        });
    }

    routes.get("/events", [this](HttpRequest const&, HttpResponse& response) {
        set_security_headers(response);
        response.content_type = "text/event-stream";
        // Until the stream's end, whatever the library does with the answer.
        auto subscription = std::make_shared<FrameBroadcast::Subscription>(*m_frames);
        // One string shared by all streams. A line that begins with a colon is a comment in an
        // event stream, so the page's script sees no event.
        static auto const still_here = std::make_shared<std::string const>(": still here\n\n");
        // Called again and again by the server: a null piece ends the stream, nullopt means
        // nothing to send yet, and anything else is sent. The lambda is mutable because ended and
        // quiet carry over between calls.
        response.stream
            = [subscription, ended = false, quiet = std::chrono::milliseconds(0)](
                  std::chrono::milliseconds patience) mutable -> std::optional<HttpResponse::Piece> {
            if (ended)
                return nullptr;
            auto event = subscription->next(patience);
            if (!event) {
                if (subscription->stopped())
                    return nullptr;
                // With a patience of 5 seconds, the third empty wait in a row brings this to 15
                // and sends the sign of life.
                quiet += patience;
                if (quiet < stream_keep_alive)
                    return std::nullopt;
                quiet = std::chrono::milliseconds(0);
                return still_here;
            }
            quiet = std::chrono::milliseconds(0);
            // The last event is still sent; the stream ends on the next call.
            ended = event->last;
            return event->text;
        };
    });

    install_export_routes(routes, m_phone, m_state_folder);
    install_feed_routes(routes, m_phone, FeedPlace { m_state_folder, m_port, m_feed_port });
    // Without a state folder these paths have no route, so handle answers them with 404, for page
    // sockets too.
    if (!m_state_folder.empty())
        install_notice_routes(routes, m_notices, m_state_folder);

    routes.get("/frame.png", [this](HttpRequest const&, HttpResponse& response) {
        set_security_headers(response);
        // With zero patience the request does not wait for a picture; if there is none it gets
        // 404.
        auto frame = m_phone.wait_for_frame(0, std::chrono::milliseconds(0));
        if (!frame) {
            response.status = 404;
            return;
        }
        response.set_content(frame->png, "image/png");
    });

    // The page's ordered channel (InputChannel.h): its batches are applied
    // in the page's order, however the requests overtake each other.
    routes.post("/input", [this](HttpRequest const& request, HttpResponse& response) {
        set_security_headers(response);
        auto answer = apply_input_batch(request.body);
        response.status = answer.status;
        // A refusal for the phone being off says nothing, as before.
        if (!answer.text.empty() && !end_reason())
            response.set_content(answer.text + "\n", "text/plain");
    });

    routes.get(std::string(page_socket_path), [this](HttpRequest const& request, HttpResponse& response) {
        // Replaces the whole response, so the security headers have to be set after it or they
        // would be lost.
        response = socket_answer(request);
        set_security_headers(response);
        if (response.status != 101)
            return;
        // The origin is copied into a string of its own because the function runs later, when the
        // request may be gone. check_head has already matched it with the page's origin.
        response.upgrade = [this, origin = std::string(request.header("Origin"))](
                               UpgradedConnection& connection) { run_page_socket(connection, origin); };
    });

    // A second start with --new-token, which read the token of now from the
    // state folder.
    routes.post("/token", [this](HttpRequest const&, HttpResponse& response) {
        set_security_headers(response);
        // 500 means that no new token could be made and the old one still holds. On success the
        // open pages have been closed by the time this answer is sent.
        response.status = renew_token() ? 204 : 500;
    });

    routes.get("/pages", [this](HttpRequest const&, HttpResponse& response) {
        set_security_headers(response);
        // open_pages_of_running_phone searches for this member by its exact spelling, so no space
        // may come between the colon and the number.
        response.set_content("{\"open\":" + std::to_string(open_pages()) + "}\n", "application/json");
    });
}

}
