// DueRecord, resetDue, the schema and the two conversions between a due and
// its ten stored properties.
#include "StoreTestFixture.h"

#include <cstring>

namespace {

using DueRecordTest = StoreTest;

DueRecord sampleDue()
{
    DueRecord due;
    // DueRecord has no values of its own at this point. The reset clears every field first, so
    // text after the terminators is the same in each sample.
    resetDue(due);
    // Just a value to carry through the properties. The store gives the record an identifier of
    // its own.
    due.oid = 77;
    lstrcpyW(due.title, TEXT("Electricity"));
    due.dueDate = dateOf(2005, 6, 10, 8, 30, 15);
    due.dueDate.wMilliseconds = 250;
    due.remind = 1;
    due.amount = 1234.56;
    lstrcpyW(due.payTo, TEXT("City Power"));
    lstrcpyW(due.accountNo, TEXT("AC-998"));
    due.paid = 0;
    lstrcpyW(due.notes, TEXT("Pay at the post office"));
    due.seriesId = 4;
    return due;
}

TEST_F(DueRecordTest, ResetGivesTheDefaultsAndTheUtcTime)
{
    DueRecord due;
    // Fills the record with a non-zero pattern, so a field that resetDue skipped would not pass as
    // a default.
    std::memset(&due, 0x7F, sizeof(due));
    resetDue(due);
    EXPECT_EQ(due.oid, 0u);
    EXPECT_EQ(due.title[0], 0);
    EXPECT_EQ(due.payTo[0], 0);
    EXPECT_EQ(due.accountNo[0], 0);
    EXPECT_EQ(due.notes[0], 0);
    EXPECT_EQ(due.remind, 0);
    EXPECT_EQ(due.paid, 0);
    EXPECT_EQ(due.amount, 0.0);
    EXPECT_EQ(due.seriesId, 0u);
    // The device is at UTC+2: the reset date is 12:00, not the local 14:00.
    EXPECT_EQ(due.dueDate.wYear, 2005);
    EXPECT_EQ(due.dueDate.wMonth, 6);
    EXPECT_EQ(due.dueDate.wDay, 1);
    EXPECT_EQ(due.dueDate.wHour, 12);
    // 1 June 2005 was a Wednesday, counted from Sunday as 0.
    EXPECT_EQ(due.dueDate.wDayOfWeek, 3);
}

TEST_F(DueRecordTest, EnsureDatabaseCreatesItOnceWithThreeSortOrders)
{
    ensureDatabase();
    // With an identifier of 0 the database is opened by name, and its identifier is written back
    // here for CeOidGetInfo.
    CEOID first = 0;
    HANDLE database = CeOpenDatabase(&first, const_cast<LPWSTR>(DUE_DATABASE_NAME), 0, 0, NULL);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    CloseHandle(database);
    CEOIDINFO info;
    ASSERT_TRUE(CeOidGetInfo(first, &info));
    EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
    EXPECT_EQ(info.infDatabase.dwDbaseType, 0u);
    ASSERT_EQ(info.infDatabase.wNumSortOrder, 3);
    // The positions are checked as well as the contents: identifier and series sort descending,
    // while the due date has no flag and so sorts ascending.
    EXPECT_EQ(info.infDatabase.rgSortSpecs[0].propid, DWORD(PROP_OID));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[0].dwFlags, DWORD(CEDB_SORT_DESCENDING));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[1].propid, DWORD(PROP_SERIES_ID));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[1].dwFlags, DWORD(CEDB_SORT_DESCENDING));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[2].propid, DWORD(PROP_DUE_DATE));
    EXPECT_EQ(info.infDatabase.rgSortSpecs[2].dwFlags, 0u);

    ensureDatabase();
    CEOID second = 0;
    database = CeOpenDatabase(&second, const_cast<LPWSTR>(DUE_DATABASE_NAME), 0, 0, NULL);
    CloseHandle(database);
    EXPECT_EQ(second, first) << "a later start finds it and creates nothing";
    // Type 0 enumerates databases of every type, so a duplicate under another type would be
    // counted too.
    HANDLE enumeration = CeFindFirstDatabase(0);
    int count = 0;
    while (CeFindNextDatabase(enumeration))
        count++;
    CloseHandle(enumeration);
    EXPECT_EQ(count, 1);
}

