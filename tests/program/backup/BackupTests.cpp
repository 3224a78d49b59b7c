// The backup file byte for byte, backup followed by restore, damaged backup
// files, and failed backups that must leave the previous file as it was.
#include "ProgramFixture.h"

#include "Backup.h"
#include "BackupMessages.h"
#include "BackupPath.h"
#include "BinaryArchive.h"
#include "SeriesOperations.h"
#include <kernel/FaultInjection.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using Bytes = std::vector<unsigned char>;

// A missing file gives an empty result, so comparing with the expected bytes also catches a file
// that has vanished.
static Bytes readHostFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static void writeHostFile(std::filesystem::path const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads little-endian and does not check the range: offset + 3 must lie inside the bytes. The
// bytes 3, 0, 0, 0 give 3.
static uint32_t u32At(Bytes const& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16
        | uint32_t(bytes[offset + 3]) << 24;
}
static uint16_t u16At(Bytes const& bytes, size_t offset)
{
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
static double doubleAt(Bytes const& bytes, size_t offset)
{
    // The low half comes first, as in the file. memcpy then moves the bit pattern into the double
    // without breaking the aliasing rules.
    uint64_t bits = uint64_t(u32At(bytes, offset)) | uint64_t(u32At(bytes, offset + 4)) << 32;
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
// A UTF-16LE text of a field of `units` code units, up to its terminator.
static std::u16string textAt(Bytes const& bytes, size_t offset, size_t units)
{
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
        char16_t c = u16At(bytes, offset + 2 * i);
        if (c == 0)
            return text;
        text += c;
    }
    // A field filled to its last unit is a failure here, though the text read so far is still
    // returned so that the caller's comparison shows it.
    ADD_FAILURE() << "text at " << offset << " has no terminator in its field";
    return text;
}

// Lowest byte first, whatever the host's order: 0x7FFFFFFF becomes FF FF FF 7F.
static void putU32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
// A shorter length makes a cut record. It must not exceed sizeof(DueRecord), since the bytes are
// taken straight from the structure.
static void putRecord(Bytes& bytes, DueRecord const& record, size_t length = sizeof(DueRecord))
{
    auto const* raw = reinterpret_cast<unsigned char const*>(&record);
    bytes.insert(bytes.end(), raw, raw + length);
}

// Compares what a restore must preserve. The oid is left out because a restored due gets a new
// one. A NaN amount equals nothing, itself included, so such a due cannot match.
static bool sameDue(DueRecord const& a, DueRecord const& b)
{
    return std::u16string(a.title) == b.title && sameWallClock(a.dueDate, b.dueDate) && a.remind == b.remind
        && a.amount == b.amount && std::u16string(a.payTo) == b.payTo
        && std::u16string(a.accountNo) == b.accountNo && a.paid == b.paid
        && std::u16string(a.notes) == b.notes && a.seriesId == b.seriesId;
}

// Gives each test the same file from two sides: backupFile and tempFile are host paths for
// preparing and inspecting it, while devicePath yields the path the program's own functions take.
class BackupTest : public ProgramFixture {
protected:
    std::filesystem::path backupFile() const { return documents() / "Vantrel.dat"; }
    std::filesystem::path tempFile() const { return documents() / "Vantrel.dat.tmp"; }

    void TearDown() override
    {
        // Cleared before the base class tears down, so that an armed fault cannot hit its work or
        // the next test.
        Kernel::clear_file_faults();
        Kernel::clear_allocation_faults();
        ProgramFixture::TearDown();
    }

    static std::u16string devicePath(LPCWSTR name)
    {
        WCHAR path[MAX_PATH];
        EXPECT_TRUE(backupFilePath(name, path));
        return path;
    }
    BackupReport backup()
    {
        // Both temporary strings live until the end of the full expression, so the pointers stay
        // valid for the whole call.
        return writeBackup(devicePath(BACKUP_FILE_NAME).c_str(), devicePath(BACKUP_TEMP_FILE_NAME).c_str());
    }
    RestoreReport restore()
    {
        RestoreReport report;
        restoreFromFile(devicePath(BACKUP_FILE_NAME).c_str(), &report);
        return report;
    }
};

TEST(BinaryArchiveTest, MovesRawBytesAndNeverClosesItsStream)
{
    FILE* stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        BinaryArchive archive(stream);
        DWORD three = 3;
        // The result counts items, not bytes: one 4-byte value gives 1, and so does the 6-byte
        // block below.
        EXPECT_EQ(archive.write4(&three), 1u);
        unsigned char block[6] = { 1, 2, 3, 4, 5, 6 };
        EXPECT_EQ(archive.writeBlock(block, sizeof(block)), 1u);
        archive.detach();
        EXPECT_EQ(archive.write4(&three), 0u); // detached: touches nothing
    }
    // Still open after detach and destruction.
    EXPECT_EQ(ftell(stream), 10);
    // C requires a repositioning call between writing and reading on the same stream.
    rewind(stream);
    unsigned char bytes[10];
    ASSERT_EQ(fread(bytes, 1, 10, stream), 10u);
    const unsigned char expected[10] = { 3, 0, 0, 0, 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(memcmp(bytes, expected, 10), 0);

    // Short reads give 0: 100 bytes left for a 1152-byte block, then nothing
    // for a 4-byte value.
    rewind(stream);
    // A hundred bytes cover the ten written before, so the stream now holds exactly 100.
    Bytes hundred(100, 0xAB);
    ASSERT_EQ(fwrite(hundred.data(), 1, hundred.size(), stream), 100u);
    rewind(stream);
    {
        BinaryArchive archive(stream);
        DueRecord image;
        // The block is one item, so 100 of 1152 bytes count as none. The attempt still uses up
        // those bytes, which is why the 4-byte read after it finds the end of the file.
        EXPECT_EQ(archive.readBlock(&image, sizeof(image)), 0u);
        DWORD value = 0;
        EXPECT_EQ(archive.read4(&value), 0u);
        archive.detach();
    }
    // Closing succeeds only because neither archive closed the stream.
    EXPECT_EQ(fclose(stream), 0);
}

TEST_F(BackupTest, ThreeDuesGive3460BytesWithEveryFieldAtItsOffset)
{
    // The samples cover the edges: characters outside ASCII, empty texts, a leap day, a negative
    // amount, and notes of 255 characters that leave room for just the terminator in their 256
    // units.
    std::vector<DueRecord> dues = {
        makeDue(
            u"Rent", makeTime(2005, 6, 10, 8, 30, 0), 1, 0, 750.25, 0, u"Landlord", u"12-34", u"June rent"),
        makeDue(u"Phone \u00e9\u20ac", makeTime(2005, 6, 14, 22, 31, 56), 0, 1, 39.99, 4, u"Telco", u"", u""),
        makeDue(u"Gas", makeTime(2004, 2, 29, 0, 0, 0), 1, 1, -2.5, 4, u"", u"A-1",
            std::u16string(255, u'n').c_str()),
    };
    // Keyed by the identifier the database assigned, since the records in the file are found again
    // by it.
    std::map<CEOID, DueRecord> byOid;
    for (auto const& due : dues) {
        CEOID oid = addDue(due);
        ASSERT_NE(oid, 0u);
        byOid[oid] = due;
    }

    backupDues();

    Bytes file = readHostFile(backupFile());
    // 4 + 3 * 1152 = 3460.
    ASSERT_EQ(file.size(), 3460u);
    EXPECT_EQ(file[0], 3);
    EXPECT_EQ(file[1], 0);
    EXPECT_EQ(file[2], 0);
    EXPECT_EQ(file[3], 0);
    EXPECT_FALSE(std::filesystem::exists(tempFile()));

    // PROP_OID order is descending.
    std::vector<CEOID> order;
    // The map runs upwards and each key goes to the front, so identifiers 5, 6, 7 would end as 7,
    // 6, 5.
    for (auto const& [oid, due] : byOid)
        order.insert(order.begin(), oid);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The records start at 4, 1156 and 2308. The offsets below follow from the field sizes: 4
        // for the oid plus 200 for 100 UTF-16 units puts the date at 204, and its 16 bytes put
        // remind at 220.
        size_t at = 4 + 1152 * i;
        DueRecord const& due = byOid[order[i]];
        EXPECT_EQ(u32At(file, at + 0), order[i]);
        EXPECT_EQ(textAt(file, at + 4, 100), due.title);
        EXPECT_EQ(u16At(file, at + 204), due.dueDate.wYear);
        EXPECT_EQ(u16At(file, at + 206), due.dueDate.wMonth);
        // The weekday is worked out by a round trip: the conversion to FILETIME ignores wDayOfWeek
        // and the one back fills it in. The file must hold the true weekday whatever makeDue was
        // given.
        SYSTEMTIME check = due.dueDate;
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&check, &ft));
        FileTimeToSystemTime(&ft, &check);
        EXPECT_EQ(u16At(file, at + 208), check.wDayOfWeek);
        EXPECT_EQ(u16At(file, at + 210), due.dueDate.wDay);
        EXPECT_EQ(u16At(file, at + 212), due.dueDate.wHour);
        EXPECT_EQ(u16At(file, at + 214), due.dueDate.wMinute);
        EXPECT_EQ(u16At(file, at + 216), due.dueDate.wSecond);
        EXPECT_EQ(u16At(file, at + 218), due.dueDate.wMilliseconds);
        EXPECT_EQ(static_cast<LONG>(u32At(file, at + 220)), due.remind);
        EXPECT_EQ(doubleAt(file, at + 224), due.amount);
        EXPECT_EQ(textAt(file, at + 232, 100), due.payTo);
        EXPECT_EQ(textAt(file, at + 432, 100), due.accountNo);
        EXPECT_EQ(static_cast<LONG>(u32At(file, at + 632)), due.paid);
        EXPECT_EQ(textAt(file, at + 636, 256), due.notes);
        // The last field: the notes take 512 bytes from 636, and 1148 + 4 closes the record at
        // 1152.
        EXPECT_EQ(u32At(file, at + 1148), due.seriesId);
    }
}

