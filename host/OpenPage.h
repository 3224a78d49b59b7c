// Opens the phone's page in the desktop's browser. The page's credential is
// in no command line and no address: the browser is given a private file
// in the state folder that hands the page its key through the tab's name and
// sends it on to the address without its token.
#pragma once

#include <FrontEnd.h>

#include <kernel/StateFolder.h>

#include <filesystem>
#include <optional>
#include <string>

// --open and a click on a desktop reminder: the running phone's page in the
// desktop's browser when there is a desktop; otherwise (or when the phone
// serves no page) the user is told on stderr to open the printed address.
void open_page(FrontEnd::Module&, std::filesystem::path const& folder,
    std::optional<Kernel::RunningDevice> const& running);

// Writes the forwarding file into `folder` and hands it to xdg-open, which
// runs on its own. `key`: the page's key for the address's origin
// (FrontEnd::Module::page_key). Empty on success, else why not.
std::string open_page_in_browser(
    std::filesystem::path const& folder, std::string const& url, std::string const& key);

// The forwarding file's path in a state folder (removed when the phone
// stops).
std::filesystem::path page_opener_path(std::filesystem::path const& folder);
