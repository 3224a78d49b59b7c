// A key press posted on a kept connection to the web server and its 204,
// as the page sends one after another: the server's checks and routing on
// top of the loopback round trip. The anchor is the same request and answer
// bytes through a plain socket server that does nothing but answer, so the
// ratio is what the server adds (a delayed answer on a kept connection, as
// without TCP_NODELAY, shows as tens of milliseconds).
#include <HttpTestClient.h>
#include <QuietPhone.h>
#include <WebServer.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One key as the page's ordered channel sends it; the batch's number has a
// fixed width, so every request has the same size.
std::string key_request(int port, std::string const& token, uint64_t sequence)
{
    std::string const origin = "http://127.0.0.1:" + std::to_string(port);
    char body[64];
    int const length
        = std::snprintf(body, sizeof body, "bench %010llu\npress down", (unsigned long long)sequence);
    std::string const text(body, size_t(length));
    return WebTest::request_text("POST", "/input", port,
        { { "Authorization", "Bearer " + token }, { "Origin", origin }, { "Content-Type", "text/plain" } },
        &text);
}

// Sends the request and reads until the end of the answer's head (a 204
// has no body). False when the connection failed.
bool round_trip(int sock, std::string const& request, std::string& buffer)
{
    if (send(sock, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return false;
    buffer.clear();
    char chunk[4096];
    while (buffer.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = recv(sock, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, size_t(got));
    }
    return buffer.compare(0, 12, "HTTP/1.1 204") == 0;
}

void BM_KeyOnKeptConnection(benchmark::State& state)
{
    WebTest::QuietPhone phone;
    Web::WebServer server(phone);
    Web::ServerOptions options;
    options.port = 0;
    if (!server.start(options)) {
        state.SkipWithError(server.start_error().c_str());
        return;
    }
    int sock = WebTest::connect_to(server.port());
    std::string buffer;
    uint64_t sequence = 0;
    for (auto _ : state) {
        if (!round_trip(sock, key_request(server.port(), server.token(), ++sequence), buffer)) {
            state.SkipWithError("the key was not answered 204");
            break;
        }
    }
    close(sock);
}

// The anchor: a server thread that reads each request whole and writes the
// same 204, with nothing in between.
void BM_PlainLoopbackRoundTrip(benchmark::State& state)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int const port = ntohs(address.sin_port);
    auto const request = key_request(port, std::string(64, 'a'), 1);
    std::thread answerer([&] {
        int sock = accept(listener, nullptr, nullptr);
        int yes = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        static char const answer[] = "HTTP/1.1 204 No Content\r\nDate: Sun, 20 Dec 2026 16:00:00 GMT\r\n\r\n";
        std::string got;
        char chunk[4096];
        for (;;) {
            ssize_t n = recv(sock, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            got.append(chunk, size_t(n));
            while (got.size() >= request.size()) {
                got.erase(0, request.size());
                send(sock, answer, sizeof answer - 1, MSG_NOSIGNAL);
            }
        }
        close(sock);
    });
    int sock = WebTest::connect_to(port);
    std::string buffer;
    for (auto _ : state) {
        if (!round_trip(sock, request, buffer)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    close(sock);
    answerer.join();
    close(listener);
}

}

BENCHMARK(BM_PlainLoopbackRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyOnKeptConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