TEST_F(BackupTest, WithoutDuesNoFileIsWrittenAndAnOldOneStaysAsItWas)
{
    EXPECT_EQ(backup().result, BACKUP_NO_DUES);
    EXPECT_FALSE(std::filesystem::exists(backupFile()));

    // Claims one due but holds three stray bytes, so any rewriting would show.
    Bytes old = { 1, 0, 0, 0, 'o', 'l', 'd' };
    writeHostFile(backupFile(), old);
    backupDues();
    EXPECT_EQ(readHostFile(backupFile()), old);
    EXPECT_FALSE(std::filesystem::exists(tempFile()));
}

TEST_F(BackupTest, BackupThenRestoreDoublesEveryDueWithNewIdentifiers)
{
    // Three single dues and three of series 1, mixing remind and paid so that both reasons for
    // having no reminder occur.
    std::vector<DueRecord> dues = {
        makeDue(u"Single remind unpaid", makeTime(2005, 6, 10, 8, 30), 1, 0, 10.0, 0, u"a", u"b", u"c"),
        makeDue(u"Single remind paid", makeTime(2005, 6, 11, 8, 30), 1, 1, 11.0),
        makeDue(u"Single no remind", makeTime(2005, 6, 12, 8, 30), 0, 0, 12.0),
        makeDue(u"Series Jan", makeTime(2005, 1, 31, 7, 0), 1, 0, 50.0, 1, u"Bank"),
        makeDue(u"Series Feb", makeTime(2005, 2, 28, 7, 0), 1, 1, 50.0, 1, u"Bank"),
        makeDue(u"Series Mar", makeTime(2005, 3, 31, 7, 0), 0, 0, 50.0, 1, u"Bank"),
    };
    std::vector<CEOID> originals;
    for (auto const& due : dues)
        originals.push_back(addDue(due));
    ASSERT_EQ(backup().result, BACKUP_WRITTEN);

    RestoreReport report = restore();
    EXPECT_EQ(report.end, RESTORE_COMPLETE);
    EXPECT_EQ(report.count, 6);
    EXPECT_EQ(report.added, 6);
    WCHAR text[BACKUP_MESSAGE_CHARS];
    // A complete restore with nothing replaced has no message, and the function says so by
    // returning false.
    EXPECT_FALSE(restoreMessageText(&report, text, BACKUP_MESSAGE_CHARS));

    std::vector<DueRecord> stored = storedDues();
    ASSERT_EQ(stored.size(), 12u);
    size_t reminded = 0;
    for (auto const& due : dues) {
        SCOPED_TRACE(narrow(due.title));
        std::vector<DueRecord> copies;
        for (auto const& s : stored) {
            if (sameDue(s, due))
                copies.push_back(s);
        }
        // The original and its restored copy. One match would mean a lost or altered field, three
        // a due restored twice.
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_NE(copies[0].oid, copies[1].oid);
        // A reminder is expected only for a due that is unpaid and asks for one. Here these are
        // the first single due and "Series Jan", so with their copies the total is 4.
        bool wantsReminder = due.remind == 1 && due.paid == 0;
        for (auto const& copy : copies) {
            EXPECT_EQ(loadDue(copy.oid).oid, copy.oid);
            EXPECT_EQ(remindersOf(copy.oid).size(), wantsReminder ? 1u : 0u);
            reminded += wantsReminder ? 1 : 0;
        }
    }
    // Compares the total as well, so that a leftover reminder belonging to none of the dues is
    // noticed.
    EXPECT_EQ(programReminders().size(), reminded);
    EXPECT_EQ(reminded, 4u);

    // The restored members and the old ones form one series.
    deleteSeries(1);
    stored = storedDues();
    EXPECT_EQ(stored.size(), 6u);
    for (auto const& due : stored)
        EXPECT_EQ(due.seriesId, 0u);
}

