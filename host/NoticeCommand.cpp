// `vantrel notice [--device DIR] [--days N] [--at HH:MM] [--off]`: the
// advance notice of a state folder. Without options it says whether it is
// on; --days turns it on (N days before each unpaid due with "Remind Me",
// at --at, default 09:00); --off turns it off. A running phone takes the new
// setting within a minute; the phone's own reminders stay as they are.
#include "HostCommand.h"

#include <AdvanceNotice.h>

#include <charconv>
#include <iostream>

namespace {

constexpr char const* command_name = "vantrel notice";

int run_notice(CommandLine const& line)
{
    if (!line.arguments.empty()) {
        std::cerr << command_name << ": unexpected argument \"" << line.arguments[0] << "\"\n";
        return exit_usage;
    }
    bool off = line.has("--off");
    auto days_text = line.value("--days");
    auto at_text = line.value("--at");
    if (off && (days_text || at_text)) {
        std::cerr << command_name << ": --off goes alone\n";
        return exit_usage;
    }
    if (at_text && !days_text) {
        std::cerr << command_name << ": --at goes with --days\n";
        return exit_usage;
    }
    std::filesystem::path folder = line.options.state_folder_path();
    if (!inspected_folder_usable(command_name, folder))
        return exit_failure;

    std::optional<Export::AdvanceNotice> notice;
    if (days_text) {
        Export::AdvanceNotice chosen;
        auto [end, error]
            = std::from_chars(days_text->data(), days_text->data() + days_text->size(), chosen.days);
        if (days_text->empty() || error != std::errc() || end != days_text->data() + days_text->size()
            || chosen.days < 1 || chosen.days > Export::max_advance_days) {
            std::cerr << command_name << ": --days: '" << *days_text << "' is not a number of days from 1 to "
                      << Export::max_advance_days << "\n";
            return exit_usage;
        }
        if (at_text) {
            auto timed = Export::with_time_of_day(chosen, *at_text);
            if (!timed) {
                std::cerr << command_name << ": --at: '" << *at_text << "' is not a time like 09:00\n";
                return exit_usage;
            }
            chosen = *timed;
        }
        notice = chosen;
    }
    if (days_text || off) {
        if (auto error = Export::keep_advance_notice(folder, notice); !error.empty()) {
            std::cerr << command_name << ": " << error << "\n";
            return exit_failure;
        }
    } else {
        auto kept = Export::kept_advance_notice(folder);
        if (!kept.error.empty()) {
            std::cerr << command_name << ": " << kept.error << "\n";
            return exit_failure;
        }
        notice = kept.notice;
    }
    if (notice)
        std::cout << "vantrel: the advance notice is on: " << Export::advance_notice_description(*notice)
                  << ", for each unpaid due with \"Remind Me\"\n";
    else
        std::cout << "vantrel: the advance notice is off\n";
    return exit_success;
}

HostCommand const notice_command { "notice", "set the advance notice: a reminder days before each due",
    run_notice,
    {
        { "--days", "N", "remind N days before the due date (1 to 365); turns the notice on" },
        { "--at", "HH:MM", "at this time of day (default 09:00)" },
        { "--off", nullptr, "turn the advance notice off" },
    },
    "notice [--device DIR] [--days N [--at HH:MM]] [--off]" };

}
