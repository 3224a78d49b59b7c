// The kept feed token: two random identifiers' worth of hex (256 bits), read
// and replaced as the folder's private files are.
#include "FeedToken.h"

#include "DeviceIdentity.h"
#include "StateFiles.h"

#include <kernel/PrivateFiles.h>

#include <sys/stat.h>

namespace Export {

namespace {

    constexpr char const* file_name = "feed-token";
    constexpr size_t token_length = 64;

    // The token, "" when there is none or none in the file, or the problem.
    std::string read_token(std::filesystem::path const& folder, std::string& error)
    {
        auto path = feed_token_path(folder);
        auto kept = read_state_file(folder, file_name, 256);
        if (!kept.error.empty()) {
            error = kept.error;
            return {};
        }
        if (!kept.text)
            return {};
        // A secret: others must not even have been able to read it.
        struct stat info { };
        if (::lstat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH))) {
            error = "cannot use " + path.string()
                + ": other users may have read it (its mode is not 0600); remove it or run `vantrel feed "
                  "--new`";
            return {};
        }
        std::string_view text = *kept.text;
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        return is_lower_hex(text, token_length) ? std::string(text) : std::string();
    }

}

std::filesystem::path feed_token_path(std::filesystem::path const& folder)
{
    return folder / file_name;
}

std::string existing_feed_token(std::filesystem::path const& folder)
{
    std::string ignored;
    return read_token(folder, ignored);
}

FeedToken kept_feed_token(std::filesystem::path const& folder, FeedTokenRenewal renewal)
{
    FeedToken result;
    if (renewal == FeedTokenRenewal::KeepExisting) {
        result.token = read_token(folder, result.error);
        if (!result.token.empty() || !result.error.empty())
            return result;
    }
    std::string token = random_hex_identifier() + random_hex_identifier();
    if (token.size() != token_length) {
        result.error = "the system's random source cannot be read";
        return result;
    }
    result.error = replace_state_file(folder, file_name, token + "\n");
    if (result.error.empty())
        result.token = std::move(token);
    return result;
}

std::string feed_address(int port, std::string const& token)
{
    // Hex digits only: nothing in it needs escaping.
    return "http://127.0.0.1:" + std::to_string(port) + feed_path + "?" + feed_token_parameter + "=" + token;
}

}