TEST_F(BackupTest, RestoreWithoutAFileDoesNothingAndSaysNothing)
{
    addDue(makeDue(u"Kept", makeTime(2005, 6, 1, 8, 0)));
    RestoreReport report = restore();
    EXPECT_EQ(report.end, RESTORE_NO_FILE);
    EXPECT_EQ(report.added, 0);
    WCHAR text[BACKUP_MESSAGE_CHARS];
    EXPECT_FALSE(restoreMessageText(&report, text, BACKUP_MESSAGE_CHARS));
    // Also goes through the user-level command, which must leave the single stored due alone.
    restoreDues();
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(BackupTest, TheOidInTheFileHasNoInfluence)
{
    CEOID existing = addDue(makeDue(u"Existing", makeTime(2005, 6, 1, 8, 0), 1, 0, 1.0));
    DueRecord due = makeDue(u"From file", makeTime(2005, 7, 1, 8, 0), 0, 0, 2.0);
    // The two dues differ in title and in remind. If the restore used this oid, the stored title
    // would change or its reminder would go, and the count would stay at 1.
    due.oid = existing; // the identifier of a stored due
    Bytes file;
    putU32(file, 1);
    putRecord(file, due);
    writeHostFile(backupFile(), file);

    RestoreReport report = restore();
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(std::u16string(loadDue(existing).title), u"Existing");
    EXPECT_EQ(remindersOf(existing).size(), 1u);
    EXPECT_EQ(storedCount(), 2);
}

// Damaged backup files: what is added, what the user is told, and that the
// dues already stored stay exactly as they were.
TEST_F(BackupTest, DamagedFilesAddOnlyWholeRecordsAndSaySo)
{
    // The base for every damaged record. Each variant changes only what it tests, so another cause
    // cannot explain the outcome.
    DueRecord good = makeDue(u"Good", makeTime(2005, 5, 5, 5, 5), 1, 0, 5.0, 2, u"Pay", u"Acc", u"Notes");
    DueRecord unterminated = good;
    for (auto& c : unterminated.title)
        c = u'T';
    for (auto& c : unterminated.payTo)
        c = u'P';
    for (auto& c : unterminated.accountNo)
        c = u'A';
    for (auto& c : unterminated.notes)
        c = u'N';
    // A surrogate pair cut by the field's end.
    unterminated.notes[DUE_NOTES_LENGTH - 2] = 0xD83D;
    // The pair fills the last two units of the notes. The last unit must become the terminator,
    // which would leave the first half alone, so that half has to go too.
    unterminated.notes[DUE_NOTES_LENGTH - 1] = 0xDCB0;
    DueRecord month13 = good;
    month13.dueDate = makeTime(2005, 13, 1, 8, 0);
    DueRecord february30 = good;
    february30.dueDate = makeTime(2005, 2, 30, 8, 0);
    lstrcpyW(february30.title, u"Thirtieth");
    DueRecord notANumber = good;
    notANumber.amount = std::numeric_limits<double>::quiet_NaN();
    DueRecord infinite = good;
    infinite.amount = std::numeric_limits<double>::infinity();
    DueRecord negativeInfinite = good;
    negativeInfinite.amount = -std::numeric_limits<double>::infinity();

    // One damaged file with its expected outcome. The end and the number added are separate
    // because a restore can stop early and still have added dues.
    struct Case {
        char const* name;
        Bytes file;
        RestoreEnd end;
        LONG added;
        char const* message; // nullptr: nothing is shown
    };
    // Builds a file whose claimed count need not match its records. No count at all gives an empty
    // file, and last is read only when partial is not 0. A partial of 600 cuts the record inside
    // accountNo, which spans bytes 432 to 631.
    auto file = [](std::optional<uint32_t> count, std::vector<DueRecord> records, size_t partial = 0,
                    DueRecord const* last = nullptr) {
        Bytes bytes;
        if (count)
            putU32(bytes, *count);
        for (auto const& record : records)
            putRecord(bytes, record);
        if (partial)
            putRecord(bytes, *last, partial);
        return bytes;
    };
    // The count is judged as a signed 32-bit number: 0xFFFFFFFF is -1 and 0x80000000 the lowest
    // value, both refused before a record is read. 0x7FFFFFFF is valid, so reading goes on until
    // the records run out. Records beyond the count are ignored without a message.
    const Case cases[] = {
        { "empty file", file(std::nullopt, {}), RESTORE_NO_COUNT, 0,
            "The backup file is damaged: it is too short to hold any due. Nothing was restored." },
        { "half a count", Bytes { 2, 0 }, RESTORE_NO_COUNT, 0,
            "The backup file is damaged: it is too short to hold any due. Nothing was restored." },
        { "count only", file(3, {}), RESTORE_ENDED_EARLY, 0,
            "The backup file ended early: restored 0 of 3 dues." },
        { "count larger than the records", file(5, { good, good }), RESTORE_ENDED_EARLY, 2,
            "The backup file ended early: restored 2 of 5 dues." },
        { "partial last record", file(3, { good, good }, 600, &good), RESTORE_ENDED_EARLY, 2,
            "The backup file ended early: restored 2 of 3 dues." },
        { "unterminated texts", file(1, { unterminated }), RESTORE_COMPLETE, 1, nullptr },
        { "negative count", file(0xFFFFFFFFu, { good }), RESTORE_BAD_COUNT, 0,
            "The backup file is damaged: its number of dues is not valid. Nothing was restored." },
        { "most negative count", file(0x80000000u, { good }), RESTORE_BAD_COUNT, 0,
            "The backup file is damaged: its number of dues is not valid. Nothing was restored." },
        { "count 2^31-1 with three records", file(0x7FFFFFFFu, { good, good, good }), RESTORE_ENDED_EARLY, 3,
            "The backup file ended early: restored 3 of 2147483647 dues." },
        { "count 0 with a record after it", file(0, { good }), RESTORE_COMPLETE, 0, nullptr },
        { "more records than the count", file(1, { good, good }), RESTORE_COMPLETE, 1, nullptr },
        { "impossible dates", file(2, { month13, february30 }), RESTORE_COMPLETE, 2,
            "2 restored dues had an impossible date and were given the current date." },
        { "amounts that are not numbers", file(3, { notANumber, infinite, negativeInfinite }),
            RESTORE_COMPLETE, 3,
            "3 restored dues had an amount that is not a number; they were stored as 0." },
        { "an impossible date and amount", file(2, { month13, notANumber }), RESTORE_COMPLETE, 2,
            "1 restored due had an impossible date and was given the current date. 1 restored due had an "
            "amount that "
            "is not a number; it was stored as 0." },
        { "impossible date in a cut file", file(2, { month13 }), RESTORE_ENDED_EARLY, 1,
            "The backup file ended early: restored 1 of 2 dues. 1 restored due had an impossible date and "
            "was given the current date." },
    };

    // Stored once before all cases and checked after each. It asks for a reminder, so a restore
    // that disturbs reminders is caught as well.
    CEOID before = addDue(makeDue(u"Before", makeTime(2005, 4, 4, 4, 4), 1, 0, 4.0, 2, u"x", u"y", u"z"));
    DueRecord beforeDue = loadDue(before);
    auto beforeReminder = remindersOf(before);
    ASSERT_EQ(beforeReminder.size(), 1u);

    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        writeHostFile(backupFile(), c.file);
        // Taken afresh for each case, because the dues restored by earlier cases stay in the
        // database.
        WORD countBefore = storedCount();

        RestoreReport report = restore();
        EXPECT_EQ(report.end, c.end);
        EXPECT_EQ(report.added, c.added);
        EXPECT_EQ(storedCount(), countBefore + c.added);

        WCHAR text[BACKUP_MESSAGE_CHARS];
        BOOL told = restoreMessageText(&report, text, BACKUP_MESSAGE_CHARS);
        if (c.message) {
            EXPECT_TRUE(told);
            EXPECT_EQ(narrow(text), c.message);
        } else {
            // The text is printed only if a message appeared against expectation.
            EXPECT_FALSE(told) << narrow(text);
        }

        // Nothing already stored changed.
        DueRecord now = loadDue(before);
        EXPECT_EQ(now.oid, beforeDue.oid);
        EXPECT_TRUE(sameDue(now, beforeDue));
        // Checked separately, so that the weekday is covered whatever sameDue makes of it.
        EXPECT_EQ(now.dueDate.wDayOfWeek, beforeDue.dueDate.wDayOfWeek);
        auto reminder = remindersOf(before);
        ASSERT_EQ(reminder.size(), 1u);
        EXPECT_EQ(reminder[0].text, beforeReminder[0].text);

        // Every due stored is whole: texts end inside their fields, and
        // every amount is a number.
        for (auto const& due : storedDues()) {
            // A length below the field's size means that the terminator lies inside the field.
            EXPECT_LT(lstrlenW(due.title), DUE_TITLE_LENGTH);
            EXPECT_LT(lstrlenW(due.notes), DUE_NOTES_LENGTH);
            EXPECT_TRUE(std::isfinite(due.amount));
        }
    }
}

