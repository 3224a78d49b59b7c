// The reminder scheduler on the device's notification store: one
// notification per due however often it is set, exact matching of the
// program's path and the oid text, survival across a restart, the system's
// keyed search giving the walk's answer, and the walk's failure paths (no
// work buffer, no room for a long handle list, an oversized notification).
#include "ReminderScheduler.h"

#include <kernel/Environment.h>
#include <kernel/FaultInjection.h>
#include <notify/NotificationStore.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Runs a reminder scheduler against a notification store kept in a file in a temporary folder,
// then compares the handles it returns with what the store lists. The fixture opens the store and
// registers the module before it sets up the scheduler. A search goes through the keyed call held
// in findUserNotification or, when that pointer is null, walks the stored notifications. Tests of
// the walk null the pointer first; the memory tests then arm an allocation fault, and the failed
// search shows as a null handle plus an entry in message_boxes. Foreign registrations bypass the
// scheduler to supply entries it must leave alone.
struct MessageBoxCall {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};
// Process-wide because MessageBoxW is a free function that cannot reach a fixture. SetUp empties
// it, so a test's box count starts at zero.
std::vector<MessageBoxCall> message_boxes;

}

// Stands in for the shell's message box: records what the program asked for.
extern "C" int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    // A null text or caption is recorded as an empty string, since building a std::u16string from
    // a null pointer is undefined. Returning IDOK at once lets the scheduler go on as if the user
    // had pressed OK.
    message_boxes.push_back({ hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : u"", uType });
    return IDOK;
}

namespace {

// Both the path the module is registered under and the one foreign entries use to pass as the
// program's own. Matching is case-sensitive: the same path in lower case counts as another
// program.
constexpr char16_t program_path[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

// Seconds, milliseconds and the day of the week stay zero, and the values are not checked against
// the calendar.
SYSTEMTIME at(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME time {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return time;
}

class ReminderSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        message_boxes.clear();
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));
        // Must come before setUp: the scheduler gets only this handle, yet its modulePath is
        // expected to equal program_path, and its searches match on that path.
        m_instance = static_cast<HINSTANCE>(Kernel::register_module({ program_path, {} }));
        m_scheduler.setUp(m_instance);
    }
    void TearDown() override
    {
        // A fault that a test armed but did not use up would otherwise hit an allocation in the
        // next test.
        Kernel::clear_allocation_faults();
        Kernel::unregister_module(m_instance);
        ObjectStore::close();
    }

    // The search as a device without the keyed call runs it.
    void walkOnly() { m_scheduler.findUserNotification = NULL; }
    // Runs one search by the walk and then puts the saved pointer back, so a test can ask both
    // ways about the same store. After walkOnly the saved pointer is already null, and the walk
    // stays in force.
    HANDLE walkedFind(DWORD oid)
    {
        PFN_CeFindUserNotification keyed = m_scheduler.findUserNotification;
        walkOnly();
        HANDLE found = m_scheduler.findNotification(oid);
        m_scheduler.findUserNotification = keyed;
        return found;
    }

    // Uses EXPECT_TRUE because an ASSERT macro cannot be used in a function that returns a value.
    // On failure the caller gets an empty list, and its own size check then fails too.
    std::vector<Notify::Notification> notifications()
    {
        auto all = Notify::all_notifications();
        EXPECT_TRUE(all);
        return all ? all.value() : std::vector<Notify::Notification> {};
    }

    // A registration made by someone else (another program, another copy).
    HANDLE register_foreign(
        char16_t const* application, char16_t const* arguments, char16_t const* text = u"x")
    {
        // Goes straight to the platform call with a null handle, which asks for a new
        // notification. Repeating the same application and arguments therefore adds another entry
        // instead of replacing one, and the tests use this to make duplicates and long lists.
        CE_NOTIFICATION_TRIGGER trigger {};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = CNT_PERIOD;
        // The platform structures take non-const string pointers, hence the casts. A null
        // arguments pointer is passed on as it is and gives an entry without a key.
        trigger.lpszApplication = const_cast<WCHAR*>(application);
        trigger.lpszArguments = const_cast<WCHAR*>(arguments);
        trigger.stStartTime = at(2005, 5, 14, 9, 0);
        trigger.stEndTime = at(2005, 5, 14, 23, 59);
        CE_USER_NOTIFICATION user {};
        user.ActionFlags = PUN_DIALOG;
        user.pwszDialogTitle = const_cast<WCHAR*>(u"Other");
        user.pwszDialogText = const_cast<WCHAR*>(text);
        HANDLE handle = CeSetUserNotificationEx(nullptr, &trigger, &user);
        EXPECT_NE(handle, nullptr);
        return handle;
    }

    // Declared before m_scheduler, so it is destroyed after it. TearDown has closed the store by
    // then, and the file is no longer in use when the folder object goes.
    TemporaryFolder m_temporary { "reminders" };
    // One of the program's own whose information is far larger than the
    // search's 8192-byte work buffer.
    void register_oversized(char16_t const* arguments)
    {
        // 4000 UTF-16 units take 8000 bytes. The string serves as both title and text, so the two
        // need 16000 bytes, well over 8192; one of them alone would still be below it.
        std::u16string huge(4000, u'x');
        CE_NOTIFICATION_TRIGGER trigger {};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = CNT_PERIOD;
        trigger.lpszApplication = const_cast<WCHAR*>(program_path);
        trigger.lpszArguments = const_cast<WCHAR*>(arguments);
        trigger.stStartTime = at(2005, 5, 12, 9, 0);
        trigger.stEndTime = at(2005, 5, 12, 23, 59);
        CE_USER_NOTIFICATION user {};
        user.ActionFlags = PUN_DIALOG;
        user.pwszDialogTitle = huge.data();
        user.pwszDialogText = huge.data();
        // A failed ASSERT leaves only this helper; the calling test carries on and fails at its
        // own checks.
        ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
    }

    // Kept so that a test can close and reopen the same store file, or open it through SQLite
    // directly.
    std::filesystem::path m_folder;
    HINSTANCE m_instance { nullptr };
    ReminderScheduler m_scheduler;
};

