// CeCreateDatabase, CeOpenDatabase, CeOidGetInfo, CeFindFirstDatabase /
// CeFindNextDatabase and CeDeleteDatabase: results and last errors as the
// API reference gives them.
#include "StoreFixture.h"

namespace {

// PROP joins a number and a value type into one identifier, so the type is part of the property
// and can be checked without looking at a record.
constexpr CEPROPID number_prop = PROP(1, CEVT_UI4);
constexpr CEPROPID text_prop = PROP(2, CEVT_LPWSTR);
// Serves as the type that cannot be sorted by.
constexpr CEPROPID blob_prop = PROP(3, CEVT_BLOB);

using CatalogTest = StoreFixture;

// One call of CeCreateDatabase; the number of sort orders passed is the size of the vector.
struct CreateCase {
    char const* name;
    char16_t const* database_name;
    std::vector<SORTORDERSPEC> orders;
    DWORD expected_error; // 0: succeeds
};

TEST_F(CatalogTest, CreateDatabaseChecksItsArguments)
{
    // Created first so that the two cases with a taken name have something to collide with.
    create(u"Taken");
    // The name field holds 32 characters including the terminator, so 31 is the longest name that
    // fits and 32 is one too many.
    std::u16string longest(31, u'x');
    std::u16string too_long(32, u'x');
    CreateCase const cases[] = {
        { "no sort order", u"Plain", {}, 0 },
        { "four sort orders", u"Four",
            { { number_prop, 0 }, { text_prop, CEDB_SORT_CASEINSENSITIVE },
                { number_prop, CEDB_SORT_DESCENDING }, { text_prop, CEDB_SORT_UNKNOWNFIRST } },
            0 },
        { "31 characters", longest.c_str(), {}, 0 },
        { "32 characters", too_long.c_str(), {}, ERROR_INVALID_PARAMETER },
        { "empty name", u"", {}, ERROR_INVALID_PARAMETER },
        { "name taken", u"Taken", {}, ERROR_DUP_NAME },
        { "name taken in other case", u"TAKEN", {}, ERROR_DUP_NAME },
        { "five sort orders", u"Five",
            { { number_prop, 0 }, { number_prop, 0 }, { number_prop, 0 }, { number_prop, 0 },
                { number_prop, 0 } },
            ERROR_INVALID_PARAMETER },
        { "binary sort key", u"Blob", { { blob_prop, 0 } }, ERROR_INVALID_PARAMETER },
        { "unknown type", u"Odd", { { PROP(4, 99), 0 } }, ERROR_INVALID_PARAMETER },
        { "unknown sort flag", u"Flag", { { number_prop, 0x100 } }, ERROR_INVALID_PARAMETER },
    };
    for (auto const& c : cases) {
        SetLastError(0);
        // The casts only satisfy the API's non-const parameters. For a case without sort orders
        // the count is 0.
        CEOID oid = CeCreateDatabase(const_cast<LPWSTR>(c.database_name), 7,
            static_cast<WORD>(c.orders.size()), const_cast<SORTORDERSPEC*>(c.orders.data()));
        if (c.expected_error == 0) {
            // The last error goes into the message because a zero identifier alone does not say
            // why the creation failed.
            EXPECT_NE(oid, 0u) << c.name << ": error " << GetLastError();
        } else {
            EXPECT_EQ(oid, 0u) << c.name;
            EXPECT_EQ(GetLastError(), c.expected_error) << c.name;
        }
    }
    EXPECT_EQ(CeCreateDatabase(nullptr, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(CatalogTest, CreateDatabaseExTakesTheMembersItsFlagsMark)
{
    CEDBASEINFO info {};
    // The flags say which members count. The name and the sort orders are marked here, the type is
    // not.
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDSORTSPEC;
    std::u16string name = u"FromInfo";
    std::copy(name.begin(), name.end(), info.szDbaseName);
    info.dwDbaseType = 9; // not marked valid: ignored
    info.wNumSortOrder = 1;
    info.rgSortSpecs[0] = { text_prop, CEDB_SORT_CASEINSENSITIVE };
    CEOID oid = CeCreateDatabaseEx(&info);
    ASSERT_NE(oid, 0u);
    CEOIDINFO found {};
    ASSERT_TRUE(CeOidGetInfo(oid, &found));
    // The type reads 0 and not the 9 set above, which shows that an unmarked member takes its
    // default.
    EXPECT_EQ(found.infDatabase.dwDbaseType, 0u);
    EXPECT_EQ(found.infDatabase.wNumSortOrder, 1);
    EXPECT_EQ(found.infDatabase.rgSortSpecs[0].dwFlags, DWORD(CEDB_SORT_CASEINSENSITIVE));

    CEDBASEINFO unterminated {};
    unterminated.dwFlags = CEDB_VALIDNAME;
    // Fills the whole array and leaves no terminator. The call has to stop at the end of the field
    // and refuse the name.
    std::fill(std::begin(unterminated.szDbaseName), std::end(unterminated.szDbaseName), u'n');
    EXPECT_EQ(CeCreateDatabaseEx(&unterminated), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // With no flags set the name is not marked as given, and a database cannot be created without
    // one.
    CEDBASEINFO nameless {};
    EXPECT_EQ(CeCreateDatabaseEx(&nameless), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(CatalogTest, OpenDatabaseByNameOrIdentifier)
{
    // The only sort order is on the number property, so opening with the text property is the case
    // without a matching order.
    CEOID created = create(u"Dues", { { number_prop, 0 } });
    struct Case {
        char const* name;
        char16_t const* database_name;
        CEPROPID sort;
        DWORD flags;
        DWORD expected_error;
    } const cases[] = {
        { "by name, no sort order", u"Dues", 0, 0, 0 },
        { "name in other case", u"dues", 0, 0, 0 },
        { "with its sort order", u"Dues", number_prop, CEDB_AUTOINCREMENT, 0 },
        { "unknown name", u"Nothing", 0, 0, ERROR_FILE_NOT_FOUND },
        { "a property without sort order", u"Dues", text_prop, 0, ERROR_INVALID_PARAMETER },
        { "unknown flag", u"Dues", 0, 0x10, ERROR_INVALID_PARAMETER },
    };
    for (auto const& c : cases) {
        // Zero asks for a search by name. On success the call writes the identifier here, so the
        // variable has to start at zero again for each row.
        CEOID oid = 0;
        SetLastError(0);
        HANDLE handle = CeOpenDatabase(&oid, const_cast<LPWSTR>(c.database_name), c.sort, c.flags, nullptr);
        if (c.expected_error == 0) {
            EXPECT_NE(handle, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(oid, created) << c.name << ": the database's CEOID is written back";
            EXPECT_TRUE(CloseHandle(handle)) << c.name;
        } else {
            EXPECT_EQ(handle, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetLastError(), c.expected_error) << c.name;
        }
    }
    // With a null name the identifier chooses the database.
    CEOID by_oid = created;
    HANDLE handle = CeOpenDatabase(&by_oid, nullptr, 0, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(handle));
    // The second close of the same handle has to be refused, not accepted silently.
    EXPECT_FALSE(CloseHandle(handle)) << "a closed handle fails";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(CatalogTest, OidGetInfoDescribesDatabasesAndRecords)
{
    // Two different orders, one of them with a flag, show that sequence and flags are kept as
    // given.
    std::vector<SORTORDERSPEC> orders = { { number_prop, CEDB_SORT_DESCENDING }, { text_prop, 0 } };
    CEOID database_oid = create(u"Info", orders);
    HANDLE handle = open(u"Info");
    CEOID first = put(handle, { ui4(number_prop, 1), str(text_prop, u"one") });
    // The second record leaves out the text property: a record need not hold the properties the
    // database sorts by.
    put(handle, { ui4(number_prop, 2) });

    CEOIDINFO info {};
    ASSERT_TRUE(CeOidGetInfo(database_oid, &info));
    EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
    EXPECT_EQ(std::u16string(info.infDatabase.szDbaseName), u"Info");
    EXPECT_EQ(info.infDatabase.wNumRecords, 2);
    EXPECT_EQ(info.infDatabase.wNumSortOrder, 2);
    EXPECT_EQ(info.infDatabase.rgSortSpecs[0].propid, number_prop);
    EXPECT_EQ(info.infDatabase.rgSortSpecs[0].dwFlags, DWORD(CEDB_SORT_DESCENDING));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[1].propid, text_prop);
    EXPECT_GT(info.infDatabase.dwSize, 0u);
    EXPECT_NE(info.infDatabase.ftLastModified.dwHighDateTime, 0u);

    // The count has to follow deletions too, so it goes from 2 to 1.
    ASSERT_TRUE(CeDeleteRecord(handle, first));
    ASSERT_TRUE(CeOidGetInfo(database_oid, &info));
    EXPECT_EQ(info.infDatabase.wNumRecords, 1);

    CEOID second = put(handle, { ui4(number_prop, 3) });
    ASSERT_TRUE(CeOidGetInfo(second, &info));
    EXPECT_EQ(info.wObjType, OBJTYPE_RECORD);
    // Records and databases share the same info structure, and the object type tells which part of
    // it is filled. A record names its database as parent.
    EXPECT_EQ(info.infRecord.oidParent, database_oid);

    // Three ways of not existing: zero, a record deleted above, and a number far beyond those
    // handed out. They give the same error.
    for (CEOID unknown : { CEOID(0), first, CEOID(0xFFFFFF) }) {
        SetLastError(0);
        EXPECT_FALSE(CeOidGetInfo(unknown, &info)) << unknown;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << unknown;
    }
}

TEST_F(CatalogTest, FindDatabasesByType)
{
    // Types 5, 6 and 5 put a database of another type between two that match, so the filter has to
    // skip one and go on.
    CEOID a = CeCreateDatabase(const_cast<LPWSTR>(u"A"), 5, 0, nullptr);
    CEOID b = CeCreateDatabase(const_cast<LPWSTR>(u"B"), 6, 0, nullptr);
    CEOID c = CeCreateDatabase(const_cast<LPWSTR>(u"C"), 5, 0, nullptr);
    auto find = [](DWORD type) {
        std::vector<CEOID> found;
        HANDLE enumeration = CeFindFirstDatabase(type);
        EXPECT_NE(enumeration, INVALID_HANDLE_VALUE);
        // Zero ends the enumeration. The last error is read before the handle is closed, because
        // closing may change it.
        while (CEOID oid = CeFindNextDatabase(enumeration))
            found.push_back(oid);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
        CloseHandle(enumeration);
        return found;
    };
    // Type 0 means no filter, so the three come back in the order they were created.
    EXPECT_EQ(find(0), (std::vector<CEOID> { a, b, c }));
    EXPECT_EQ(find(5), (std::vector<CEOID> { a, c }));
    // A type without databases still gives a valid enumeration handle. The end is found on the
    // first step and not reported as a failed start.
    EXPECT_EQ(find(9), (std::vector<CEOID> {}));
}

TEST_F(CatalogTest, DeleteDatabaseRemovesItsRecordsButNotWhileOpen)
{
    CEOID oid = create(u"Gone", { { number_prop, 0 } });
    HANDLE handle = open(u"Gone", number_prop);
    CEOID record = put(handle, { ui4(number_prop, 4) });
    // An open handle blocks the deletion with a sharing violation, and the database stays until
    // the handle is closed.
    EXPECT_FALSE(CeDeleteDatabase(oid));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    close(handle);
    EXPECT_TRUE(CeDeleteDatabase(oid));
    CEOIDINFO info;
    EXPECT_FALSE(CeOidGetInfo(record, &info)) << "its records went with it";
    EXPECT_EQ(open(u"Gone"), INVALID_HANDLE_VALUE);
    // Deleting an identifier that is gone gives an invalid parameter, whereas CeOidGetInfo reports
    // an invalid handle for the same situation.
    EXPECT_FALSE(CeDeleteDatabase(oid));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_NE(create(u"Gone"), 0u) << "the name is free again";
}

TEST_F(CatalogTest, ObjectIdentifiersAreNonZeroUniqueAndNeverReused)
{
    create(u"Ids");
    HANDLE handle = open(u"Ids");
    std::vector<CEOID> seen;
    for (int i = 0; i < 5; ++i) {
        CEOID oid = put(handle, { ui4(number_prop, i) });
        ASSERT_NE(oid, 0u);
        seen.push_back(oid);
    }
    // Emptying the database first means a number derived from the remaining records would begin
    // again at one already used.
    for (CEOID oid : seen)
        ASSERT_TRUE(CeDeleteRecord(handle, oid));
    CEOID later = put(handle, { ui4(number_prop, 9) });
    for (CEOID oid : seen)
        EXPECT_NE(later, oid);
    // Identifiers also grow, so a later object has the greater number. That is stricter than
    // merely being different.
    EXPECT_GT(later, seen.back());
    CEOID other = create(u"Other");
    // The database takes its number after the last record's, which would fail if each kind were
    // counted separately.
    EXPECT_GT(other, later) << "databases and records share one space";
}

}