TEST_F(BackupTest, AHugeCountOverASparseFileStopsAtTheDatabasesLimit)
{
    // A count of 2^31-1 over 70,000 records' worth of holes: only what the
    // file holds is read, and the store stops at 65,535 dues as the phone's
    // does, with the count told.
    Bytes head;
    putU32(head, 0x7FFFFFFFu);
    writeHostFile(backupFile(), head);
    // truncate lengthens the file here, to 4 + 70,000 * 1152 = 80,640,004 bytes. The added part
    // reads as zeros, so there are more whole records than the database takes and the store gives
    // out before the file does.
    ASSERT_EQ(truncate(backupFile().c_str(), off_t(4 + 70000 * sizeof(DueRecord))), 0);

    RestoreReport report = restore();
    EXPECT_EQ(report.end, RESTORE_STORE_FAILED);
    EXPECT_EQ(report.count, 0x7FFFFFFF);
    EXPECT_EQ(report.added, 65535);
    // 65,535 is also the largest value a WORD can hold, so the count itself does not wrap.
    EXPECT_EQ(storedCount(), 65535);
    WCHAR text[BACKUP_MESSAGE_CHARS];
    // Only the first 67 characters are compared, which end with the word "dues"; what the message
    // says after them is left open.
    ASSERT_TRUE(restoreMessageText(&report, text, BACKUP_MESSAGE_CHARS));
    EXPECT_EQ(
        narrow(text).substr(0, 67), "The dues could not all be stored: restored 65535 of 2147483647 dues");
}

