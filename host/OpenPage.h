// Opens the phone's page in the desktop's browser. The address carries the
// page's credential, so no command line ever holds it: the browser is given
// a private file in the state folder that sends it on to the address.
#pragma once

#include <filesystem>
#include <string>

// Writes the forwarding file into `folder` and hands it to xdg-open, which
// runs on its own. Empty on success, else why not.
std::string open_page_in_browser(std::filesystem::path const& folder, std::string const& url);

// The forwarding file's path in a state folder (removed when the phone
// stops).
std::filesystem::path page_opener_path(std::filesystem::path const& folder);
