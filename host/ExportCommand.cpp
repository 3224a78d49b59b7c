// `vantrel export [--device DIR] --ics|--csv [--month YYYY-MM] [--raw-text]
// [FILE]`: the device's dues as an iCalendar or CSV file for the user's
// calendar and spreadsheet, read from its object store without changing it
// (beside a running device too). Without FILE (or with "-") the file goes
// to standard output.
#include "HostCommand.h"

#include <ExportMonth.h>
#include <KeptCalendar.h>
#include <Spreadsheet.h>
#include <StateFiles.h>
#include <StoredDues.h>
#include <objectstore/ObjectStore.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// Turns the dues stored on a device into one iCalendar or CSV text and delivers it to standard
// output or to a file. run_export checks the command line first, then the state folder, then reads
// the store, so a usage mistake is reported before the store is touched. The whole text is built
// in memory before write_file or standard output sees a byte, so a store that cannot be read
// produces no output. The object at the end registers run_export as a command.
constexpr char const* command_name = "vantrel export";

// Writes the whole text to a new file beside `path` and renames it over
// `path`, so that a failed write (a full disk) never leaves a cut-short
// export or destroys an earlier one.
bool write_file(std::filesystem::path const& path, std::string const& text, std::string& reason)
{
    std::filesystem::path temporary = path;
    temporary += ".partial-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!Export::write_whole(fd, text)) {
        reason = std::strerror(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        reason = error.message();
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

int run_export(CommandLine const& line)
{
    bool ics = line.has("--ics");
    bool csv = line.has("--csv");
    if (ics == csv) {
        std::cerr << command_name << ": choose one of --ics and --csv\n";
        return exit_usage;
    }
    if (line.arguments.size() > 1) {
        std::cerr << command_name << ": unexpected argument \"" << line.arguments[1] << "\"\n";
        return exit_usage;
    }
    std::optional<Export::Month> month;
    if (auto text = line.value("--month")) {
        month = Export::parse_month(*text);
        if (!month) {
            std::cerr << command_name << ": --month: '" << *text << "' is not a month like 2005-05\n";
            return exit_usage;
        }
    }
    if (line.has("--raw-text") && !csv) {
        std::cerr << command_name << ": --raw-text goes with --csv\n";
        return exit_usage;
    }

    std::filesystem::path folder = line.options.state_folder_path();
    if (!inspected_folder_usable(command_name, folder))
        return exit_failure;
    std::error_code error;
    auto reading = Export::read_store_file(ObjectStore::store_file_in(folder));
    if (reading.error) {
        std::cerr << command_name << ": " << *reading.error << "\n";
        return exit_failure;
    }
    auto dues = Export::dues_in_month(reading.dues, month);
    std::string text;
    if (ics) {
        // The calendar keeps its event stamps in the folder (and its lock
        // there), so that a calendar reloading the file sees only changes.
        auto calendar = Export::export_calendar(folder, dues,
            month ? Export::Coverage::SomeDues : Export::Coverage::EveryDue, Export::host_utc_now());
        if (calendar.text.empty()) {
            std::cerr << command_name << ": " << calendar.error << "\n";
            return exit_failure;
        }
        if (!calendar.warning.empty())
            std::cerr << command_name << ": the events' stamps are not kept: " << calendar.warning << "\n";
        text = std::move(calendar.text);
    } else {
        text = Export::write_csv(
            dues, line.has("--raw-text") ? Export::FormulaGuard::Raw : Export::FormulaGuard::Guarded);
    }

    if (line.arguments.empty() || line.arguments[0] == "-") {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        std::cout.flush();
        if (!std::cout) {
            std::cerr << command_name << ": cannot write to standard output\n";
            return exit_failure;
        }
        return exit_success;
    }
    std::string reason;
    if (!write_file(line.arguments[0], text, reason)) {
        std::cerr << command_name << ": cannot write \"" << line.arguments[0] << "\": " << reason << "\n";
        return exit_failure;
    }
    return exit_success;
}

HostCommand const export_command { "export", "write the device's dues as an iCalendar or CSV file",
    run_export,
    {
        { "--ics", nullptr, "iCalendar (RFC 5545): one event per due, for calendar programs" },
        { "--csv", nullptr, "CSV (RFC 4180): one row per due, for spreadsheets" },
        { "--month", "YYYY-MM", "only the dues of this month" },
        { "--raw-text", nullptr, "CSV: keep texts starting with = + - @ as they are (no leading ')" },
    },
    "export [--device DIR] --ics|--csv [--month YYYY-MM] [--raw-text] [FILE]" };

}
