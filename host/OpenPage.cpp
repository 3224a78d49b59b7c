// The forwarding file (a private file of the state folder, created afresh)
// and xdg-open started with its output to /dev/null and reaped on a thread.
#include "OpenPage.h"

#include "QuietProcess.h"

#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

std::filesystem::path page_opener_path(std::filesystem::path const& folder)
{
    return folder / "open-phone.html";
}

std::string open_page_in_browser(
    std::filesystem::path const& folder, std::string const& url, std::string const& key)
{
    // The address and the key are ours (http://127.0.0.1:PORT/#token=HEX,
    // HEX); checked all the same, since they go into HTML and a script.
    for (char c : url) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::strchr(":/?#=.&-_", c);
        if (!allowed)
            return "the page's address has an unexpected character";
    }
    // The page gets its key through the tab's name, not in the address it
    // goes to: the browser keeps that address in its history, its session
    // and its icon databases.
    auto const address = url.substr(0, url.find('#'));
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return "the page's key has an unexpected character";
    }
    auto path = page_opener_path(folder);
    int fd = Kernel::recreate_private_file(AT_FDCWD, path.c_str(), O_WRONLY);
    if (fd < 0)
        return "cannot write " + path.string() + ": " + std::strerror(errno);
    std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Vantrel phone</title>"
                       "<script>window.name = \"vantrel-key="
        + key + "\"; location.replace(\"" + address + "\")</script>\n";
    bool written = ::write(fd, html.data(), html.size()) == ssize_t(html.size());
    ::close(fd);
    if (!written)
        return "cannot write " + path.string();

    int error = 0;
    pid_t pid = start_quietly({ "xdg-open", path.string() }, error);
    if (pid < 0)
        return error == ENOENT ? "xdg-open is not installed"
                               : std::string("cannot start xdg-open: ") + std::strerror(error);
    // xdg-open may wait for the browser: reap it whenever it ends.
    std::thread([pid] { ended_well(pid); }).detach();
    return {};
}

void open_page(FrontEnd::Module& front_end, std::filesystem::path const& folder,
    std::optional<Kernel::RunningDevice> const& running)
{
    if (!running || running->url.empty()) {
        std::cerr << "vantrel: the phone has no page to open\n";
        return;
    }
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        std::cerr << "vantrel: no desktop to open the page on; open the address above in a browser\n";
        return;
    }
    if (auto error = open_page_in_browser(folder, running->url, front_end.page_key(running->url));
        !error.empty())
        std::cerr << "vantrel: cannot open the page (" << error << "); open the address above in a browser\n";
}
