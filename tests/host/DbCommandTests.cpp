// `vantrel db list` and `vantrel db dump NAME [--json]` on a store written
// and committed by this process.
#include "StoreFixture.h"

#include "HostCommand.h"

#include <sstream>
#include <sys/stat.h>

namespace {

// Each test runs the real command line inside this process and searches the text it prints. SetUp
// fills a Bills database with one record and commits it, and a test that adds a database of its
// own commits again before the command looks. run() lends std::cout a buffer of its own, calls
// run_host, then restores the stream and reopens the store, so one test can run several commands
// in turn. Exit codes carry the verdict: 0 for done, 1 for a request that could not be met, 2 for
// a malformed command line.
class DbCommandTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Flag 0 gives ascending order. A property tag has the id in its high half and the type in
        // its low half: PROP(201, CEVT_UI4) is 0x00C90013, the form in which the tests look for
        // it.
        create(u"Bills", { { PROP(203, CEVT_FILETIME), 0 }, { PROP(201, CEVT_UI4), CEDB_SORT_DESCENDING } });
        HANDLE handle = open(u"Bills");
        // 10 June 2005 08:30 as FILETIME ticks.
        m_record = put(handle,
            { ui4(PROP(201, CEVT_UI4), 7), str(PROP(202, CEVT_LPWSTR), u"Gas \"north\"\n\u20ac"),
                ft(PROP(203, CEVT_FILETIME), 127628658000000000ull), r8(PROP(205, CEVT_R8), 12.5) });
        close(handle);
        ASSERT_TRUE(ObjectStore::commit());
    }

    int run(std::vector<std::string> arguments, std::string& output)
    {
        // The command opens the store read-only and closes it; ours is
        // opened again after.
        std::vector<std::string> all = { "vantrel", "db", "--device", folder().string() };
        all.insert(all.end(), arguments.begin(), arguments.end());
        // argv points into the strings of `all`, so that vector must be complete before this loop
        // and stay unchanged until run_host returns.
        std::vector<char*> argv;
        for (auto& argument : all)
            argv.push_back(argument.data());
        std::ostringstream captured;
        auto* saved = std::cout.rdbuf(captured.rdbuf());
        int result = run_host(static_cast<int>(argv.size()), argv.data());
        // captured is a local, so std::cout must have its own buffer back before this function
        // ends.
        std::cout.rdbuf(saved);
        output = captured.str();
        ObjectStore::open(store_file());
        return result;
    }
    // Object id that put() gave the single Bills record; the JSON dump is searched for it in
    // decimal.
    CEOID m_record { 0 };
};

TEST_F(DbCommandTest, ListShowsEveryDatabaseWithItsSortOrders)
{
    std::string output;
    ASSERT_EQ(run({ "list" }, output), 0);
    EXPECT_NE(output.find("\"Bills\""), std::string::npos) << output;
    EXPECT_NE(output.find("1 records"), std::string::npos) << output;
    EXPECT_NE(output.find("sort 0x00CB0040 ascending"), std::string::npos) << output;
    EXPECT_NE(output.find("sort 0x00C90013 descending"), std::string::npos) << output;
}

TEST_F(DbCommandTest, DumpShowsEachPropertyAsText)
{
    std::string output;
    ASSERT_EQ(run({ "dump", "Bills" }, output), 0);
    EXPECT_NE(output.find("0x00C90013 (201) UI4 7"), std::string::npos) << output;
    // The text dump escapes the quotes and writes the line break as a backslash and an n, which
    // keeps a value on one line, while the euro sign passes through as its three UTF-8 bytes.
    EXPECT_NE(output.find("0x00CA001F (202) LPWSTR \"Gas \\\"north\\\"\\n\xE2\x82\xAC\""), std::string::npos)
        << output;
    EXPECT_NE(output.find("(2005-06-10T08:30:00.000)"), std::string::npos) << output;
    EXPECT_NE(output.find("R8 12.5"), std::string::npos) << output;
}

TEST_F(DbCommandTest, DumpAsJson)
{
    std::string output;
    ASSERT_EQ(run({ "dump", "Bills", "--json" }, output), 0);
    EXPECT_NE(output.find("\"records\": 1"), std::string::npos) << output;
    EXPECT_NE(output.find("\"oid\": " + std::to_string(m_record)), std::string::npos) << output;
    EXPECT_NE(output.find("\"value\": \"Gas \\\"north\\\"\\u000a\xE2\x82\xAC\""), std::string::npos)
        << output;
    EXPECT_NE(output.find("\"iso\": \"2005-06-10T08:30:00.000\""), std::string::npos) << output;
}