TEST_F(DueRecordTest, WritersBuildTheTenPropertiesInAscendingOrder)
{
    DueRecord due = sampleDue();
    CEPROPVAL values[DUE_PROP_COUNT];
    // The pattern makes the zero checks on wLenData and wFlags meaningful: they hold only if
    // buildDueProps writes those fields itself.
    std::memset(values, 0x5A, sizeof(values));
    ASSERT_TRUE(buildDueProps(due, values));
    const CEPROPID expected[DUE_PROP_COUNT] = { PROP_OID, PROP_TITLE, PROP_DUE_DATE, PROP_REMIND, PROP_AMOUNT,
        PROP_PAY_TO, PROP_ACCOUNT_NO, PROP_PAID, PROP_NOTES, PROP_SERIES_ID };
    for (int i = 0; i < DUE_PROP_COUNT; i++) {
        EXPECT_EQ(values[i].propid, expected[i]) << i;
        // The high word of a property identifier is its number and the low word its type. The
        // numbers run from 201 for PROP_OID to 210 for PROP_SERIES_ID.
        EXPECT_EQ(HIWORD(values[i].propid), 201 + i) << i;
        EXPECT_EQ(values[i].wLenData, 0) << i;
        EXPECT_EQ(values[i].wFlags, 0) << i;
    }
    EXPECT_EQ(values[0].val.ulVal, 77u);
    // This compares pointers, not text. The property points into the record's own buffer, so the
    // record must stay alive and unchanged until the values have been written.
    EXPECT_EQ(values[1].val.lpwstr, due.title);
    EXPECT_EQ(values[3].val.lVal, 1);
    EXPECT_EQ(values[4].val.dblVal, 1234.56);
    EXPECT_EQ(values[9].val.ulVal, 4u);
    // The local wall-clock time goes in as if it were UTC.
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&values[2].val.filetime, &back));
    EXPECT_EQ(back.wHour, 8);
    EXPECT_EQ(back.wMinute, 30);

    // The failure is reported by the return value, so callers have to check it before they write
    // the array.
    due.dueDate = dateOf(2005, 2, 29, 10, 0);
    EXPECT_FALSE(buildDueProps(due, values)) << "29 February of a non-leap year has no FILETIME";
}

TEST_F(DueRecordTest, RecordRoundTripsThroughTheStore)
{
    ensureDatabase();
    DueRecord due = sampleDue();
    due.dueDate.wDayOfWeek = 6; // wrong on purpose: 10 June 2005 is a Friday
    CEPROPVAL values[DUE_PROP_COUNT];
    buildDueProps(due, values);
    CEOID oid = writeValues(values, DUE_PROP_COUNT);
    ASSERT_NE(oid, 0u);

    DueRecord back;
    resetDue(back);
    ASSERT_EQ(readInto(oid, back), oid);
    // Both sides are 77, the value stored in PROP_OID, and not the identifier under which the
    // record was just found.
    EXPECT_EQ(back.oid, due.oid);
    EXPECT_EQ(std::u16string(back.title), std::u16string(due.title));
    EXPECT_EQ(std::u16string(back.payTo), std::u16string(due.payTo));
    EXPECT_EQ(std::u16string(back.accountNo), std::u16string(due.accountNo));
    EXPECT_EQ(std::u16string(back.notes), std::u16string(due.notes));
    EXPECT_EQ(back.remind, due.remind);
    EXPECT_EQ(back.paid, due.paid);
    EXPECT_EQ(back.amount, due.amount);
    EXPECT_EQ(back.seriesId, due.seriesId);
    // The whole structure is compared, including the 250 milliseconds. Only the weekday is
    // corrected, since reading works it out again from the date.
    SYSTEMTIME expectedDate = due.dueDate;
    expectedDate.wDayOfWeek = 5;
    EXPECT_EQ(std::memcmp(&back.dueDate, &expectedDate, sizeof(SYSTEMTIME)), 0)
        << "the date comes back but for its day of the week";
}

TEST_F(DueRecordTest, ReadersTakeTheOidFromTheProperty)
{
    ensureDatabase();
    DueRecord due = sampleDue();
    // A stored 0 is what a record has before its own identifier is written into PROP_OID.
    due.oid = 0;
    CEPROPVAL values[DUE_PROP_COUNT];
    buildDueProps(due, values);
    CEOID oid = writeValues(values, DUE_PROP_COUNT);
    DueRecord back;
    resetDue(back);
    ASSERT_EQ(readInto(oid, back), oid);
    EXPECT_EQ(back.oid, 0u) << "found by its real identifier, yet PROP_OID says 0";
}

