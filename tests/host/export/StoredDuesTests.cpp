// Reading the dues from a live object store, the month filter at month and
// year edges, and reading a store file read-only from the host.
#include "ExportTestSupport.h"

#include <DueStore.h>
#include <ExportMonth.h>
#include <Schema.h>
#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ExportTest;

// Checks the reading of dues against a real object store in a temporary folder, written record by
// record and read back through the export functions. The store is shared by the whole process, so
// the fixture points the kernel at its own folder and closes the store both before and after each
// test. Tests that need records call ensureDatabase first and then store(), which returns the new
// record's identifier. The month filter then works on a reading already in memory, and the last
// test closes the store to read its file directly.
class StoredDuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        // Drops a store that an earlier test may have left open, so that this test does not go on
        // working in the old folder.
        ObjectStore::close();
    }
    // Runs before the members are destroyed, so the store is closed by the time the temporary
    // folder goes.
    void TearDown() override { ObjectStore::close(); }

    CEOID store(DueSketch const& order)
    {
        auto stored = make_due(order);
        CEPROPVAL values[DUE_PROP_COUNT];
        // EXPECT is used here because the ASSERT macros return without a value, which does not
        // compile in a function that returns an identifier.
        EXPECT_TRUE(buildDueProps(stored.due, values));
        DueStore dues;
        HANDLE database = dues.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        EXPECT_NE(database, INVALID_HANDLE_VALUE);
        CEOID oid = dues.writeNewRecord(database, DUE_PROP_COUNT, values);
        dues.closeDatabase(database);
        return oid;
    }

    TemporaryFolder m_temporary { "export" };
    std::filesystem::path m_folder;
};

// Keeps the order of the reading, so a comparison with a list of titles checks the order as well
// as the selection.
std::vector<std::string> titles(std::vector<Export::StoredDue> const& dues)
{
    std::vector<std::string> out;
    for (auto const& stored : dues)
        out.push_back(Export::field_utf8(stored.due.title));
    return out;
}

TEST_F(StoredDuesTest, AStoreWithoutTheDueDatabaseHasNoDues)
{
    // ensureDatabase is deliberately not called: a missing database counts as an empty one, not as
    // an error. The error text is dereferenced only when the expectation fails, and then there is
    // one.
    auto reading = Export::read_stored_dues();
    EXPECT_FALSE(reading.error) << *reading.error;
    EXPECT_TRUE(reading.dues.empty());
}

TEST_F(StoredDuesTest, DuesComeInDueDateOrderWithTheirFieldsAndIdentifiers)
{
    ensureDatabase();
    DueSketch late { .title = "late", .date = date_of(2006, 1, 1, 0, 0, 0) };
    DueSketch early {
        .title = "家賃, \"early\"", .date = date_of(2005, 12, 31, 23, 59, 59), .remind = 1, .series_id = 9
    };
    // The later due is written first, so the order expected below can't come from the order of
    // writing.
    CEOID late_oid = store(late);
    CEOID early_oid = store(early);
    // A marker value, set right before the call so that a change to the last error inside it would
    // show.
    SetLastError(1234);
    auto reading = Export::read_stored_dues();
    EXPECT_EQ(GetLastError(), 1234u) << "the program's last error is left alone";
    ASSERT_FALSE(reading.error) << *reading.error;
    ASSERT_EQ(titles(reading.dues), (std::vector<std::string> { "家賃, \"early\"", "late" }));
    EXPECT_EQ(reading.dues[0].record_oid, early_oid);
    EXPECT_EQ(reading.dues[1].record_oid, late_oid);
    EXPECT_EQ(reading.dues[0].due.remind, 1);
    EXPECT_EQ(reading.dues[0].due.seriesId, 9u);
    EXPECT_EQ(Export::iso_date_time(reading.dues[0].due.dueDate), "2005-12-31T23:59:59");
}

TEST_F(StoredDuesTest, MonthFilterKeepsExactlyTheMonthAtItsEdges)
{
    // The dues around December lie one second outside and inside its edges. The one from December
    // a year later catches a filter that compares the month without the year.
    ensureDatabase();
    store({ .title = "nov end", .date = date_of(2005, 11, 30, 23, 59, 59) });
    store({ .title = "dec start", .date = date_of(2005, 12, 1, 0, 0, 0) });
    store({ .title = "dec end", .date = date_of(2005, 12, 31, 23, 59, 59) });
    store({ .title = "jan start", .date = date_of(2006, 1, 1, 0, 0, 0) });
    store({ .title = "dec a year later", .date = date_of(2006, 12, 15) });
    auto reading = Export::read_stored_dues();
    ASSERT_FALSE(reading.error);
    struct Case {
        char const* month;
        std::vector<std::string> titles;
    };
    Case const cases[] = {
        { "2005-12", { "dec start", "dec end" } },
        { "2006-01", { "jan start" } },
        { "2005-11", { "nov end" } },
        { "2006-12", { "dec a year later" } },
        { "2007-01", {} },
    };
    for (auto const& c : cases) {
        auto month = Export::parse_month(c.month);
        ASSERT_TRUE(month) << c.month;
        EXPECT_EQ(titles(Export::dues_in_month(reading.dues, month)), c.titles) << c.month;
    }
    // No month means no filter, so all five dues come back.
    EXPECT_EQ(Export::dues_in_month(reading.dues, std::nullopt).size(), 5u);
}

TEST(ExportMonth, OnlyWellFormedMonthsAreTaken)
{
    // Besides months out of range, the list has strings that a lenient number parser would accept
    // in part: one with a day after the month, one with a leading space, one with a letter inside
    // the year. The year 1600 is refused and 1601 taken, which is where Windows file times begin.
    for (char const* bad : { "", "2005", "2005-13", "2005-00", "2005-1", "05-12", "2005/12", "1600-12",
             "2005-12-01", " 2005-12", "20a5-12" })
        EXPECT_FALSE(Export::parse_month(bad)) << bad;
    auto month = Export::parse_month("1601-01");
    ASSERT_TRUE(month);
    EXPECT_EQ(month->year, 1601);
    EXPECT_EQ(month->month, 1);
}

TEST_F(StoredDuesTest, AStoreFileIsReadReadOnlyAndLeftUnchanged)
{
    ensureDatabase();
    store({ .title = "kept" });
    // The commit and the close put the record in the file and release it, so the read below has to
    // open the file itself. The write time is taken after both, as either could change it.
    ASSERT_TRUE(ObjectStore::commit());
    ObjectStore::close();
    auto file = ObjectStore::store_file_in(m_folder);
    auto before = std::filesystem::last_write_time(file);

    auto reading = Export::read_store_file(file);
    ASSERT_FALSE(reading.error) << *reading.error;
    EXPECT_EQ(titles(reading.dues), std::vector<std::string> { "kept" });
    EXPECT_FALSE(ObjectStore::is_open()) << "closed again";
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    // A store that does not exist reads as no dues, without an error. The garbage file below does
    // exist and must give an error, so damage is not mistaken for an empty store.
    auto missing = Export::read_store_file(m_folder / "no-such-store.db");
    EXPECT_FALSE(missing.error);
    EXPECT_TRUE(missing.dues.empty());

    std::filesystem::path garbage = m_folder / "garbage.db";
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        std::fputs("this is no object store at all, just some text that is long enough", f);
        std::fclose(f);
    }
    auto damaged = Export::read_store_file(garbage);
    EXPECT_TRUE(damaged.error);
}

}
