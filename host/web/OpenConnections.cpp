// Finds the accepted sockets among the process's descriptors
// (/proc/self/fd) by their local address, and shuts them down.
#include "OpenConnections.h"

#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace Web {

void shut_down_accepted_connections(int port)
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    // The listing has a descriptor of its own, which shows up among the entries and is skipped.
    int const own = ::dirfd(folder);
    while (dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Also passes over "." and "..", in which strtol finds no digits.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat info { };
        if (::fstat(int(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in address {};
        socklen_t length = sizeof address;
        // An accepted socket has the listening socket's port as its local port. A connection this
        // process made to that port has it as the peer's instead, so it is left alone. Only IPv4
        // sockets match.
        if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0
            || address.sin_family != AF_INET || ntohs(address.sin_port) != port)
            continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
            continue;
        ::shutdown(int(fd), SHUT_RDWR);
    }
    ::closedir(folder);
}

}
