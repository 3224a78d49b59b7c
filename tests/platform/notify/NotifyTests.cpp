// The notification calls as the reminder scheduler relies on them:
// registering and replacing in place, the handle list and its size rule,
// the CeGetUserNotification buffer with its pointers and size, removal,
// failures, persistence in the object store file and the presentation state
// the device keeps.
#include <kernel/Environment.h>
#include <notify/NotificationStore.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <notify.h>
#include <winbase.h>
#include <windef.h>
#include <winerror.h>

#include <filesystem>
#include <sqlite3.h>
#include <vector>

namespace {

// Exercises the notification calls against an object store opened in a temporary state folder. A
// Registration owns the trigger, the user part and the strings they point to; the NotifyTest
// fixture opens the store, lists handles, fetches information buffers and imitates a restart.
// Changes stay pending until ObjectStore::commit, and rollback_pending undoes them, so tests
// commit at the point they want to return to. Three tests also open the store file through a
// second SQLite connection, which sees and makes only committed changes.
std::u16string text_of(WCHAR const* text)
{
    return text ? std::u16string(text) : u"<null>";
}

// Month and day count from 1. Seconds, milliseconds and the day of the week stay 0; a test that
// needs seconds sets them itself.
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

// A registration as the reminder scheduler builds it, with its own buffers.
struct Registration {
    WCHAR application[MAX_PATH] = u"\\Program Files\\Vantrel\\Vantrel.exe";
    WCHAR arguments[128] = u"12";
    WCHAR title[260] = u"Orlowen Alarm";
    WCHAR text[260] = u"Phone bill";
    WCHAR sound[260] = u"alarm1.wav";
    CE_NOTIFICATION_TRIGGER trigger {};
    CE_USER_NOTIFICATION user {};