// A plain TEST, so no fixture runs and the global is read as static initialisation left it. This
// holds only while nothing earlier in the process has called setUp on the global; the fixture here
// sets up its own m_scheduler instead.
TEST(ReminderSchedulerGlobal, IsBuiltBeforeTheEntryPointAndEmptyUntilSetUp)
{
    EXPECT_EQ(reminderScheduler.modulePath[0], 0);
    EXPECT_EQ(reminderScheduler.dialogText[0], 0);
    EXPECT_EQ(reminderScheduler.notification.pwszDialogText, nullptr);
}

TEST_F(ReminderSchedulerTest, SetUpFillsTheTemplate)
{
    EXPECT_EQ(std::u16string(m_scheduler.modulePath), program_path);
    EXPECT_EQ(std::u16string(m_scheduler.soundFile), u"alarm1.wav");
    EXPECT_EQ(std::u16string(m_scheduler.dialogTitle), u"Orlowen Alarm");
    EXPECT_EQ(std::u16string(m_scheduler.dialogText), u"Time up!");
    EXPECT_EQ(m_scheduler.notification.ActionFlags, static_cast<DWORD>(PUN_DIALOG));
    // Compares addresses, not texts: the template points into the scheduler's own arrays, so
    // writing a new text into dialogText changes what the next registration shows without touching
    // the template.
    EXPECT_EQ(m_scheduler.notification.pwszDialogText, m_scheduler.dialogText);
    EXPECT_EQ(m_scheduler.notification.pwszSound, m_scheduler.soundFile);
    EXPECT_EQ(m_scheduler.notification.nMaxSound, 260u);
}

// Guards the tests that compare both searches: with a null pointer here, they would compare the
// walk with itself and pass without proving anything.
TEST_F(ReminderSchedulerTest, SetUpFindsTheSystemsKeyedSearch)
{
    EXPECT_NE(m_scheduler.findUserNotification, nullptr);
}

