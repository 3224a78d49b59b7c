// `vantrel feed [--device DIR] [--port N] [--new]`: prints the address of the
// phone's calendar feed, which a calendar program subscribes to; --new makes
// a new address (the old one stops working at once, the page's is left as it
// is). The address carries the feed's own token: printed on request only.
#include "HostCommand.h"

#include <FeedToken.h>
#include <WebServer.h>

#include <kernel/StateFolder.h>

#include <iostream>

namespace {

constexpr char const* command_name = "vantrel feed";

int run_feed(CommandLine const& line)
{
    if (!line.arguments.empty()) {
        std::cerr << command_name << ": unexpected argument \"" << line.arguments[0] << "\"\n";
        return exit_usage;
    }
    std::filesystem::path folder = line.options.state_folder_path();
    if (!inspected_folder_usable(command_name, folder))
        return exit_failure;
    auto kept = Export::kept_feed_token(folder,
        line.has("--new") ? Export::FeedTokenRenewal::MakeNew : Export::FeedTokenRenewal::KeepExisting);
    if (kept.token.empty()) {
        std::cerr << command_name << ": the feed's address cannot be kept: " << kept.error << "\n";
        return exit_failure;
    }
    // A phone running on the folder serves the feed on its page's port,
    // which --port may have chosen; otherwise the default one is usual.
    auto running = Kernel::running_device(folder);
    int served_port = running ? running->feed_port : 0;
    int port = line.options.port.value_or(served_port ? served_port : Web::default_port);
    std::cout << Export::feed_address(port, kept.token) << "\n";
    std::cerr << command_name
              << ": subscribe to this address in your calendar program and keep it to yourself;";
    if (served_port && served_port == port)
        std::cerr << " the running phone serves it\n";
    else if (running && !served_port)
        std::cerr
            << " the phone running now does not serve it (its usual port was busy, or it runs on --port 0"
            << " or without the page); it is served while the phone runs on port " << port << "\n";
    else
        std::cerr << " it is served while the phone runs on port " << port << "\n";
    return exit_success;
}

HostCommand const feed_command { "feed", "print the address of the phone's calendar feed", run_feed,
    { { "--new", nullptr, "make a new address (the one printed before stops working)" } },
    "feed [--device DIR] [--port N] [--new]" };

}
