// The export and feed routes' fixture: a real server on a free port with a
// state folder of its own, in front of a phone whose dues a test sets.
#pragma once

#include "GivenDues.h"

#include <DueSource.h>
#include <WebServer.h>

#include <HttpTestClient.h>
#include <QuietPhone.h>
#include <TemporaryStateFolder.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ExportTest {

class PhoneWithoutDues : public WebTest::QuietPhone { };

class PhoneWithDues final : public PhoneWithoutDues, public GivenDues { };

// A port no one listens on, from the kernel's ephemeral range, so that the
// server is started on a port asked for exactly.
inline int free_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

enum class FeedPort {
    ThisOne, // the server runs on the folder's usual port
    Another, // it had to take another
};

// A real server on a port of its own with a state folder of its own.
template<typename Phone> class Served {
public:
    explicit Served(FeedPort feed = FeedPort::ThisOne)
    {
        Web::ServerOptions options;
        options.port = free_port();
        EXPECT_NE(options.port, 0);
        options.state_folder = folder.folder();
        options.feed_port = feed == FeedPort::ThisOne ? options.port
            : options.port == 65535                   ? 1
                                                      : options.port + 1;
        EXPECT_TRUE(server.start(options));
        client = std::make_unique<WebTest::Client>("127.0.0.1", server.port());
        client->set_read_timeout(5, 0);
    }
    WebTest::Headers with_token() const { return { { "Authorization", "Bearer " + server.token() } }; }

    TemporaryStateFolder folder;
    Phone phone;
    Web::WebServer server { phone };
    std::unique_ptr<WebTest::Client> client;
};

}