TEST_F(ReminderSchedulerTest, SettingTwiceLeavesOneNotificationWithTheSecondTextAndTimes)
{
    HANDLE first
        = m_scheduler.setReminder(7, at(2005, 5, 14, 22, 31), at(2005, 5, 14, 23, 59), u"Rent $500.00");
    ASSERT_NE(first, nullptr);
    HANDLE second = m_scheduler.setReminder(7, at(2005, 6, 1, 8, 0), at(2005, 6, 1, 23, 59), u"Rent $550.00");
    // The same handle shows that the second call found the entry for oid 7 and replaced it in
    // place. The month 6 and hour 8 below come from the second call; the first would have left 5
    // and 22.
    EXPECT_EQ(second, first);

    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    auto const& notification = all[0];
    EXPECT_EQ(notification.trigger.type, static_cast<uint32_t>(CNT_PERIOD));
    EXPECT_EQ(notification.trigger.application, program_path);
    EXPECT_EQ(notification.trigger.arguments, u"7");
    EXPECT_EQ(notification.trigger.start.month, 6);
    EXPECT_EQ(notification.trigger.start.hour, 8);
    EXPECT_EQ(notification.trigger.end.hour, 23);
    EXPECT_EQ(notification.trigger.end.minute, 59);
    ASSERT_TRUE(notification.user);
    EXPECT_EQ(notification.user->title, u"Orlowen Alarm");
    EXPECT_EQ(notification.user->text, u"Rent $550.00");
    EXPECT_EQ(notification.user->sound, u"alarm1.wav");
    EXPECT_EQ(std::u16string(m_scheduler.dialogText), u"Rent $550.00");
    EXPECT_TRUE(message_boxes.empty());
}

// Both texts pass through the one dialogText buffer, so the second call overwrites "Water" there.
// The first notification keeps its text only because the store holds a copy of its own. The list
// comes back in the order of registration, so index 0 is due 1.
TEST_F(ReminderSchedulerTest, EachReminderKeepsItsOwnTextNeverTimeUp)
{
    m_scheduler.setReminder(1, at(2005, 5, 1, 9, 0), at(2005, 5, 1, 23, 59), u"Water");
    m_scheduler.setReminder(2, at(2005, 5, 2, 9, 0), at(2005, 5, 2, 23, 59), u"Power");
    auto all = notifications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].user->text, u"Water");
    EXPECT_EQ(all[1].user->text, u"Power");
    for (auto const& notification : all)
        EXPECT_EQ(notification.user->title, u"Orlowen Alarm");
}

// The oids are chosen so that their decimal texts are prefixes of one another. A comparison that
// stopped at the shorter text would find "12" or "120" when asked for 1, or take "120" for 1200.
TEST_F(ReminderSchedulerTest, OidsTwelveAndOneHundredTwentyNeverMatch)
{
    HANDLE twelve = m_scheduler.setReminder(12, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"twelve");
    HANDLE hundred_twenty
        = m_scheduler.setReminder(120, at(2005, 5, 20, 9, 0), at(2005, 5, 20, 23, 59), u"120");
    ASSERT_NE(twelve, hundred_twenty);
    EXPECT_EQ(m_scheduler.findNotification(12), twelve);
    EXPECT_EQ(m_scheduler.findNotification(120), hundred_twenty);
    EXPECT_EQ(m_scheduler.findNotification(1), nullptr);
    EXPECT_EQ(m_scheduler.findNotification(1200), nullptr);

    // The same rule matters more when clearing: a prefix match would remove the reminder of
    // another due.
    m_scheduler.clearReminder(12);
    EXPECT_EQ(m_scheduler.findNotification(12), nullptr);
    EXPECT_EQ(m_scheduler.findNotification(120), hundred_twenty);
    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].trigger.arguments, u"120");
}