TEST_F(DueRecordTest, ExtraPropertiesAreIgnoredAndMissingOnesKeepTheirValue)
{
    ensureDatabase();
    DueRecord due = sampleDue();
    CEPROPVAL values[DUE_PROP_COUNT + 3];
    buildDueProps(due, values);
    // The three extra numbers, 211, 200 and 0, lie just above, just below and far below the range
    // 201 to 210, so a lookup by number has to check both ends.
    values[DUE_PROP_COUNT].propid = MAKELONG(CEVT_UI4, 211);
    values[DUE_PROP_COUNT].wLenData = 0;
    values[DUE_PROP_COUNT].wFlags = 0;
    values[DUE_PROP_COUNT].val.ulVal = 999;
    values[DUE_PROP_COUNT + 1].propid = MAKELONG(CEVT_LPWSTR, 200);
    values[DUE_PROP_COUNT + 1].wLenData = 0;
    values[DUE_PROP_COUNT + 1].wFlags = 0;
    values[DUE_PROP_COUNT + 1].val.lpwstr = const_cast<LPWSTR>(TEXT("not a due field"));
    values[DUE_PROP_COUNT + 2].propid = MAKELONG(CEVT_I4, 0);
    values[DUE_PROP_COUNT + 2].wLenData = 0;
    values[DUE_PROP_COUNT + 2].wFlags = 0;
    values[DUE_PROP_COUNT + 2].val.lVal = -1;
    CEOID withExtras = writeValues(values, DUE_PROP_COUNT + 3);
    // The same first ten values without the extras, as the reference for the comparison.
    CEOID plain = writeValues(values, DUE_PROP_COUNT);

    DueRecord a;
    DueRecord b;
    resetDue(a);
    // Both records start as copies of one reset, because memcmp also compares what lies behind the
    // terminators in the text fields.
    b = a;
    readInto(withExtras, a);
    readInto(plain, b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(DueRecord)), 0);

    // Only title and amount stored: every other field keeps what it had.
    CEPROPVAL some[2] = { values[1], values[4] };
    // Index 1 is the title and index 4 the amount, in the order buildDueProps uses.
    CEOID partial = writeValues(some, 2);
    DueRecord start;
    resetDue(start);
    start.oid = 5;
    lstrcpyW(start.notes, TEXT("kept"));
    start.paid = 1;
    // The untouched start record is kept so that the date can be compared after the read.
    DueRecord read = start;
    readInto(partial, read);
    // With no PROP_OID stored, the 5 stays. The identifier used for reading is not filled in
    // instead.
    EXPECT_EQ(read.oid, 5u);
    EXPECT_EQ(std::u16string(read.notes), u"kept");
    EXPECT_EQ(read.paid, 1);
    EXPECT_EQ(std::u16string(read.title), u"Electricity");
    EXPECT_EQ(read.amount, 1234.56);
    EXPECT_EQ(std::memcmp(&read.dueDate, &start.dueDate, sizeof(SYSTEMTIME)), 0);
}

TEST_F(DueRecordTest, TextLongerThanItsFieldIsCutSafely)
{
    ensureDatabase();
    std::u16string longTitle(300, u'T');
    std::u16string longNotes(1000, u'N');
    // Zeroed as a whole, so the lengths and flags need no lines of their own.
    CEPROPVAL values[3] = {};
    values[0].propid = PROP_TITLE;
    values[0].val.lpwstr = const_cast<LPWSTR>(longTitle.c_str());
    values[1].propid = PROP_NOTES;
    values[1].val.lpwstr = const_cast<LPWSTR>(longNotes.c_str());
    values[2].propid = PROP_PAY_TO;
    values[2].val.lpwstr = const_cast<LPWSTR>(TEXT("short"));
    CEOID oid = writeValues(values, 3);

    DueRecord due;
    resetDue(due);
    SYSTEMTIME before = due.dueDate;
    // A recognisable value in the field behind the notes. An overrun of the 1000-character text
    // would change it.
    due.seriesId = 0xA5A5A5A5;
    readInto(oid, due);
    // One place is kept for the terminator, so a field of 100 holds 99 characters of the 300
    // stored.
    EXPECT_EQ(lstrlenW(due.title), DUE_TITLE_LENGTH - 1);
    EXPECT_EQ(lstrlenW(due.notes), DUE_NOTES_LENGTH - 1);
    EXPECT_EQ(std::u16string(due.payTo), u"short");
    EXPECT_EQ(std::memcmp(&due.dueDate, &before, sizeof(SYSTEMTIME)), 0)
        << "the field after the title is untouched";
    EXPECT_EQ(due.seriesId, 0xA5A5A5A5u) << "the field after the notes is untouched";
}

TEST_F(DueRecordTest, ATextPropertyOfAnotherTypeIsNotFollowed)
{
    // Property 202 stored as a number: its union holds no pointer to follow.
    CEPROPVAL values[2] = {};
    // Number 202 is the title's, but the type in the low word says unsigned integer. Taking the
    // value as a pointer would read from address 0x12345678.
    values[0].propid = MAKELONG(CEVT_UI4, 202);
    values[0].val.ulVal = 0x12345678;
    values[1].propid = MAKELONG(CEVT_UI4, 201);
    values[1].val.ulVal = 9;
    DueRecord due;
    resetDue(due);
    lstrcpyW(due.title, TEXT("before"));
    // Called directly, without the store, so the mismatched types reach the conversion exactly as
    // written here.
    fillDueFromProps(due, values, 2);
    EXPECT_EQ(std::u16string(due.title), u"before");
    EXPECT_EQ(due.oid, 9u) << "numbers are taken by number whatever their type";
}

}
