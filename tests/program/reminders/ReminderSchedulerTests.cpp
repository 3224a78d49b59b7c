// The reminder scheduler on the device's notification store: one
// notification per due however often it is set, exact matching of the
// program's path and the oid text, survival across a restart, and the
// failure paths (no work buffer, no room for a long handle list, an
// oversized notification).
#include "ReminderScheduler.h"

#include <kernel/Environment.h>
#include <kernel/FaultInjection.h>
#include <notify/NotificationStore.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct MessageBoxCall {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};
std::vector<MessageBoxCall> message_boxes;

}

// Stands in for the shell's message box: records what the program asked for.
extern "C" int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    message_boxes.push_back({ hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : u"", uType });
    return IDOK;
}

namespace {

constexpr char16_t program_path[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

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
        m_instance = static_cast<HINSTANCE>(Kernel::register_module({ program_path, {} }));
        m_scheduler.setUp(m_instance);
    }
    void TearDown() override
    {
        Kernel::clear_allocation_faults();
        Kernel::unregister_module(m_instance);
        ObjectStore::close();
    }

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
        CE_NOTIFICATION_TRIGGER trigger {};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = CNT_PERIOD;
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

    TemporaryFolder m_temporary { "reminders" };
    std::filesystem::path m_folder;
    HINSTANCE m_instance { nullptr };
    ReminderScheduler m_scheduler;
};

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
    EXPECT_EQ(m_scheduler.notification.pwszDialogText, m_scheduler.dialogText);
    EXPECT_EQ(m_scheduler.notification.pwszSound, m_scheduler.soundFile);
    EXPECT_EQ(m_scheduler.notification.nMaxSound, 260u);
}

TEST_F(ReminderSchedulerTest, SettingTwiceLeavesOneNotificationWithTheSecondTextAndTimes)
{
    HANDLE first
        = m_scheduler.setReminder(7, at(2005, 5, 14, 22, 31), at(2005, 5, 14, 23, 59), u"Rent $500.00");
    ASSERT_NE(first, nullptr);
    HANDLE second = m_scheduler.setReminder(7, at(2005, 6, 1, 8, 0), at(2005, 6, 1, 23, 59), u"Rent $550.00");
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

    m_scheduler.clearReminder(12);
    EXPECT_EQ(m_scheduler.findNotification(12), nullptr);
    EXPECT_EQ(m_scheduler.findNotification(120), hundred_twenty);
    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].trigger.arguments, u"120");
}

TEST_F(ReminderSchedulerTest, ArgumentsAreTheOidInPlainDecimal)
{
    m_scheduler.setReminder(4294967295u, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"max");
    m_scheduler.setReminder(0, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"zero");
    auto all = notifications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].trigger.arguments, u"4294967295");
    EXPECT_EQ(all[1].trigger.arguments, u"0");
}

TEST_F(ReminderSchedulerTest, ClearingWithoutAReminderDoesNothing)
{
    HANDLE other = register_foreign(program_path, u"99");
    m_scheduler.clearReminder(5);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_TRUE(message_boxes.empty());
    EXPECT_EQ(m_scheduler.findNotification(99), other);
}

TEST_F(ReminderSchedulerTest, OtherProgramsAndOtherPathsAreNeverTouched)
{
    HANDLE other_program = register_foreign(u"\\Windows\\calendar.exe", u"12", u"calendar");
    HANDLE other_copy = register_foreign(u"\\Storage Card\\Vantrel.exe", u"12", u"other copy");
    HANDLE other_case = register_foreign(u"\\program files\\vantrel\\vantrel.exe", u"12", u"other case");
    HANDLE no_arguments = register_foreign(program_path, nullptr, u"no arguments");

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
    ASSERT_TRUE(ObjectStore::commit());
    ObjectStore::close();
    ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));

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
    EXPECT_NE(added, existing);
    EXPECT_EQ(notifications().size(), 2u);
    EXPECT_EQ(message_boxes.size(), 3u);
}

TEST_F(ReminderSchedulerTest, BeyondAThousandNotificationsTheSearchStillFindsTheDue)
{
    for (int i = 0; i < 1000; ++i)
        register_foreign(u"\\Windows\\other.exe", u"1");
    HANDLE mine = m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(m_scheduler.findNotification(5), mine) << "listed last, after the first thousand";
    EXPECT_TRUE(message_boxes.empty());

    // Setting again replaces it and clearing removes it: no second copy.
    EXPECT_EQ(m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"again"), mine);
    EXPECT_EQ(notifications().size(), 1001u);
    m_scheduler.clearReminder(5);
    EXPECT_EQ(notifications().size(), 1000u);
    EXPECT_EQ(m_scheduler.findNotification(5), nullptr);
}

TEST_F(ReminderSchedulerTest, NoRoomForTheLongerHandleListShowsOutOfMemoryAndFindsNothing)
{
    for (int i = 0; i < 1000; ++i)
        register_foreign(u"\\Windows\\other.exe", u"1");
    HANDLE mine = m_scheduler.setReminder(5, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), u"mine");
    ASSERT_NE(mine, nullptr);

    // The first allocation is the work buffer, the second the longer list.
    Kernel::fail_allocation_after(2);
    EXPECT_EQ(m_scheduler.findNotification(5), nullptr);
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].text, u"Out of Memory");
    EXPECT_EQ(message_boxes[0].caption, u"Error");
    EXPECT_EQ(message_boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(m_scheduler.findNotification(5), mine) << "the next search has the memory again";
}

TEST_F(ReminderSchedulerTest, ANotificationTooLargeForTheWorkBufferIsSkipped)
{
    std::u16string huge(4000, u'x');
    CE_NOTIFICATION_TRIGGER trigger {};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_PERIOD;
    trigger.lpszApplication = const_cast<WCHAR*>(program_path);
    trigger.lpszArguments = const_cast<WCHAR*>(u"6");
    trigger.stStartTime = at(2005, 5, 12, 9, 0);
    trigger.stEndTime = at(2005, 5, 12, 23, 59);
    CE_USER_NOTIFICATION user {};
    user.ActionFlags = PUN_DIALOG;
    user.pwszDialogTitle = huge.data();
    user.pwszDialogText = huge.data();
    ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
    HANDLE small = register_foreign(program_path, u"6");
    EXPECT_EQ(m_scheduler.findNotification(6), small);
}

TEST_F(ReminderSchedulerTest, ALongTextIsCutToTheBuffer)
{
    std::u16string text(400, u'a');
    m_scheduler.setReminder(3, at(2005, 5, 12, 9, 0), at(2005, 5, 12, 23, 59), text.c_str());
    auto all = notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].user->text, std::u16string(259, u'a'));
    EXPECT_EQ(std::u16string(m_scheduler.modulePath), program_path) << "the text overran into the next field";
}

}