TEST_F(ReminderSchedulerTest, ArgumentsAreTheOidInPlainDecimal)
{
    // The largest 32-bit value would come out as "-1" if it were formatted as signed. Zero must
    // give "0", not an empty text.
    m_scheduler.setReminder(4294967295u, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"max");
    m_scheduler.setReminder(0, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"zero");
    auto all = notifications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].trigger.arguments, u"4294967295");
    EXPECT_EQ(all[1].trigger.arguments, u"0");
}

TEST_F(ReminderSchedulerTest, ClearingWithoutAReminderDoesNothing)
{
    // Has the program's own path but another oid, so only the arguments keep clearReminder(5) away
    // from it. The last check finds it under 99: an entry counts as the program's by path and
    // arguments, whoever registered it.
    HANDLE other = register_foreign(program_path, u"99");
    m_scheduler.clearReminder(5);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_TRUE(message_boxes.empty());
    EXPECT_EQ(m_scheduler.findNotification(99), other);
}

TEST_F(ReminderSchedulerTest, OtherProgramsAndOtherPathsAreNeverTouched)
{
    // Three entries share the argument "12" and differ from the program's in path only: another
    // program, another folder, another letter case. The fourth has the right path but no
    // arguments.
    HANDLE other_program = register_foreign(u"\\Windows\\calendar.exe", u"12", u"calendar");
    HANDLE other_copy = register_foreign(u"\\Storage Card\\Vantrel.exe", u"12", u"other copy");
    HANDLE other_case = register_foreign(u"\\program files\\vantrel\\vantrel.exe", u"12", u"other case");
    HANDLE no_arguments = register_foreign(program_path, nullptr, u"no arguments");

    // Asked before anything is set: a false match here would make setReminder overwrite a foreign
    // entry instead of adding its own.
    EXPECT_EQ(m_scheduler.findNotification(12), nullptr);
    HANDLE mine = m_scheduler.setReminder(12, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"mine");
    for (HANDLE foreign : { other_program, other_copy, other_case, no_arguments })
        EXPECT_NE(mine, foreign);
    m_scheduler.clearReminder(12);

    auto all = notifications();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].user->text, u"calendar");
    EXPECT_EQ(all[1].user->text, u"other copy");
    EXPECT_EQ(all[2].user->text, u"other case");
    EXPECT_EQ(all[3].user->text, u"no arguments");
}

TEST_F(ReminderSchedulerTest, AfterARestartTheExistingNotificationIsReplaced)
{
    HANDLE before = m_scheduler.setReminder(33, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"before");
    // Writes the notification to the file before the store is closed, so the reopened store can
    // only know it from there.
    ASSERT_TRUE(ObjectStore::commit());
    ObjectStore::close();
    ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));

    // A new scheduler has no record of the earlier handle. It must find the entry again by path
    // and oid text, and the store must give it the same handle as before the restart.
    ReminderScheduler next_run;
    next_run.setUp(m_instance);
    HANDLE after = next_run.setReminder(33, at(2005, 5, 13, 9, 0), at(2005, 5, 13, 23, 59), u"after");
    EXPECT_EQ(after, before);
    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].user->text, u"after");
}

TEST_F(ReminderSchedulerTest, NoWorkBufferShowsOutOfMemoryAndFindsNothing)
{
    HANDLE existing = m_scheduler.setReminder(8, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"first");
    ASSERT_NE(existing, nullptr);
    // The fault below is meant for the walk's work buffer, so the keyed call has to be out of the
    // way.
    walkOnly();

    // A count of 1 makes the next allocation fail. The fault is spent once it has struck, so it is
    // armed again before each of the calls below.
    Kernel::fail_allocation_after(1);
    EXPECT_EQ(m_scheduler.findNotification(8), nullptr);
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].owner, nullptr);
    EXPECT_EQ(message_boxes[0].text, u"Out of Memory");
    EXPECT_EQ(message_boxes[0].caption, u"Error");
    EXPECT_EQ(message_boxes[0].type, static_cast<UINT>(MB_OK));

    // Then clearing removes nothing, and setting adds a second notification.
    Kernel::fail_allocation_after(1);
    m_scheduler.clearReminder(8);
    EXPECT_EQ(notifications().size(), 1u);
    Kernel::fail_allocation_after(1);
    HANDLE added = m_scheduler.setReminder(8, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"second");
    // A failed search looks the same to setReminder as one that found nothing, so it registers a
    // new notification and the due ends up with two.
    EXPECT_NE(added, existing);
    EXPECT_EQ(notifications().size(), 2u);
    // One box from each failed search: the direct one, the one in clearReminder and the one in
    // setReminder.
    EXPECT_EQ(message_boxes.size(), 3u);
}