TEST_F(BackupTest, UnterminatedTextsAreCutAtTheirFieldsEnd)
{
    DueRecord due = makeDue(u"", makeTime(2005, 5, 5, 5, 5));
    for (auto& c : due.title)
        c = u'T';
    for (auto& c : due.payTo)
        c = u'P';
    for (auto& c : due.accountNo)
        c = u'A';
    for (auto& c : due.notes)
        c = u'N';
    // With 256 units this is index 254, the last one kept once the terminator takes 255. Being
    // half a pair it is dropped as well, leaving 254.
    due.notes[DUE_NOTES_LENGTH - 2] = 0xD83D; // the first half of a pair the cut would split
    Bytes bytes;
    putU32(bytes, 1);
    putRecord(bytes, due);
    writeHostFile(backupFile(), bytes);

    ASSERT_EQ(restore().added, 1);
    std::vector<DueRecord> stored = storedDues();
    ASSERT_EQ(stored.size(), 1u);
    // A field of 100 units keeps 99 characters and the terminator.
    EXPECT_EQ(std::u16string(stored[0].title), std::u16string(99, u'T'));
    EXPECT_EQ(std::u16string(stored[0].payTo), std::u16string(99, u'P'));
    EXPECT_EQ(std::u16string(stored[0].accountNo), std::u16string(99, u'A'));
    EXPECT_EQ(std::u16string(stored[0].notes), std::u16string(254, u'N'));

    // What the database itself holds, not only what a reader makes of it.
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    ASSERT_TRUE(store.seekToOid(database, stored[0].oid));
    WORD count = 0;
    // readRecord hands back a buffer that this test must release with LocalFree.
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    ASSERT_NE(store.readRecord(database, &count, &buffer, &size), 0u);
    // The buffer begins with an array of count property values, so the lengths have to be taken
    // before it is freed.
    auto const* values = reinterpret_cast<CEPROPVAL const*>(buffer);
    std::map<CEPROPID, int> lengths;
    for (WORD i = 0; i < count; ++i) {
        if (TypeFromPropID(values[i].propid) == CEVT_LPWSTR)
            lengths[values[i].propid] = lstrlenW(values[i].val.lpwstr);
    }
    LocalFree(buffer);
    store.closeDatabase(database);
    // Looking up a property that was not stored yields 0, so a missing text fails here too.
    EXPECT_EQ(lengths[PROP_TITLE], 99);
    EXPECT_EQ(lengths[PROP_PAY_TO], 99);
    EXPECT_EQ(lengths[PROP_ACCOUNT_NO], 99);
    EXPECT_EQ(lengths[PROP_NOTES], 254);
}

