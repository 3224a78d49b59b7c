/*
 * Handles a start on a state folder that another process holds. open_when_free keeps retrying the
 * folder while its holder is stopping, up to a time limit, and returns the last result either way.
 * hand_over_to_running_phone instead passes the start's requests to the holder in a fixed order: a
 * new token first, then the request to come forward, then opening the page. Both learn about the
 * holder from Kernel::running_device and read it again after each step that takes time, since the
 * holder may stop or change its address meanwhile.
 */
#include "HandOver.h"

#include "LoadFrontEnd.h"
#include "OpenPage.h"

#include <SingleInstance.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

// A device already runs on the folder: bring its Vantrel forward and say
// where it is. False when it did not answer.
bool hand_over_to_running_device(std::filesystem::path const& folder, bool print_address)
{
    // The request goes out before the record is read, so a holder that began to stop while being
    // asked is seen as stopping below. Only that case returns false; a holder that gives no answer
    // and is not marked as stopping still ends this start, with the last message.
    bool shown = Device::ask_running_device_to_show_program(folder);
    auto running = Kernel::running_device(folder);
    if (!shown && running && running->stopping)
        return false;
    if (running && !running->url.empty() && print_address)
        std::cout << "vantrel: the phone is at " << running->url << "\n";
    std::cout << "vantrel: the phone's state lives in " << folder.string() << "\n";
    if (shown)
        std::cout << "vantrel: the phone was already running; Vantrel is in front\n";
    else
        std::cout << "vantrel: the phone is already running"
                  << (running && running->pid ? " (process " + std::to_string(running->pid) + ")"
                                              : std::string())
                  << " but did not answer\n";
    return true;
}

}

Kernel::StateFolder::OpenResult open_when_free(std::filesystem::path const& folder)
{
    constexpr auto patience = std::chrono::seconds(15);
    // The steady clock keeps the limit at 15 seconds even if the system time is changed during the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + patience;
    bool told = false;
    for (;;) {
        auto opened = Kernel::StateFolder::open(folder);
        if (opened.folder || opened.failure != Kernel::StateFolder::Failure::InUse)
            return opened;
        auto running = Kernel::running_device(folder);
        // Waiting helps only while the holder is on its way out. With no record, a holder that
        // stays, or the deadline passed, the caller gets the InUse result to deal with.
        if (!running || !running->stopping || std::chrono::steady_clock::now() > deadline)
            return opened;
        if (!told)
            std::cout << "vantrel: the phone on " << folder.string() << " is stopping; waiting for it\n"
                      << std::flush;
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HandOver hand_over_to_running_phone(CommandLine const& line, std::filesystem::path const& folder)
{
    std::error_code ignored;
    auto canonical = std::filesystem::canonical(folder, ignored);
    // canonical() leaves an empty path when it fails, and the folder is then used as it was given.
    auto const& held = canonical.empty() ? folder : canonical;
    auto running = Kernel::running_device(held);
    bool const serving = running && !running->stopping && !running->url.empty();
    FrontEnd::Module* front_end = nullptr;
    std::string error;
    // The module is loaded only for the two options that need it; otherwise front_end stays null,
    // which the --open branches below rely on.
    if (serving && (line.has("--new-token") || line.has("--open")))
        front_end = load_front_end(error);
    if (line.has("--new-token")) {
        // Every address printed before stops working, or the start says
        // why not: a running phone is not left with the old one unsaid.
        if (!serving)
            return { true, RunFailure { "the running phone serves no page to give a new address" } };
        if (!front_end)
            return { true, RunFailure { "the page's module cannot be loaded (" + error + ")" } };
        if (auto refused = front_end->renew_token(running->url); !refused.empty())
            return { true, RunFailure { "the running phone keeps its address: " + refused } };
    }
    if (!hand_over_to_running_device(held, !line.has("--service")))
        return {};
    // The record is read afresh because a renewal above makes the address in `running` out of
    // date. An unknown count of open pages is treated like zero, so the page is opened.
    if (line.has("--open") && front_end) {
        // A page already open on the phone is the one to use: no second
        // tab.
        auto url = Kernel::running_device(held);
        auto open = url ? front_end->open_pages(url->url) : std::nullopt;
        if (open && *open > 0)
            std::cout << "vantrel: the phone's page is open already\n";
        else
            open_page(*front_end, held, url);
    } else if (line.has("--open")) {
        std::cerr << "vantrel: the phone has no page to open\n";
    }
    return { true, std::nullopt };
}