TEST_F(ReminderSchedulerTest, BeyondAThousandNotificationsTheSearchStillFindsTheDue)
{
    walkOnly();
    // The foreign entries fill the first thousand places and the due becomes number 1001, so a
    // walk that looked at a thousand handles and stopped there would miss it.
    for (int i = 0; i < 1000; ++i)
        register_foreign(u"\\Windows\\other.exe", u"1");
    HANDLE mine = m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(m_scheduler.findNotification(5), mine) << "listed last, after the first thousand";
    EXPECT_TRUE(message_boxes.empty());

    // Setting again replaces it and clearing removes it: no second copy.
    EXPECT_EQ(m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"again"), mine);
    // 1000 foreign entries plus the one due. A missed search would have registered a second copy
    // and made it 1002.
    EXPECT_EQ(notifications().size(), 1001u);
    m_scheduler.clearReminder(5);
    EXPECT_EQ(notifications().size(), 1000u);
    EXPECT_EQ(m_scheduler.findNotification(5), nullptr);
}

TEST_F(ReminderSchedulerTest, NoRoomForTheLongerHandleListShowsOutOfMemoryAndFindsNothing)
{
    walkOnly();
    for (int i = 0; i < 1000; ++i)
        register_foreign(u"\\Windows\\other.exe", u"1");
    // This call searches as well, so it has to run before the fault is armed or it would use the
    // fault up.
    HANDLE mine = m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"mine");
    ASSERT_NE(mine, nullptr);

    // The first allocation is the work buffer, the second the longer list.
    Kernel::fail_allocation_after(2);
    // The entry exists and the work buffer was obtained, yet the search gives up altogether
    // instead of answering from the handles it has room for.
    EXPECT_EQ(m_scheduler.findNotification(5), nullptr);
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].text, u"Out of Memory");
    EXPECT_EQ(message_boxes[0].caption, u"Error");
    EXPECT_EQ(message_boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(m_scheduler.findNotification(5), mine) << "the next search has the memory again";
}

TEST_F(ReminderSchedulerTest, ANotificationTooLargeForTheWorkBufferIsSkipped)
{
    // Registered first under the same key, so it is listed ahead of the small one. A search that
    // stopped at an entry it cannot read would return null here.
    register_oversized(u"6");
    HANDLE small = register_foreign(program_path, u"6");
    EXPECT_EQ(m_scheduler.findNotification(6), small);
    EXPECT_EQ(walkedFind(6), small);
}