TEST_F(BackupTest, AnImpossibleDateBecomesTheResetDateAndTheRestIsKept)
{
    // February 2005 has 28 days. The other fields are filled with distinct values to show that
    // only the date is replaced.
    DueRecord due
        = makeDue(u"Thirtieth", makeTime(2005, 2, 30, 8, 0), 1, 0, 30.0, 6, u"Payee", u"Acc", u"Notes");
    Bytes bytes;
    putU32(bytes, 1);
    putRecord(bytes, due);
    writeHostFile(backupFile(), bytes);

    RestoreReport report = restore();
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(report.redated, 1);
    std::vector<DueRecord> stored = storedDues();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(sameWallClock(stored[0].dueDate, utcNow()));
    // Takes over the stored date, already checked above, so that sameDue compares all the
    // remaining fields with the original.
    DueRecord expected = due;
    expected.dueDate = stored[0].dueDate;
    EXPECT_TRUE(sameDue(stored[0], expected));
    // The replaced date does not cost the due its reminder: it still asks for one and is unpaid.
    EXPECT_EQ(remindersOf(stored[0].oid).size(), 1u);
}

// A backup that cannot be finished leaves the previous file byte for byte.
TEST_F(BackupTest, AFailedBackupKeepsThePreviousFile)
{
    for (int i = 0; i < 4; ++i)
        addDue(makeDue(u"First", makeTime(2005, 6, 1 + i, 8, 0), 0, 0, 1.0 + i));
    ASSERT_EQ(backup().result, BACKUP_WRITTEN);
    Bytes previous = readHostFile(backupFile());
    ASSERT_EQ(previous.size(), 4u + 4 * 1152);
    // Twenty more dues make a finished backup 24 records long, so its size alone sets it apart
    // from the previous one with four.
    for (int i = 0; i < 20; ++i)
        addDue(makeDue(u"Second", makeTime(2005, 7, 1 + i, 8, 0), 0, 0, 100.0 + i));

    // The faults are plain function pointers, which works because the lambdas capture nothing.
    struct Case {
        char const* name;
        void (*fault)();
        BackupResult result;
    };
    const Case cases[] = {
        { "first write fails", [] { Kernel::fail_file_write_after(1); }, BACKUP_WRITE_FAILED },
        { "a later write fails (storage full)", [] { Kernel::fail_file_write_after(3); },
            BACKUP_WRITE_FAILED },
        { "the replacing move fails", [] { Kernel::fail_rename_after(1); }, BACKUP_WRITE_FAILED },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed immediately before the backup and cleared right after it, so that no other file
        // operation of the test uses up the count or fails.
        c.fault();
        BackupReport report = backup();
        Kernel::clear_file_faults();
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(readHostFile(backupFile()), previous);
        // After a failure the half-made temporary file must be gone too, also when it was complete
        // and only the move failed.
        EXPECT_FALSE(std::filesystem::exists(tempFile()));
        WCHAR text[BACKUP_MESSAGE_CHARS];
        EXPECT_TRUE(backupMessageText(&report, text, BACKUP_MESSAGE_CHARS));
    }

    // Once the storage works again the next backup replaces the old one.
    BackupReport report = backup();
    EXPECT_EQ(report.result, BACKUP_WRITTEN);
    EXPECT_EQ(report.written, 24u);
    // 4 + 24 * 1152 = 27,652 bytes: the failed attempts left nothing behind that blocks a later
    // backup.
    EXPECT_EQ(readHostFile(backupFile()).size(), 4u + 24 * 1152);
}