    // The pointers lead into this object's own arrays, so changing an array changes what the next
    // set() sends. A copied Registration would still point into the original.
    Registration()
    {
        trigger.dwSize = sizeof(CE_NOTIFICATION_TRIGGER);
        trigger.dwType = CNT_PERIOD;
        trigger.lpszApplication = application;
        trigger.lpszArguments = arguments;
        trigger.stStartTime = at(2005, 5, 14, 22, 31);
        trigger.stEndTime = at(2005, 5, 14, 23, 59);
        user.ActionFlags = PUN_DIALOG;
        user.pwszDialogTitle = title;
        user.pwszDialogText = text;
        user.pwszSound = sound;
        // The capacity of the sound array in units, not the length of the name in it.
        user.nMaxSound = 260;
    }
    // A null handle registers a new notification; an existing one replaces that notification in
    // place.
    HANDLE set(HANDLE handle = nullptr) { return CeSetUserNotificationEx(handle, &trigger, &user); }
};

class NotifyTest : public ::testing::Test {
protected:
    // The state folder is set before the store file inside it is opened.
    void SetUp() override
    {
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));
    }
    // Runs before the fixture's members are destroyed, so the store is closed by the time its
    // temporary folder goes.
    void TearDown() override { ObjectStore::close(); }
    // A new process on the same device: what was committed is all there is.
    void restart()
    {
        ASSERT_TRUE(ObjectStore::commit());
        ObjectStore::close();
        ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));
    }
    // Asks for the count first and then fetches that many handles. With no notifications the
    // second call again has size 0, which must still succeed.
    std::vector<HANDLE> handles()
    {
        DWORD needed = 0;
        CeGetUserNotificationHandles(nullptr, 0, &needed);
        std::vector<HANDLE> list(needed);
        DWORD count = 0;
        EXPECT_TRUE(CeGetUserNotificationHandles(list.data(), static_cast<DWORD>(list.size()), &count));
        EXPECT_EQ(count, needed);
        return list;
    }
    // The buffer of one notification, fetched the documented way.
    std::vector<BYTE> info(HANDLE handle)
    {
        // The size query is reported as a failure with ERROR_INSUFFICIENT_BUFFER, although it
        // delivers the size; the second call must report the same size on success.
        DWORD needed = 0;
        SetLastError(0);
        EXPECT_FALSE(CeGetUserNotification(handle, 0, &needed, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        DWORD again = 0;
        EXPECT_TRUE(CeGetUserNotification(handle, needed, &again, buffer.data()));
        EXPECT_EQ(again, needed);
        // The pointers inside the information lead into this same allocation, so a caller has to
        // keep the returned vector for as long as it uses the header.
        return buffer;
    }

    TemporaryFolder m_temporary { "notify" };
    std::filesystem::path m_folder;
};

TEST_F(NotifyTest, RegistersAndReadsBackACopyInOneBuffer)
{
    Registration registration;
    HANDLE handle = registration.set();
    ASSERT_NE(handle, nullptr);
    // The system copied every string: the caller's buffers may change.
    lstrcpyW(registration.text, u"changed afterwards");
    // Both a user string and a trigger string are changed, so a stored pointer in either part
    // would show up below.
    lstrcpyW(registration.arguments, u"99");

    auto buffer = info(handle);
    auto const* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data());
    EXPECT_EQ(header->hNotification, handle);
    EXPECT_EQ(header->dwStatus, 0u);
    BYTE const* begin = buffer.data();
    BYTE const* end = begin + buffer.size();
    // The end is exclusive: a pointer just past the last byte does not count as inside.
    auto inside = [&](void const* pointer) {
        auto const* p = static_cast<BYTE const*>(pointer);
        return p >= begin && p < end;
    };
    // These checks end the test on failure, because both pointers are dereferenced next.
    ASSERT_TRUE(inside(header->pcent));
    ASSERT_TRUE(inside(header->pceun));
    auto const& trigger = *header->pcent;
    EXPECT_EQ(trigger.dwSize, sizeof(CE_NOTIFICATION_TRIGGER));
    EXPECT_EQ(trigger.dwType, static_cast<DWORD>(CNT_PERIOD));
    EXPECT_TRUE(inside(trigger.lpszApplication));
    EXPECT_TRUE(inside(trigger.lpszArguments));
    EXPECT_EQ(text_of(trigger.lpszApplication), u"\\Program Files\\Vantrel\\Vantrel.exe");
    EXPECT_EQ(text_of(trigger.lpszArguments), u"12");
    EXPECT_EQ(trigger.stStartTime.wHour, 22);
    EXPECT_EQ(trigger.stEndTime.wMinute, 59);
    auto const& user = *header->pceun;
    EXPECT_EQ(user.ActionFlags, static_cast<DWORD>(PUN_DIALOG));
    EXPECT_EQ(text_of(user.pwszDialogTitle), u"Orlowen Alarm");
    EXPECT_EQ(text_of(user.pwszDialogText), u"Phone bill");
    EXPECT_EQ(text_of(user.pwszSound), u"alarm1.wav");
    EXPECT_EQ(user.nMaxSound, 260u);
    // The last string ends exactly at the end of the bytes reported.
    WCHAR const* last = user.pwszSound;
    EXPECT_EQ(reinterpret_cast<BYTE const*>(last + lstrlenW(last) + 1), end);
}

TEST_F(NotifyTest, ReplacingKeepsTheHandleAndOneNotification)
{
    Registration registration;
    HANDLE handle = registration.set();
    ASSERT_NE(handle, nullptr);
    // Text and times change together, so the checks below see both the user part and the trigger
    // replaced.
    lstrcpyW(registration.text, u"second text");
    registration.trigger.stStartTime = at(2005, 6, 1, 9, 0);
    registration.trigger.stEndTime = at(2005, 6, 1, 23, 59);
    EXPECT_EQ(registration.set(handle), handle);

    auto list = handles();
    // A replacement stored as a second row would give two entries here.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], handle);
    auto buffer = info(handle);
    auto const* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data());
    EXPECT_EQ(text_of(header->pceun->pwszDialogText), u"second text");
    EXPECT_EQ(header->pcent->stStartTime.wMonth, 6);
}