// Whatever the store holds, the keyed search and the walk agree handle for
// handle: duplicates of a key (the first listed wins), other applications,
// entries without a key, entries damaged in the file (an argument text with
// a NUL inside, an odd byte count, a text stored as SQL text, bad times) and
// an entry too large for the work buffer.
TEST_F(ReminderSchedulerTest, TheKeyedSearchFindsWhatTheWalkFinds)
{
    // For oid 12 the oversized entry and the calendar's come first and must both be passed over.
    // The next entry is the answer, and the later duplicate must not displace it. For oid 120 the
    // lower-case path plays the same part.
    register_oversized(u"12");
    register_foreign(u"\\Windows\\calendar.exe", u"12");
    HANDLE twelve = register_foreign(program_path, u"12");
    register_foreign(program_path, u"12", u"duplicate");
    register_foreign(u"\\program files\\vantrel\\vantrel.exe", u"120");
    HANDLE hundred_twenty = register_foreign(program_path, u"120");
    register_foreign(program_path, nullptr);
    // The second connection sees only committed rows, and SQLite allows one writer at a time, so
    // pending work here could block the inserts below.
    ASSERT_TRUE(ObjectStore::commit());

    // Rows another writer left in the file, listed after the others.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ObjectStore::store_file_in(m_folder).c_str(), &other), SQLITE_OK);
    // Waits up to two seconds for a lock to clear instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(other, 2000);
    std::string path_blob;
    // Lays the path out as UTF-16 with the low byte first: the backslash, 0x5C, becomes the bytes
    // 5C 00. No terminating NUL is added.
    for (char16_t c : std::u16string(program_path))
        path_blob += { static_cast<char>(c & 0xFF), static_cast<char>(c >> 8) };
    // The arguments are spliced in as SQL source rather than bound, so a row can hold either a
    // blob literal or an SQL text.
    auto insert = [&](int handle, bool with_application, std::string const& arguments_sql, int state = 0) {
        sqlite3_stmt* statement = nullptr;
        std::string sql = "INSERT INTO notifications(handle, type, event, application, arguments, start_time,"
                          " end_time, has_user, action_flags, title, text, sound, max_sound, reserved, state)"
                          " VALUES(?1, 3, 0, ?2, "
            + arguments_sql + ", zeroblob(16), x'0102', 1, 4, NULL, NULL, NULL, 0, 0, ?3)";
        ASSERT_EQ(sqlite3_prepare_v2(other, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        sqlite3_bind_int(statement, 1, handle);
        // Without this the parameter stays unbound, which SQLite stores as NULL: a row with no
        // application.
        if (with_application)
            sqlite3_bind_blob(statement, 2, path_blob.data(), int(path_blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, state);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sql;
        // The statement has to be finalized before sqlite3_close, which refuses to close a
        // connection that still has one.
        sqlite3_finalize(statement);
    };
    insert(1001, false, "x'3700'"); // no application
    insert(1002, true, "x'370000006A00'"); // "7", NUL, "j"
    insert(1003, true, "x'380078'"); // "8" and a stray byte
    insert(1004, true, "x'3900'", 99); // bad end time, unknown state
    insert(1005, true, "'5'"); // SQL text: one byte, no whole character
    sqlite3_close(other);
    // The handle column holds the number that the store gives out as the HANDLE, so an expected
    // value can be made straight from the inserted one.
    auto raw = [](int handle) { return reinterpret_cast<HANDLE>(uintptr_t(handle)); };

    struct Case {
        DWORD oid;
        HANDLE expected;
    };
    // Oid 7 skips row 1001, which has no application, and takes 1002, whose text ends at the NUL.
    // Oid 8 ignores the stray byte, and oid 9 matches in spite of the bad time and state. Oid 5
    // finds nothing because one byte makes no character.
    Case const cases[] = {
        { 12, twelve },
        { 120, hundred_twenty },
        { 7, raw(1002) },
        { 8, raw(1003) },
        { 9, raw(1004) },
        { 5, nullptr },
        { 1, nullptr },
        { 0, nullptr },
        { 1200, nullptr },
    };
    for (auto const& row : cases) {
        HANDLE keyed = m_scheduler.findNotification(row.oid);
        EXPECT_EQ(keyed, walkedFind(row.oid)) << row.oid;
        // Agreement alone would also hold if both searches were wrong in the same way, so the
        // result is checked against a fixed answer too.
        EXPECT_EQ(keyed, row.expected) << row.oid;
    }
    // Skipping the oversized entry is not treated as running out of memory, so the user is shown
    // nothing.
    EXPECT_TRUE(message_boxes.empty());
}

TEST_F(ReminderSchedulerTest, ALongTextIsCutToTheBuffer)
{
    std::u16string text(400, u'a');
    m_scheduler.setReminder(3, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), text.c_str());
    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    // The 259 characters kept and the terminator make 260; the other 141 of the 400 are dropped
    // without an error.
    EXPECT_EQ(all[0].user->text, std::u16string(259, u'a'));
    EXPECT_EQ(std::u16string(m_scheduler.modulePath), program_path) << "the text overran into the next field";
}

}
