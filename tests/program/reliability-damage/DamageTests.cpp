// A store file that is damaged (bytes flipped, cut short) or not a store at
// all (a text file, another program's SQLite database): opening it either
// fails with a reason or gives a store that answers every read without
// crashing, and the file is never written.
#include "FaultRun.h"
#include "WorkerProcess.h"

#include <TemporaryFolder.h>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {

void writeBytes(std::filesystem::path const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads everything the program would read at start: every due in every
// sort order, each loaded by identifier, and the record count.
int readEverything()
{
    int read = 0;
    DueStore store;
    for (CEPROPID order :
        { CEPROPID(PROP_OID), CEPROPID(PROP_SERIES_ID), CEPROPID(PROP_DUE_DATE), CEPROPID(0) }) {
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, order, true);
        if (database == INVALID_HANDLE_VALUE)
            continue;
        if (store.seekFirst(database)) {
            for (int guard = 0; guard < 100000; ++guard) {
                WORD count = 0;
                LPBYTE buffer = nullptr;
                DWORD size = 0;
                CEOID oid = store.readRecord(database, &count, &buffer, &size);
                if (oid == 0) {
                    LocalFree(buffer);
                    break;
                }
                DueRecord due;
                resetDue(due);
                fillDueFromProps(due, reinterpret_cast<CEPROPVAL const*>(buffer), count);
                LocalFree(buffer);
                loadDue(oid);
                ++read;
            }
        }
        store.closeDatabase(database);
    }
    store.countRecords(DUE_DATABASE_NAME);
    return read;
}

class DamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
        m_file = ObjectStore::store_file_in(m_folder);
        // Made by a process of its own, which closes the store and so leaves
        // it whole in one file.
        WorkerRun fill = runWorker(
            { RELIABILITY_WORKER, "fill", m_folder.string(), "30", "1" }, std::chrono::microseconds(-1));
        ASSERT_EQ(fill.exit_code, 0);
        ASSERT_FALSE(std::filesystem::exists(m_file.string() + "-wal"));
        m_good = readBytes(m_file);
        ASSERT_GT(m_good.size(), 8192u);
    }
    void TearDown() override
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
    }

    // Puts `damaged` in place of the store, opens it as the device does and
    // reads what the program would read. The file must be left as it was.
    // True when the store opened.
    bool openDamaged(Bytes const& damaged, std::string const& label)
    {
        std::filesystem::remove(m_file.string() + "-wal");
        std::filesystem::remove(m_file.string() + "-shm");
        writeBytes(m_file, damaged);
        std::string reason;
        bool opened = ObjectStore::open(m_file, &reason);
        if (opened) {
            readEverything();
        } else {
            EXPECT_FALSE(reason.empty()) << label;
            // The database calls fail cleanly, and do not create a store
            // over the damaged one.
            EXPECT_EQ(readEverything(), 0) << label;
        }
        ObjectStore::close();
        EXPECT_TRUE(readBytes(m_file) == damaged) << label << ": the damaged file was written";
        return opened;
    }

    TemporaryFolder m_temporary { "damage" };
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    Bytes m_good;
};

}

TEST_F(DamageTest, FlippedBytesNeverCrashAndAreNeverWritten)
{
    std::mt19937 random(4242);
    int refused = 0, opened = 0;
    for (int round = 0; round < 150; ++round) {
        Bytes damaged = m_good;
        int flips = 1 + static_cast<int>(random() % 16);
        for (int i = 0; i < flips; ++i) {
            // Half the flips in the first page (header and schema), where a
            // bit decides what the rest of the file means.
            size_t at = random() % 2 ? random() % 4096 : random() % damaged.size();
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
        }
        if (openDamaged(damaged, "round " + std::to_string(round)))
            ++opened;
        else
            ++refused;
        if (HasFatalFailure())
            return;
    }
    std::printf(
        "[ figures  ] 150 damaged stores: %d refused, %d opened and read without a crash\n", refused, opened);
}

TEST_F(DamageTest, ACutShortStoreIsRefusedOrReadWithoutCrashing)
{
    for (size_t length : { size_t(4095), size_t(4096), size_t(4097), m_good.size() / 2, m_good.size() - 4096,
             m_good.size() - 1 })
        openDamaged(m_good.substr(0, length), "cut to " + std::to_string(length));
}

// SQLite reads a file cut to a few bytes as an empty database; the store
// must refuse it rather than write a fresh one over the user's file.
TEST_F(DamageTest, AStoreCutBelowItsHeaderIsRefusedAndKept)
{
    for (size_t length : { size_t(1), size_t(50), size_t(99), size_t(511) })
        EXPECT_FALSE(openDamaged(m_good.substr(0, length), "cut to " + std::to_string(length)));
}

TEST_F(DamageTest, ATextFileIsRefusedAndKept)
{
    Bytes text = "These are my bills, please keep them.\n";
    while (text.size() < 10000)
        text += text;
    EXPECT_FALSE(openDamaged(text, "text file"));
}

TEST_F(DamageTest, AnotherProgramsDatabaseIsRefusedAndKept)
{
    auto foreign = m_folder / "foreign.db";
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &connection), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection,
                  "CREATE TABLE records(oid INTEGER PRIMARY KEY, db INTEGER, props BLOB);"
                  "INSERT INTO records VALUES(1, 2, x'00112233');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(connection);
    EXPECT_FALSE(openDamaged(readBytes(foreign), "foreign database"));
}