TEST_F(DbCommandTest, DumpShowsEveryValueTypeWithItsSign)
{
    std::vector<BYTE> bytes = { 0x00, 0xAB, 0x7F };
    create(u"Kinds");
    HANDLE handle = open(u"Kinds");
    CEPROPVAL flag {};
    flag.propid = PROP(4, CEVT_BOOL);
    flag.val.boolVal = TRUE;
    CEPROPVAL small {};
    small.propid = PROP(5, CEVT_UI2);
    // 65535 sets all 16 bits and would print as -1 if read as signed; 4000000000 below is above
    // 2147483647 and would turn negative in the same way.
    small.val.uiVal = 65535;
    ASSERT_NE(put(handle,
                  { i2(PROP(1, CEVT_I2), -2), i4(PROP(2, CEVT_I4), -70000), blob(PROP(3, CEVT_BLOB), bytes),
                      flag, small, ui4(PROP(6, CEVT_UI4), 4000000000u), r8(PROP(7, CEVT_R8), -0.25) }),
        0u);
    close(handle);
    ASSERT_TRUE(ObjectStore::commit());

    std::string output;
    ASSERT_EQ(run({ "dump", "Kinds" }, output), 0);
    // Each line ends with its line break so that a longer value cannot match by its beginning: "I2
    // -2" alone would also be found in "I2 -20".
    char const* const lines[] = {
        "0x00010002 (1) I2 -2\n",
        "0x00020003 (2) I4 -70000\n",
        "0x00030041 (3) BLOB 3 bytes 00ab7f\n",
        "0x0004000B (4) BOOL 1\n",
        "0x00050012 (5) UI2 65535\n",
        "0x00060013 (6) UI4 4000000000\n",
        "0x00070005 (7) R8 -0.25\n",
    };
    for (char const* line : lines)
        EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;

    ASSERT_EQ(run({ "dump", "Kinds", "--json" }, output), 0);
    EXPECT_NE(output.find("\"type\": \"BLOB\", \"value\": \"00ab7f\""), std::string::npos) << output;
    // The closing brace right after the digits shows that the number is unquoted and complete.
    EXPECT_NE(output.find("\"type\": \"I4\", \"value\": -70000}"), std::string::npos) << output;
}

TEST_F(DbCommandTest, AnEmptyDatabaseDumpsNoRecords)
{
    create(u"Empty");
    ASSERT_TRUE(ObjectStore::commit());
    std::string output;
    ASSERT_EQ(run({ "dump", "Empty" }, output), 0);
    EXPECT_NE(output.find("\"Empty\", 0 records\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("record 0x"), std::string::npos) << output;
    ASSERT_EQ(run({ "dump", "Empty", "--json" }, output), 0);
    EXPECT_NE(output.find("\"records\": []}"), std::string::npos) << output;
}

TEST_F(DbCommandTest, BadRequestsFailClearly)
{
    std::string output;
    // A well-formed request for a database that does not exist gives 1; the four below are wrong
    // in form and give 2.
    EXPECT_EQ(run({ "dump", "Nothing" }, output), 1);
    EXPECT_EQ(run({ "dump" }, output), 2);
    EXPECT_EQ(run({ "remove", "Bills" }, output), 2);
    EXPECT_EQ(run({}, output), 2);
    EXPECT_EQ(run({ "list", "extra" }, output), 2);
}

TEST_F(DbCommandTest, AFolderOthersCanWriteIsNotReadAndNotChanged)
{
    // The inspection commands trust a folder only as the device would.
    chmod(folder().c_str(), 0777);
    // run() captures only std::cout, so the refusal on std::cerr needs a buffer of its own here.
    std::ostringstream errors;
    auto* saved = std::cerr.rdbuf(errors.rdbuf());
    std::string output;
    int result = run({ "list" }, output);
    std::cerr.rdbuf(saved);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(output, "");
    EXPECT_NE(errors.str().find("other users can write to it"), std::string::npos) << errors.str();
    struct stat info { };
    stat(folder().c_str(), &info);
    // The mode is still the one set above, so the refusal did not tighten the folder.
    EXPECT_EQ(info.st_mode & 07777, 0777u);
    chmod(folder().c_str(), 0700);
}

}
