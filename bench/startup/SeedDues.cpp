// Fills a phone's state folder with the benchmarks' sample dues (added as
// the program adds them), and writes the same entries for the desktop tools
// the start-up is compared with: a calcurse appointments file, a remind
// file and an hledger journal.
//   bench_seed_dues FOLDER COUNT [OUTPUT-FOLDER-FOR-THE-TOOLS]
#include <windows.h>

#include <DueSamples.h>
#include <PhoneSeed.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string narrow(WCHAR const* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

void writeToolFiles(std::vector<DueRecord> const& dues, std::filesystem::path const& folder)
{
    std::filesystem::create_directories(folder);
    std::ofstream calcurse(folder / "apts");
    std::ofstream remind(folder / "dues.rem");
    std::ofstream hledger(folder / "dues.journal");
    static char const* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (DueRecord const& due : dues) {
        SYSTEMTIME const& d = due.dueDate;
        char line[512];
        std::snprintf(line, sizeof line,
            "%02u/%02u/%04u @ %02u:%02u -> %02u/%02u/%04u @ %02u:%02u |%s %.2f\n", d.wMonth, d.wDay, d.wYear,
            d.wHour, d.wMinute, d.wMonth, d.wDay, d.wYear, d.wHour, d.wMinute, narrow(due.title).c_str(),
            due.amount);
        calcurse << line;
        std::snprintf(line, sizeof line, "REM %u %s %u AT %02u:%02u MSG %s %.2f\n", d.wDay,
            months[d.wMonth - 1], d.wYear, d.wHour, d.wMinute, narrow(due.title).c_str(), due.amount);
        remind << line;
        std::snprintf(line, sizeof line,
            "%04u-%02u-%02u %s\n    expenses:bills  $%.2f\n    liabilities:due\n\n", d.wYear, d.wMonth,
            d.wDay, narrow(due.title).c_str(), due.amount);
        hledger << line;
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_seed_dues FOLDER COUNT [TOOLS-FOLDER]\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    TunedDues dues = tunedDues(std::atoi(argv[2]));
    seedPhone(folder, dues.records);
    if (argc > 3)
        writeToolFiles(dues.records, argv[3]);
    return 0;
}
