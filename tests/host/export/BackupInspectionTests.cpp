// `backup show` on whole and damaged backup files.
#include "ExportTestSupport.h"

#include <BackupInspection.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using namespace ExportTest;

// Owns one temporary file for the length of a test: the constructor creates it, write() fills it
// and the destructor removes it. Copying an object would leave two owners of the same path, so
// pass it by reference, as show() does.
class BackupFile {
public:
    BackupFile()
    {
        char pattern[] = "/tmp/vantrel-backup-show-XXXXXX";
        // mkstemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a pointer to a literal. It also creates the file; the descriptor is closed at once
        // because write() opens the file again by path.
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        ::close(fd);
        m_path = pattern;
    }
    ~BackupFile()
    {
        // The overload with an error code does not throw for a file that is already gone, which
        // matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    std::filesystem::path const& path() const { return m_path; }

    // Opening with "wb" truncates, so a second call replaces the content and does not append. The
    // ASSERT inside works only because the function returns void, and it leaves this function
    // alone: the calling test goes on.
    void write(std::string const& bytes)
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

private:
    std::filesystem::path m_path;
};

// Builds the count as four little-endian bytes. The cast to unsigned gives negative counts defined
// bits to shift: -3 becomes 0xFFFFFFFD and is written as FD FF FF FF.
std::string count_bytes(int32_t count)
{
    auto n = static_cast<uint32_t>(count);
    return std::string { char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF) };
}

// Takes the record's bytes just as they lie in memory, so a file built from these has the layout
// of the DueRecord struct itself. The expected texts below count on 1152 bytes for each record.
std::string record_bytes(DueRecord const& due)
{
    return std::string(reinterpret_cast<char const*>(&due), sizeof due);
}

// A record without damage, from which the damaged ones are made. The weekday is set to match the
// sketch's date: 14 May 2005 was a Saturday, which SYSTEMTIME numbers 6.
DueRecord sound_due(std::string const& title = "Rent")
{
    DueSketch order;
    order.title = title;
    order.date.wDayOfWeek = 6;
    return make_due(order).due;
}

struct Shown {
    bool sound;
    std::string output;
    std::string error;
};

