// `vantrel backup show FILE [--json]`: reads a backup file ("Vantrel.dat")
// at a host path without a device, prints its dues, says whether the file is
// whole and points at damaged records. Exit code 0 for a sound file, 1 for a
// damaged or unreadable one.
#include "HostCommand.h"

#include <BackupInspection.h>

#include <iostream>

namespace {

constexpr char const* command_name = "vantrel backup";

int run_backup(CommandLine const& line)
{
    if (line.arguments.empty() || line.arguments[0] != "show") {
        std::cerr << command_name << ": "
                  << (line.arguments.empty() ? "missing subcommand"
                                             : "unknown subcommand \"" + line.arguments[0] + "\"")
                  << " (use: backup show FILE)\n";
        return exit_usage;
    }
    if (line.arguments.size() != 2) {
        std::cerr << command_name << " show: "
                  << (line.arguments.size() < 2 ? "missing FILE"
                                                : "unexpected argument \"" + line.arguments[2] + "\"")
                  << "\n";
        return exit_usage;
    }
    std::string error;
    auto format = line.has("--json") ? Export::ReportFormat::Json : Export::ReportFormat::Text;
    bool sound = Export::show_backup_file(line.arguments[1], format, std::cout, error);
    std::cout.flush();
    if (!error.empty())
        std::cerr << command_name << " show: " << error << "\n";
    return sound ? exit_success : exit_failure;
}

HostCommand const backup_command { "backup", "inspect a backup file (Vantrel.dat) without a device",
    run_backup, { { "--json", nullptr, "print JSON" } }, "backup show FILE [--json]" };

}
