// A second start's requests to the running phone: see RunningPhone.h.
#include "RunningPhone.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Web {

namespace {

    // Carries one question to a phone in another process over a fresh HTTP connection. Both public
    // functions turn the recorded URL into a port and token with parse, then let ask send a single
    // request and read the reply. When no reply comes, ask gives status 0 with a reason; the
    // callers turn the status into a page count or a sentence for the user. Nothing is kept
    // between calls.
    struct Address {
        int port { 0 };
        std::string token;
    };

    // http://127.0.0.1:PORT/#token=TOKEN, as the phone records it.
    std::optional<Address> parse(std::string const& url)
    {
        constexpr std::string_view prefix = "http://127.0.0.1:";
        // With port 8080 the slash is at index 21, so the digits run from 17 to 20 and the token
        // starts at 29, past the eight characters of the marker.
        auto slash = url.find("/#token=", prefix.size());
        if (!url.starts_with(prefix) || slash == url.npos)
            return std::nullopt;
        Address address;
        auto [end, error] = std::from_chars(url.data() + prefix.size(), url.data() + slash, address.port);
        // The number must end exactly at the slash, so 80x is refused; from_chars takes a minus
        // sign, which the range check then stops.
        if (error != std::errc() || end != url.data() + slash || address.port <= 0 || address.port > 65535)
            return std::nullopt;
        address.token = url.substr(slash + 8);
        if (address.token.empty())
            return std::nullopt;
        return address;
    }

    struct Answer {
        int status { 0 }; // 0: no answer
        std::string body;
        std::string error;
    };

    Answer ask(Address const& address, std::string const& method, std::string const& path)
    {
        Answer answer;
        int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sock < 0) {
            answer.error = std::strerror(errno);
            return answer;
        }
        // Applies to each blocking call by itself, not to the exchange as a whole.
        timeval deadline { 3, 0 };
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &deadline, sizeof deadline);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(address.port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            answer.error = std::strerror(errno);
            ::close(sock);
            return answer;
        }
        auto const host = "127.0.0.1:" + std::to_string(address.port);
        // A change must come from the page's own origin, as the server asks
        // of every POST.
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://"
            + host + "\r\nAuthorization: Bearer " + address.token
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
        // process. A short send skips the reading and so ends as no answer.
        bool sent = ::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
        std::string reply;
        char buffer[4096];
        while (sent && reply.size() < 64 * 1024) {
            ssize_t got = ::recv(sock, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the phone closing, which the Connection header asks for; a negative value is
            // an error or the deadline. What has come by then is still parsed.
            if (got <= 0)
                break;
            reply.append(buffer, size_t(got));
        }
        ::close(sock);
        // "HTTP/1.1 204 ..."
        if (reply.size() < 12 || !reply.starts_with("HTTP/1.")) {
            answer.error = "no answer";
            return answer;
        }
        // The status digits sit at 9 to 11, which the length check has made sure exist.
        std::from_chars(reply.data() + 9, reply.data() + 12, answer.status);
        if (auto body = reply.find("\r\n\r\n"); body != reply.npos)
            answer.body = reply.substr(body + 4);
        return answer;
    }

}

std::optional<size_t> open_pages_of_running_phone(std::string const& url)
{
    auto address = parse(url);
    if (!address)
        return std::nullopt;
    auto answer = ask(*address, "GET", "/pages");
    // {"open":N}
    auto at = answer.body.find("\"open\":");
    if (answer.status != 200 || at == answer.body.npos)
        return std::nullopt;
    size_t count = 0;
    // Seven characters past the match is where the number starts. A missing or overflowing number
    // gives nullopt.
    auto const* digits = answer.body.data() + at + 7;
    auto [end, error] = std::from_chars(digits, answer.body.data() + answer.body.size(), count);
    if (error != std::errc() || end == digits)
        return std::nullopt;
    return count;
}

std::string renew_token_of_running_phone(std::string const& url)
{
    auto address = parse(url);
    if (!address)
        return "the running phone's address is not one vantrel records";
    auto answer = ask(*address, "POST", "/token");
    if (answer.status == 204)
        return {};
    if (answer.status == 0)
        return "the running phone does not answer (" + answer.error + ")";
    return "the running phone answered " + std::to_string(answer.status);
}

}