TEST_F(NotifyTest, HandleListSizeRule)
{
    // A value other than 0 goes in, so the 0 afterwards must have been written by the call.
    DWORD needed = 77;
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &needed));
    EXPECT_EQ(needed, 0u);

    Registration registration;
    HANDLE first = registration.set();
    HANDLE second = registration.set();
    HANDLE third = registration.set();
    ASSERT_TRUE(first && second && third);

    // A recognisable value that no registration here gets; finding it unchanged shows that the
    // failed call wrote nothing.
    HANDLE const untouched = reinterpret_cast<HANDLE>(uintptr_t(0x5A5A));
    HANDLE array[2] = { untouched, untouched };
    SetLastError(0);
    EXPECT_FALSE(CeGetUserNotificationHandles(array, 2, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The full count is reported on failure too, so the caller knows to come back with room for 3.
    EXPECT_EQ(needed, 3u);
    EXPECT_EQ(array[0], untouched) << "an array too small was written";
    EXPECT_EQ(array[1], untouched) << "an array too small was written";
    HANDLE all[3] = {};
    EXPECT_TRUE(CeGetUserNotificationHandles(all, 3, &needed));
    // Handles are listed in the order of registration.
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(all[1], second);
    EXPECT_EQ(all[2], third);
    SetLastError(0);
    // A null array is accepted only together with size 0; claiming 3 entries without giving an
    // array is a bad parameter.
    EXPECT_FALSE(CeGetUserNotificationHandles(nullptr, 3, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(NotifyTest, BufferSizeRules)
{
    Registration registration;
    HANDLE handle = registration.set();
    DWORD needed = 0;
    ASSERT_FALSE(CeGetUserNotification(handle, 0, &needed, nullptr));
    // Sixteen spare bytes filled with a marker follow the real size, so that writing too far is
    // visible and stays within the vector.
    std::vector<BYTE> buffer(needed + 16, 0xAB);
    SetLastError(0);
    DWORD reported = 0;
    // One byte short is the closest failing size. The call must report the full size and leave the
    // buffer alone.
    EXPECT_FALSE(CeGetUserNotification(handle, needed - 1, &reported, buffer.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reported, needed);
    EXPECT_EQ(buffer[0], 0xAB) << "a failed call wrote into the buffer";
    // The call is told about the spare bytes and may still touch only those it reports, so the
    // first byte after them keeps its marker.
    EXPECT_TRUE(CeGetUserNotification(handle, needed + 16, &reported, buffer.data()));
    EXPECT_EQ(buffer[needed], 0xAB) << "wrote past the bytes it reported";
    // The size the reminder search gives: a notification of this shape fits.
    EXPECT_LT(needed, 8192u);
}

TEST_F(NotifyTest, UnknownHandlesFail)
{
    Registration registration;
    HANDLE handle = registration.set();
    // A removed handle stands for the unknown one: it was valid once, and reading, removing and
    // replacing must each refuse it.
    ASSERT_TRUE(CeClearUserNotification(handle));
    std::vector<BYTE> buffer(8192);
    DWORD needed = 5;
    SetLastError(0);
    EXPECT_FALSE(CeGetUserNotification(handle, 8192, &needed, buffer.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(CeClearUserNotification(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    // Replacing does not fall back to registering anew, which would hand the caller a different
    // handle than it asked for.
    EXPECT_EQ(registration.set(handle), nullptr) << "replacing a removed notification";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(handles().empty());
}

TEST_F(NotifyTest, HandlesAreNeverReused)
{
    Registration registration;
    HANDLE first = registration.set();
    // Removing the only registration would let a scheme based on the highest remaining row give
    // out the same number again.
    ASSERT_TRUE(CeClearUserNotification(first));
    HANDLE second = registration.set();
    EXPECT_NE(second, first);
    // One rolled back is not handed out again either.
    ASSERT_TRUE(ObjectStore::commit());
    // Taken after the commit, so the rollback drops this registration alone and leaves second in
    // place.
    HANDLE rolled_back = registration.set();
    ObjectStore::rollback_pending();
    HANDLE third = registration.set();
    EXPECT_NE(third, rolled_back);
    EXPECT_NE(third, second);
    // From here the counter has to come from the file, since the store was closed and opened
    // again.
    restart();
    ASSERT_TRUE(CeClearUserNotification(third));
    HANDLE fourth = registration.set();
    for (HANDLE earlier : { first, second, rolled_back, third })
        EXPECT_NE(fourth, earlier);
    EXPECT_NE(fourth, nullptr);

    // The counter reaches the file with the commit, so a later process
    // starts above every handle handed out, also with the highest removed.
    ASSERT_TRUE(CeClearUserNotification(fourth));
    ASSERT_TRUE(ObjectStore::commit());
    // A separate connection reads what is in the file, not what the store remembers.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ObjectStore::store_file_in(m_folder).c_str(), &other), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  other, "SELECT value FROM notify_meta WHERE name = 'next_handle'", -1, &statement, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The saved value must lie above the highest handle given out: if fourth were 5, anything from
    // 6 up passes and 5 fails.
    EXPECT_GT(static_cast<uint64_t>(sqlite3_column_int64(statement, 0)), reinterpret_cast<uintptr_t>(fourth));
    sqlite3_finalize(statement);
    sqlite3_close(other);
}

TEST_F(NotifyTest, RegistrationsOutliveTheProcessAndFollowTheTransaction)
{
    Registration registration;
    HANDLE kept = registration.set();
    restart();
    auto list = handles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], kept);

    HANDLE dropped = registration.set();
    ASSERT_NE(dropped, nullptr);
    // A pending registration is already visible to the calls, before any commit.
    EXPECT_EQ(handles().size(), 2u);
    ObjectStore::rollback_pending();
    list = handles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], kept);
    DWORD needed = 0;
    // The size query that usually ends in ERROR_INSUFFICIENT_BUFFER must name the handle as
    // invalid here, so a dropped notification is not mistaken for one that needs room.
    SetLastError(0);
    EXPECT_FALSE(CeGetUserNotification(dropped, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A replacement and a state change rolled back leave the committed
    // registration as it was.
    uint64_t id = reinterpret_cast<uintptr_t>(kept);
    lstrcpyW(registration.text, u"not kept");
    ASSERT_EQ(registration.set(kept), kept);
    ASSERT_FALSE(Notify::set_presentation_state(id, Notify::PresentationState::Shown).is_error());
    // Shows that the replacement did take effect while pending; without this the rollback check
    // below would prove nothing.
    EXPECT_EQ(Notify::find_notification(id).value()->user->text, u"not kept");
    ObjectStore::rollback_pending();
    auto found = Notify::find_notification(id);
    ASSERT_TRUE(found && found.value());
    EXPECT_EQ(found.value()->user->text, u"Phone bill");
    // The state goes back together with the text, so both belong to the same transaction.
    EXPECT_EQ(found.value()->state, Notify::PresentationState::Pending);
}

// What the store remembers between calls (the tables, the rows) follows a
// rollback and another connection's commit, also one that removes rows or
// the tables themselves.
TEST_F(NotifyTest, RememberedStateFollowsRollbacksAndOtherConnections)
{
    Registration registration;
    EXPECT_TRUE(handles().empty());
    // No commit has happened yet, so the tables made for this first registration are pending as
    // well.
    HANDLE rolled_back = registration.set();
    ASSERT_NE(rolled_back, nullptr);
    EXPECT_EQ(handles().size(), 1u);
    ObjectStore::rollback_pending(); // the tables' creation goes too
    EXPECT_TRUE(handles().empty());
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(CeGetUserNotification(rolled_back, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE kept = registration.set();
    ASSERT_NE(kept, nullptr);
    // The other connection can only find the table and the row once they are committed. The read
    // after it lets the store remember the row before it is deleted from outside.
    ASSERT_TRUE(ObjectStore::commit());
    EXPECT_FALSE(info(kept).empty());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ObjectStore::store_file_in(m_folder).c_str(), &other), SQLITE_OK);
    // Waits up to 2000 milliseconds for a lock instead of failing at once when the store holds the
    // file.
    sqlite3_busy_timeout(other, 2000);
    // An ASSERT in a lambda leaves only the lambda, so the test goes on after a failed statement;
    // the SQL text is printed to identify it.
    auto run = [&](char const* sql) {
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    run("DELETE FROM notifications");
    EXPECT_TRUE(handles().empty()) << "another connection's commit was not seen";
    SetLastError(0);
    EXPECT_FALSE(CeGetUserNotification(kept, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A missing table must read as an empty list, and the next registration has to create it again
    // although the store has seen it before.
    run("DROP TABLE notifications");
    EXPECT_TRUE(handles().empty());
    HANDLE again = registration.set();
    ASSERT_NE(again, nullptr) << "the tables were not made again";
    ASSERT_TRUE(ObjectStore::commit());
    EXPECT_EQ(handles().size(), 1u);
    sqlite3_close(other);
}

TEST_F(NotifyTest, MalformedRegistrationsFail)
{
    struct Case {
        char const* name;
        void (*spoil)(Registration&);
        bool without_user;
    };
    // In the first row 52 is three DWORDs (12), two 4-byte pointers (8) and two SYSTEMTIMEs (32),
    // so it is wrong only where pointers are wider. 29 February fails because 2005 is no leap
    // year. The event row changes only the type and leaves dwEvent at 0.
    Case const cases[] = {
        { "32-bit record size", [](Registration& r) { r.trigger.dwSize = 52; }, false },
        { "unknown type", [](Registration& r) { r.trigger.dwType = 9; }, false },
        { "no such date", [](Registration& r) { r.trigger.stStartTime = at(2005, 2, 29, 8, 0); }, false },
        { "dialog without title", [](Registration& r) { r.user.pwszDialogTitle = nullptr; }, false },
        { "dialog without text", [](Registration& r) { r.user.pwszDialogText = nullptr; }, false },
        { "period without user notification", [](Registration&) {}, true },
        { "time trigger without application",
            [](Registration& r) {
                r.trigger.dwType = CNT_TIME;
                r.trigger.lpszApplication = nullptr;
            },
            false },
        { "event trigger without event", [](Registration& r) { r.trigger.dwType = CNT_EVENT; }, false },
    };
    for (auto const& row : cases) {
        // Built anew for each row, so that exactly one thing is wrong at a time and no fault
        // carries over to the next.
        Registration registration;
        row.spoil(registration);
        SetLastError(0);
        HANDLE handle = CeSetUserNotificationEx(
            nullptr, &registration.trigger, row.without_user ? nullptr : &registration.user);
        EXPECT_EQ(handle, nullptr) << row.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << row.name;
    }
    SetLastError(0);
    EXPECT_EQ(CeSetUserNotificationEx(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A refused registration must not leave a row behind, even if its call returned null.
    EXPECT_TRUE(handles().empty());
}

TEST_F(NotifyTest, APeriodEndingBeforeItsStartIsKeptAsGiven)
{
    // A due at 23:59:30 gets the end 23:59:00 of its day; refusing it would
    // silently drop the user's reminder.
    Registration registration;
    // The seconds are set apart because at() leaves them 0: the start becomes 23:59:30 and the end
    // stays 23:59:00, 30 seconds earlier.
    registration.trigger.stStartTime = at(2005, 5, 14, 23, 59);
    registration.trigger.stStartTime.wSecond = 30;
    registration.trigger.stEndTime = at(2005, 5, 14, 23, 59);
    HANDLE handle = CeSetUserNotificationEx(nullptr, &registration.trigger, &registration.user);
    ASSERT_NE(handle, nullptr);
    std::vector<BYTE> buffer(8192);
    DWORD needed = 0;
    ASSERT_TRUE(CeGetUserNotification(handle, DWORD(buffer.size()), &needed, buffer.data()));
    auto const* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data());
    // Both times come back unchanged; neither is moved to make the period run forward.
    EXPECT_EQ(header->pcent->stStartTime.wSecond, 30);
    EXPECT_EQ(header->pcent->stEndTime.wSecond, 0);
    EXPECT_EQ(header->pcent->stEndTime.wMinute, 59);
}

TEST_F(NotifyTest, EventTriggerWithoutUserNotification)
{
    Registration registration;
    registration.trigger.dwType = CNT_EVENT;
    // An event trigger needs an event: the same type with dwEvent 0 is among the malformed
    // registrations. Unlike a period, it may come without a user part.
    registration.trigger.dwEvent = NOTIFICATION_EVENT_WAKEUP;
    registration.trigger.lpszArguments = nullptr;
    HANDLE handle = CeSetUserNotificationEx(nullptr, &registration.trigger, nullptr);
    ASSERT_NE(handle, nullptr);
    auto buffer = info(handle);
    auto const* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data());
    // Missing parts come back as null pointers, not as pointers to empty records or strings.
    EXPECT_EQ(header->pceun, nullptr);
    EXPECT_EQ(header->pcent->lpszArguments, nullptr) << "a string not given stays absent";
    EXPECT_EQ(header->pcent->dwEvent, static_cast<DWORD>(NOTIFICATION_EVENT_WAKEUP));
}

TEST_F(NotifyTest, PresentationStateIsKeptByTheDevice)
{
    Registration registration;
    HANDLE handle = registration.set();
    uint64_t id = reinterpret_cast<uintptr_t>(handle);
    ASSERT_FALSE(Notify::set_presentation_state(id, Notify::PresentationState::Shown).is_error());
    auto buffer = info(handle);
    // The device's own state reaches programs through dwStatus: once shown, the notification reads
    // as signalled, where a new one reads 0.
    EXPECT_EQ(reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data())->dwStatus,
        static_cast<DWORD>(CNS_SIGNALLED));

    // The last argument is the time the snooze ends, and it is stored with the state.
    ASSERT_FALSE(Notify::set_presentation_state(id, Notify::PresentationState::Snoozed, 1234).is_error());
    auto found = Notify::find_notification(id);
    ASSERT_TRUE(found && found.value());
    EXPECT_EQ(found.value()->state, Notify::PresentationState::Snoozed);
    EXPECT_EQ(found.value()->snoozed_until, 1234);

    // Takes the application's name instead of a handle, and it ends a snooze as well.
    EXPECT_TRUE(CeHandleAppNotifications(registration.application));
    found = Notify::find_notification(id);
    EXPECT_EQ(found.value()->state, Notify::PresentationState::Dismissed);

    // A new registration in place starts presentation afresh.
    EXPECT_EQ(registration.set(handle), handle);
    EXPECT_EQ(Notify::find_notification(id).value()->state, Notify::PresentationState::Pending);
    // No registration has this id, so the state change must fail instead of creating one.
    EXPECT_EQ(Notify::set_presentation_state(9999, Notify::PresentationState::Shown).error(),
        static_cast<Kernel::ErrorCode>(ERROR_INVALID_HANDLE));

    auto all = Notify::all_notifications();
    ASSERT_TRUE(all);
    ASSERT_EQ(all.value().size(), 1u);
    // The listing gives the strings in the store's own records, without the packed buffer that the
    // CE call uses.
    EXPECT_EQ(all.value()[0].user->title, u"Orlowen Alarm");
    EXPECT_EQ(all.value()[0].trigger.application, u"\\Program Files\\Vantrel\\Vantrel.exe");
}

TEST_F(NotifyTest, AReadOnlyStoreWithoutNotificationsListsNone)
{
    // No registration has been made in this store, so after reopening it read-only the listing
    // cannot create what it lacks and must still succeed.
    ASSERT_TRUE(ObjectStore::commit());
    ObjectStore::close();
    ASSERT_TRUE(ObjectStore::open_read_only(ObjectStore::store_file_in(m_folder)));
    DWORD needed = 5;
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &needed));
    EXPECT_EQ(needed, 0u);
    Registration registration;
    // A failed write comes back as a null handle.
    EXPECT_EQ(registration.set(), nullptr);
}

// The keyed search, found as a program finds it, stays in step with every
// change of the registrations: a new one, a replacement that changes the
// key, a removal, a rollback, a restart and another connection's commit.
TEST_F(NotifyTest, TheKeyedSearchFollowsEveryChange)
{
    // The function is looked up by name at run time, so this also checks that coredll.dll exports
    // it.
    auto find = reinterpret_cast<PFN_CeFindUserNotification>(
        GetProcAddressW(GetModuleHandleW(u"coredll.dll"), u"CeFindUserNotification"));
    ASSERT_NE(find, nullptr);
    Registration registration;
    // The handle starts with a junk value and the call must return TRUE: no match is a success
    // that writes null, not a failure that leaves the handle alone.
    auto found = [&](WCHAR const* arguments, DWORD size = 8192) {
        HANDLE handle = reinterpret_cast<HANDLE>(uintptr_t(0xBAD));
        EXPECT_TRUE(find(registration.application, arguments, size, &handle));
        return handle;
    };
    EXPECT_EQ(found(u"12"), nullptr) << "no tables yet";

    HANDLE twelve = registration.set();
    EXPECT_EQ(found(u"12"), twelve);
    // The arguments must match as a whole; the beginning of "12" does not find it.
    EXPECT_EQ(found(u"1"), nullptr);
    EXPECT_EQ(found(u"12", 100), nullptr) << "its information does not fit 100 bytes";
    // The limit is inclusive. The size comes from info(), so search and retrieval have to agree on
    // how large the notification is.
    EXPECT_EQ(found(u"12", DWORD(info(twelve).size())), twelve) << "exactly its size fits";

    lstrcpyW(registration.arguments, u"13");
    EXPECT_EQ(registration.set(twelve), twelve);
    EXPECT_EQ(found(u"12"), nullptr) << "the replacement took its old key with it";
    EXPECT_EQ(found(u"13"), twelve);

    lstrcpyW(registration.arguments, u"14");
    HANDLE fourteen = registration.set();
    // Commits twelve under its new key and fourteen together, so the rollback below undoes only
    // the removal.
    ASSERT_TRUE(ObjectStore::commit());
    EXPECT_TRUE(CeClearUserNotification(twelve));
    EXPECT_EQ(found(u"13"), nullptr);
    ObjectStore::rollback_pending();
    EXPECT_EQ(found(u"13"), twelve) << "the rollback brought the removed one back";

    // This one has the same application and arguments as fourteen, so the key is held twice and
    // the search has to choose.
    HANDLE rolled_back = registration.set();
    EXPECT_EQ(found(u"14"), fourteen) << "the older registration is listed first";
    ObjectStore::rollback_pending();
    // Twelve and fourteen remain; only the duplicate was pending.
    EXPECT_EQ(handles().size(), 2u);

    restart();
    EXPECT_EQ(found(u"14"), fourteen);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ObjectStore::store_file_in(m_folder).c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 2000);
    // The rows stay and only their arguments are cleared, so a search that merely checked whether
    // the row still exists would wrongly find fourteen.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE notifications SET arguments = NULL WHERE arguments IS NOT NULL",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(found(u"14"), nullptr) << "another connection's commit was not seen";
    // Confirms that the duplicate really was registered; otherwise the check that the older one
    // comes first would have had nothing to choose between.
    EXPECT_NE(rolled_back, nullptr);

    SetLastError(0);
    HANDLE handle = nullptr;
    // The application name and the place for the result are both required, and leaving out either
    // one makes the call fail.
    EXPECT_FALSE(find(nullptr, u"14", 8192, &handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(find(registration.application, u"14", 8192, nullptr));
}

}