// Runs the whole command into a string, so that a test can look at the verdict, the report and the
// error text separately.
Shown show(BackupFile const& file, Export::ReportFormat format = Export::ReportFormat::Text)
{
    std::ostringstream out;
    Shown shown;
    shown.sound = Export::show_backup_file(file.path(), format, out, shown.error);
    shown.output = out.str();
    return shown;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". Callers pass "\ndue " with its line break to count only lines that start with
// the word, not a summary such as "3 dues shown".
size_t occurrences(std::string const& text, std::string const& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST(BackupShow, FilesWholeAndDamaged)
{
    std::string const one = record_bytes(sound_due());
    struct Case {
        char const* name;
        std::string bytes;
        bool whole;
        // Complete records expected in the report, which can be fewer than the count claims.
        size_t dues_shown;
        char const* problem; // part of the one problem expected, or null for none
    };
    // Each row breaks one property of the layout: four count bytes, then exactly that many
    // records. In the short row the count says 2 but 1152 + 100 bytes follow it, so one due is
    // shown and the 100 left over are reported. A negative count shows no dues even though a
    // record follows it.
    Case const cases[] = {
        { "empty", "", false, 0, "empty: it has no count" },
        { "too short for the count", "\x01\x00", false, 0, "too short for its 4-byte count" },
        { "count zero only", count_bytes(0), true, 0, nullptr },
        { "count only", count_bytes(1), false, 0, "ends early: its count says 1 record" },
        { "short last record", count_bytes(2) + one + one.substr(0, 100), false, 1,
            "and 100 of the 1152 bytes of the next" },
        { "negative count", count_bytes(-3) + one, false, 0, "negative (-3)" },
        { "trailing bytes", count_bytes(1) + one + "xyz", false, 1,
            "3 bytes follow the last of its 1 record" },
        { "whole", count_bytes(3) + one + one + one, true, 3, nullptr },
    };
    for (auto const& c : cases) {
        BackupFile file;
        file.write(c.bytes);
        // The layout is worked out from the size and the count alone, so it is tested here without
        // the file. Under four bytes there is no count to pass. The top byte is widened to
        // unsigned before the shift by 24, since FD would otherwise be shifted into the sign bit
        // of an int.
        auto layout = Export::backup_layout(c.bytes.size(),
            c.bytes.size() >= 4 ? std::optional<int32_t>(int32_t(uint8_t(c.bytes[0])
                | uint8_t(c.bytes[1]) << 8 | uint8_t(c.bytes[2]) << 16 | uint32_t(uint8_t(c.bytes[3])) << 24))
                                : std::nullopt);
        EXPECT_EQ(layout.whole, c.whole) << c.name;
        EXPECT_EQ(layout.records_to_read, c.dues_shown) << c.name;
        if (c.problem) {
            // This must be an ASSERT because the next check calls front(), which is undefined on
            // an empty vector.
            ASSERT_FALSE(layout.problems.empty()) << c.name;
            EXPECT_NE(layout.problems.front().find(c.problem), std::string::npos)
                << c.name << ": " << layout.problems.front();
        } else {
            // The message also calls front(), but gtest evaluates the streamed part only when the
            // check fails, and then the vector has an entry.
            EXPECT_TRUE(layout.problems.empty()) << c.name << ": " << layout.problems.front();
        }
        auto shown = show(file);
        // Damage is told through the false result and the report. The error text stays empty as
        // long as the file could be read, which sets these cases apart from the missing file
        // below.
        EXPECT_TRUE(shown.error.empty()) << c.name << ": " << shown.error;
        EXPECT_EQ(shown.sound, c.whole) << c.name;
        EXPECT_EQ(occurrences(shown.output, "\ndue "), c.dues_shown) << c.name << "\n" << shown.output;
        EXPECT_NE(
            shown.output.find(c.whole ? "state        whole" : "state        not whole"), std::string::npos)
            << c.name;
    }
}

TEST(BackupShow, AHugeCountIsNotBelievedAndNothingIsAllocatedForIt)
{
    BackupFile file;
    // The count claims 2147483647 records, about 2.5 terabytes at 1152 bytes each, while the file
    // holds one. That one must still be shown, next to both complaints about the count.
    file.write(count_bytes(0x7FFFFFFF) + record_bytes(sound_due()));
    auto shown = show(file);
    EXPECT_FALSE(shown.sound);
    EXPECT_EQ(occurrences(shown.output, "\ndue "), 1u);
    EXPECT_NE(shown.output.find("more than a device holds (65535 dues)"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("its count says 2147483647 records"), std::string::npos) << shown.output;
}

TEST(BackupShow, DamagedRecordsArePointedAt)
{
    struct Case {
        char const* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*damage)(DueRecord&);
        char const* finding;
    };
    // Each row spoils a single field, so that exactly one finding is expected. Filling a whole
    // text field removes its terminating zero. 2005 is not divisible by four, so it has no 29
    // February.
    Case const cases[] = {
        { "title without terminator",
            [](DueRecord& d) { std::fill(std::begin(d.title), std::end(d.title), u'A'); },
            "title has no terminator within its 100 characters" },
        { "notes without terminator",
            [](DueRecord& d) { std::fill(std::begin(d.notes), std::end(d.notes), u'n'); },
            "notes has no terminator within its 256 characters" },
        { "29 February of a common year", [](DueRecord& d) { d.dueDate = date_of(2005, 2, 29); },
            "the due date 2005-02-29T09:30:00 is not a valid date" },
        { "month 13", [](DueRecord& d) { d.dueDate = date_of(2005, 13, 1); },
            "the due date 2005-13-01T09:30:00 is not a valid date" },
        { "remind 2", [](DueRecord& d) { d.remind = 2; }, "remind is 2, not 0 or 1" },
        { "paid -1", [](DueRecord& d) { d.paid = -1; }, "paid is -1, not 0 or 1" },
        { "amount not a number", [](DueRecord& d) { d.amount = std::nan(""); },
            "the amount is not a finite number" },
    };
    for (auto const& c : cases) {
        DueRecord damaged = sound_due("second");
        c.damage(damaged);
        EXPECT_EQ(Export::record_damage(damaged).size(), 1u) << c.name;
        BackupFile file;
        // The damaged record stands between two sound ones, to show that reading goes on after it.
        file.write(count_bytes(3) + record_bytes(sound_due("first")) + record_bytes(damaged)
            + record_bytes(sound_due("third")));
        auto shown = show(file);
        EXPECT_FALSE(shown.sound) << c.name;
        // The second record starts after the 4-byte count and one record: 4 + 1152 = 1156.
        EXPECT_NE(shown.output.find("due 2 (offset 1156) DAMAGED"), std::string::npos) << c.name << "\n"
                                                                                       << shown.output;
        EXPECT_NE(shown.output.find("damaged:     " + std::string(c.finding)), std::string::npos)
            << c.name << "\n"
            << shown.output;
        // The search is case-sensitive: the capital word marks a record's heading, while the
        // findings and the summary use "damaged".
        EXPECT_EQ(occurrences(shown.output, "DAMAGED"), 1u) << c.name;
        EXPECT_NE(shown.output.find("3 dues shown, 1 damaged"), std::string::npos) << c.name;

        auto json = show(file, Export::ReportFormat::Json);
        // The quote is opened but not closed in the expected text, so the finding only has to
        // begin the first array entry.
        EXPECT_NE(json.output.find("\"damage\": [\"" + std::string(c.finding)), std::string::npos)
            << c.name << "\n"
            << json.output;
        EXPECT_NE(json.output.find("\"damagedRecords\": 1"), std::string::npos) << c.name;
    }
    // The counter-check: without it, a checker that complained about every record could pass the
    // loop above.
    EXPECT_TRUE(Export::record_damage(sound_due()).empty());
}

TEST(BackupShow, TextsAreShownSafelyAndWhole)
{
    DueRecord due = sound_due("Miete, Büro; \"Süd\"\n\x1b[2J");
    // The four-byte UTF-8 character takes two units in the record's 16-bit text, so this also
    // tests that the pair is joined again on output.
    set_field(due.notes, DUE_NOTES_LENGTH, "家賃 \xF0\x9F\x92\xA1");
    BackupFile file;
    file.write(count_bytes(1) + record_bytes(due));

    auto text = show(file);
    EXPECT_TRUE(text.sound);
    EXPECT_NE(text.output.find("title        Miete, Büro; \"Süd\"\\x0a\\x1b[2J\n"), std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("notes        家賃 \xF0\x9F\x92\xA1\n"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find('\x1b'), std::string::npos) << "no terminal escape reaches the terminal";

    auto json = show(file, Export::ReportFormat::Json);
    EXPECT_NE(json.output.find("\"title\": \"Miete, Büro; \\\"Süd\\\"\\u000a\\u001b[2J\""), std::string::npos)
        << json.output;
    EXPECT_NE(json.output.find("\"whole\": true"), std::string::npos);
    EXPECT_NE(json.output.find("\"dueDate\": \"2005-05-14T22:31:56\""), std::string::npos);
    EXPECT_NE(json.output.find("\"amount\": 750.00"), std::string::npos);
}

TEST(BackupShow, AMissingFileIsAnError)
{
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(
        Export::show_backup_file("/tmp/no-such-vantrel-backup.dat", Export::ReportFormat::Text, out, error));
    // Unlike a damaged file, a file that cannot be opened gives an error text and no report at
    // all, not even a partial one.
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.str().empty());
}

}