TEST_F(BackupTest, ABackupThatCannotCreateItsFileKeepsThePreviousOne)
{
    addDue(makeDue(u"Due", makeTime(2005, 6, 1, 8, 0)));
    Bytes old = { 1, 2, 3 };
    writeHostFile(backupFile(), old);
    // A folder in the temporary file's place: the file cannot be opened.
    std::filesystem::create_directory(tempFile());
    BackupReport report = backup();
    EXPECT_EQ(report.result, BACKUP_CANNOT_CREATE);
    EXPECT_EQ(readHostFile(backupFile()), old);
}

// A read that fails ends the walk before the count taken at the start: such
// a backup lacks dues, so it fails and the previous file stays; a backup that
// is written holds every due, and its count is the number of its records.
TEST_F(BackupTest, AWalkThatEndsEarlyKeepsThePreviousBackup)
{
    for (int i = 0; i < 6; ++i)
        addDue(makeDue(u"Due", makeTime(2005, 6, 1 + i, 8, 0), 0, 0, 1.0 + i));
    Bytes previous = { 9, 9, 9 };
    bool sawFailedRead = false;
    // Each round makes a different allocation fail, moving the fault through the whole backup.
    // Which step it hits is not fixed, so either outcome is accepted as long as the file agrees
    // with the report.
    for (uint32_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // Written again each round, because a round that succeeds replaces it with a real backup.
        writeHostFile(backupFile(), previous);
        Kernel::fail_allocation_after(n);
        BackupReport report = backup();
        Kernel::clear_allocation_faults();
        Bytes file = readHostFile(backupFile());
        if (report.result == BACKUP_WRITTEN) {
            // u32At does not check its range, so a shorter file has to end the test here.
            ASSERT_GE(file.size(), 4u);
            EXPECT_EQ(report.written, 6u);
            EXPECT_EQ(u32At(file, 0), 6u);
            EXPECT_EQ(file.size(), 4u + 1152u * 6u);
        } else {
            // Holds for every result other than success, not just for a failed read.
            EXPECT_EQ(file, previous);
            if (report.result == BACKUP_READ_FAILED)
                sawFailedRead = true;
        }
        EXPECT_FALSE(std::filesystem::exists(tempFile()));
    }
    // Without this the test could pass with no round ever reaching the case it is about.
    EXPECT_TRUE(sawFailedRead) << "no allocation fault cut the walk short";
}

