// The phone's page and its desktop notifications as the `vantrel`
// executable sees them. They live in a module of their own, which only a run
// that serves the page loads (LoadFrontEnd.h), so that the web server's and
// the desktop bus's libraries stay out of every other run.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Device {
class Device;
}

namespace FrontEnd {

struct PageRequest {
    std::filesystem::path folder; // the state folder, which keeps the page's token
    std::optional<int> port; // exactly this port; none: the usual one or any free one
    bool new_token { false }; // every address printed before stops working
    // A running phone's address changed (a later start asked for a new
    // token): called on a server thread with the new address, to record.
    std::function<void(std::string const& url)> address_changed;
};

// Why a page could not be served.
struct PageStartError {
    std::string message; // one line for the user
    bool port_busy { false }; // the port asked for exactly is taken
};

// A page being served. Its calls come from the thread that started it.
class Page {
public:
    virtual ~Page() = default;
    // The address to open, with the token in its fragment: print it once,
    // never log it.
    virtual std::string url() const = 0;
    // Whether the calendar feed is served: only on the folder's usual port,
    // which another program may hold.
    virtual bool serves_feed() const = 0;
    // Tells the open pages the phone goes off (their stream ends with
    // `reason`) and refuses new key presses; stop() then ends serving.
    virtual void announce_end(std::string reason) = 0;
    virtual void stop() = 0;
};

// What the module offers; it lives as long as the process.
class Module {
public:
    // Starts serving `device`, which runs, on 127.0.0.1. Null with `error`
    // when the token cannot be kept or no port can be bound.
    virtual std::unique_ptr<Page> start_page(
        Device::Device& device, PageRequest const& request, PageStartError& error)
        = 0;
    // Whether the desktop's session bus is named at all (the bus itself is
    // reached only once a reminder falls due).
    virtual bool session_bus_is_named() const = 0;
    // Shows the reminders of `device` as desktop notifications until the
    // returned owner goes, which must be before the device stops. `say`
    // gets the line for the user when no notification service answers;
    // `show_page` runs when the user clicks the notification.
    virtual std::shared_ptr<void> show_reminders_on_desktop(
        Device::Device& device, std::function<void(std::string const&)> say, std::function<void()> show_page)
        = 0;
    // The key a page on `url`'s origin proves, made from its token: what
    // the opening file hands the page instead of the token.
    virtual std::string page_key(std::string const& url) const = 0;
    // A second start's questions to the phone that serves `url` in another
    // process: how many pages are open on it (nullopt: no answer), and a new
    // token (empty on success, else why not).
    virtual std::optional<size_t> open_pages(std::string const& url) const = 0;
    virtual std::string renew_token(std::string const& url) const = 0;

protected:
    ~Module() = default;
};

// The module's one exported function, found by this name.
using ModuleEntry = Module& (*)();
inline constexpr char const* module_entry_name = "vantrel_front_end";

}
