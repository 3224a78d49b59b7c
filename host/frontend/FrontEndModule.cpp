// The front-end module's entry point (FrontEnd.h): the web server on a
// running device and the desktop notifications of its reminders.
#include "FrontEnd.h"

#include "AdvanceNoticeWatch.h"

#include <DesktopNotifier.h>
#include <DesktopReminders.h>
#include <DevicePhone.h>
#include <KeptToken.h>
#include <PageProof.h>
#include <RunningPhone.h>
#include <WebServer.h>

namespace {

// Serves a device's page and hands that service to the executable through one exported function.
// The function returns a module object, whose start_page builds a page and starts it in a fixed
// order: the token is obtained, the server starts with it, and then the notice watch begins to
// fill the server's board. Stopping goes the other way round. The module's remaining calls go to
// the desktop and web libraries and keep no state here.
class ServedPage final : public FrontEnd::Page {
public:
    explicit ServedPage(Device::Device& device)
        : m_device(device)
        , m_phone(device)
        , m_server(m_phone)
    {
    }
    bool start(FrontEnd::PageRequest const& request, FrontEnd::PageStartError& error)
    {
        Web::ServerOptions options;
        // A port asked for is taken or the start fails; without one, the default is tried first
        // and any free port will do.
        if (request.port) {
            options.port = *request.port;
        } else {
            options.port = Web::default_port;
            options.port_choice = Web::PortChoice::OrAnyFreePort;
        }
        auto kept = Web::kept_token(
            request.folder, request.new_token ? Web::TokenRenewal::MakeNew : Web::TokenRenewal::KeepExisting);
        if (kept.token.empty()) {
            error.message = "the page's address cannot be kept: " + kept.error;
            return false;
        }
        options.token = kept.token;
        // The calendar feed keeps one address: the port a start on this
        // folder normally takes.
        options.state_folder = request.folder;
        // Without a requested port this is the default one. If the server then lands on another
        // free port, serves_feed() compares the two and answers false.
        options.feed_port = request.port.value_or(Web::default_port);
        m_feed_port = options.feed_port;
        // The folder is copied into the callback, which can run long after `request` is gone.
        m_server.set_renewal(
            { [folder = request.folder] { return Web::kept_token(folder, Web::TokenRenewal::MakeNew).token; },
                request.address_changed });
        if (!m_server.start(options)) {
            error.port_busy = m_server.start_found_port_busy();
            error.message = m_server.start_error()
                + (request.port ? "; choose another --port, or leave it out for a free one" : "");
            return false;
        }
        // Created after the server has started, because its constructor starts a thread that posts
        // to the server's board. A failed start therefore leaves no watch behind.
        m_notices.emplace(
            m_device, m_phone, m_server.notices(), request.folder, Desktop::session_bus_is_named());
        return true;
    }

    std::string url() const override { return m_server.url(); }
    bool serves_feed() const override { return m_server.port() == m_feed_port; }
    void announce_end(std::string reason) override { m_server.announce_end(std::move(reason)); }
    void stop() override
    {
        // Ends the watch first: its destructor detaches the board's listener and joins the thread,
        // so nothing posts to the board while the server stops.
        m_notices.reset();
        m_server.stop();
    }

private:
    Device::Device& m_device;
    // Declared before the server, which is constructed with it and must be destroyed first.
    Web::DevicePhone m_phone;
    Web::WebServer m_server;
    int m_feed_port { 0 };
    // After the server, whose board it fills: it goes first.
    std::optional<FrontEnd::AdvanceNoticeWatch> m_notices;
};

class WebAndDesktop final : public FrontEnd::Module {
public:
    std::unique_ptr<FrontEnd::Page> start_page(Device::Device& device, FrontEnd::PageRequest const& request,
        FrontEnd::PageStartError& error) override
    {
        auto page = std::make_unique<ServedPage>(device);
        // On failure the half-started page is destroyed here, and `error` already holds the
        // reason.
        if (!page->start(request, error))
            return nullptr;
        return page;
    }

    bool session_bus_is_named() const override { return Desktop::session_bus_is_named(); }

    std::shared_ptr<void> show_reminders_on_desktop(Device::Device& device,
        std::function<void(std::string const&)> say, std::function<void()> show_page) override
    {
        // The shared_ptr<void> still remembers the real type, so letting go of the last copy
        // destroys the reminders properly.
        return std::make_shared<Desktop::DesktopReminders>(device, std::move(say), std::move(show_page));
    }

    std::string page_key(std::string const& url) const override
    {
        // An address of the form ORIGIN/#token=abc gives the origin without its final slash and
        // the token abc, 7 being the length of "#token=". Without that marker the key is empty.
        auto fragment = url.find("#token=");
        if (fragment == url.npos)
            return {};
        auto origin = url.substr(0, fragment);
        if (origin.ends_with("/"))
            origin.pop_back();
        return Web::origin_key(url.substr(fragment + 7), origin);
    }

    std::optional<size_t> open_pages(std::string const& url) const override
    {
        return Web::open_pages_of_running_phone(url);
    }

    std::string renew_token(std::string const& url) const override
    {
        return Web::renew_token_of_running_phone(url);
    }
};

}

extern "C" __attribute__((visibility("default"))) FrontEnd::Module& vantrel_front_end()
{
    // Built on the first call and shared by later ones. Callers get a reference and cannot delete
    // it, as Module's destructor is protected.
    static WebAndDesktop module;
    return module;
}