TEST_F(BackupTest, AStrayTemporaryFileIsOverwrittenAndNeverRestored)
{
    addDue(makeDue(u"Due", makeTime(2005, 6, 1, 8, 0)));
    // A complete-looking backup left under the temporary name by a crash.
    Bytes stray;
    // The stray file is a valid backup of one due, so it would restore without complaint if it
    // were ever opened.
    putU32(stray, 1);
    putRecord(stray, makeDue(u"Stray", makeTime(2005, 1, 1, 8, 0)));
    writeHostFile(tempFile(), stray);
    RestoreReport nothing = restore();
    EXPECT_EQ(nothing.end, RESTORE_NO_FILE);
    EXPECT_EQ(storedCount(), 1);

    ASSERT_EQ(backup().result, BACKUP_WRITTEN);
    EXPECT_FALSE(std::filesystem::exists(tempFile()));
    Bytes file = readHostFile(backupFile());
    ASSERT_EQ(file.size(), 4u + 1152);
    // Offset 8 skips the 4-byte count and the 4-byte oid and reaches the title, which must be the
    // stored due's and not "Stray".
    EXPECT_EQ(textAt(file, 8, 100), u"Due");
}

TEST_F(BackupTest, AStrayTemporaryLinkedElsewhereIsReplacedNotWrittenThrough)
{
    // Someone linked the temporary name to a file outside the folder: the
    // backup removes the link and writes a fresh private file of its own.
    addDue(makeDue(u"Due", makeTime(2005, 6, 1, 8, 0)));
    auto outside = documents().parent_path() / "outside.bin"; // beside "My Documents"
    writeHostFile(outside, Bytes { 1, 2, 3 });
    // A hard link gives one file two names. Opening the temporary name and truncating it would
    // therefore empty outside.bin as well.
    ASSERT_EQ(link(outside.c_str(), tempFile().c_str()), 0);

    ASSERT_EQ(backup().result, BACKUP_WRITTEN);
    EXPECT_EQ(readHostFile(outside), (Bytes { 1, 2, 3 }));
    struct stat info { };
    ASSERT_EQ(stat(backupFile().c_str(), &info), 0);
    // Mode 0600 lets only the owner read and write. A link count of 1 shows that the backup shares
    // its data with no other name.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_nlink, 1u);
    // Lies beside the documents folder rather than in it, so the test removes it itself.
    std::filesystem::remove(outside);
}

TEST_F(BackupTest, AFolderWhereTheBackupGoesIsNamedInTheMessage)
{
    addDue(makeDue(u"Due", makeTime(2005, 6, 1, 8, 0)));
    // An empty folder under the backup's own name. The backup must report it and leave it standing
    // instead of replacing it.
    std::filesystem::create_directory(backupFile());
    BackupReport report = backup();
    EXPECT_EQ(report.result, BACKUP_TARGET_IS_FOLDER);
    WCHAR text[BACKUP_MESSAGE_CHARS];
    ASSERT_TRUE(backupMessageText(&report, text, BACKUP_MESSAGE_CHARS));
    EXPECT_NE(std::u16string(text).find(u"A folder named Vantrel.dat"), std::u16string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(backupFile()));
    // The refusal leaves no temporary file either.
    EXPECT_FALSE(std::filesystem::exists(tempFile()));
}

TEST(BackupMessageTest, EveryFailureIsToldAndSuccessIsNot)
{
    // A null message means that nothing may be shown for that result.
    struct Case {
        BackupResult result;
        char const* message;
    };
    const Case cases[] = {
        { BACKUP_WRITTEN, nullptr },
        { BACKUP_NO_DUES, nullptr },
        { BACKUP_CANNOT_CREATE,
            "Backup failed. The backup file could not be created in My Documents. Any earlier backup is left "
            "as it was." },
        { BACKUP_READ_FAILED,
            "Backup failed. The dues could not be read from the database. Any earlier backup is left as it "
            "was." },
        { BACKUP_WRITE_FAILED,
            "Backup failed. The backup could not be written completely; the storage may be full. Any earlier "
            "backup is left as it was." },
    };
    for (auto const& c : cases) {
        BackupReport report = { c.result, 0 };
        WCHAR text[BACKUP_MESSAGE_CHARS];
        BOOL told = backupMessageText(&report, text, BACKUP_MESSAGE_CHARS);
        // BOOL is an integer and any value but 0 means true, so it is reduced to a bool before the
        // comparison.
        EXPECT_EQ(told != FALSE, c.message != nullptr) << c.result;
        // The text is read only when the function reported one; otherwise the buffer may never
        // have been filled.
        if (c.message && told) {
            EXPECT_EQ(narrow(text), c.message);
        }
    }
}
