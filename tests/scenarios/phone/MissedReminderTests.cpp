// Reminders nobody saw: a period that ended while the phone was off comes
// at the next start, marked missed with its due date, oldest first, and
// after Dismiss never again; a jump of the clock past a due day while the
// phone runs does the same at once; and thousands due at once wait behind
// one dialog, so each answer brings the next up at once.
#include "PhoneSessionFixture.h"

#include <TemporaryFolder.h>

#include <ShownScreen.h>

#include <user/WindowTree.h>

using namespace PhoneTest;
using Device::Key;

namespace {

// The reminder dialog's node in the window tree, or nullptr.
User::WindowNode const* reminder_node(User::WindowTree const& tree)
{
    // The node belongs to the tree passed in, so a caller must keep that tree for as long as it
    // uses the pointer.
    return User::find_node(tree, [](auto const& node) { return node.accessible.role == "reminder"; });
}

std::string front_value(Phone& phone)
{
    // Returns a copy of the text, since the tree it is read from ends with this function. Without
    // a dialog the result is empty, and a check that "Missed" is absent would then pass as well,
    // so callers check on_screen() first.
    auto tree = phone.device().tree();
    auto const* node = reminder_node(tree);
    return node ? node->accessible.value : std::string();
}

Device::TestDeviceOptions at_time(std::filesystem::path const& folder, char const* local_time)
{
    Device::TestDeviceOptions options;
    // Phones given the same folder one after another act as one phone that is switched off and on
    // again. The local time sets the moment at which it comes back.
    options.state_folder = folder;
    options.local_time = local_time;
    return options;
}

TEST(MissedReminders, ADueDayPassedWhileThePhoneWasOffComesOnceAtTheNextStart)
{
    // Declared outside the blocks so that it outlives them. The end of each block destroys its
    // Phone, which is the switching off, before the next one opens the same folder.
    TemporaryFolder folder("missed");
    {
        Phone phone(at_time(folder.path(), "2005-05-13T10:00:00"));
        // Gas, due on May 15, is registered before the phone bill of May 14, so the order expected
        // at the next start cannot be mere order of registration.
        phone.notify(wall(2005, 5, 15, 9, 0), wall(2005, 5, 15, 23, 59), u"Gas - $30.00\n5/15/05 9:00 AM");
        phone.notify(
            wall(2005, 5, 14, 10, 0), wall(2005, 5, 14, 23, 59), u"Phone bill - $45.90\n5/14/05 10:00 AM");
        phone.notify(wall(2005, 5, 20, 9, 0), wall(2005, 5, 20, 23, 59), u"Rent - $500.00\n5/20/05 9:00 AM");
        // Registered when its day was over already: nobody missed it.
        phone.notify(wall(2005, 5, 1, 9, 0), wall(2005, 5, 1, 23, 59), u"Old - $1.00\n5/1/05 9:00 AM");
        // It is May 13 and no registered period covers that day, so nothing may come up yet.
        phone.advance_minutes(1);
        EXPECT_EQ(phone.on_screen(), 0u);
    }
    {
        Phone phone(at_time(folder.path(), "2005-05-17T08:00:00"));
        // By May 17 the periods of May 14 and 15 have ended unseen. Rent on May 20 is still to
        // come, and Old was over before it was registered.
        ASSERT_EQ(phone.on_screen(), 2u) << "the two whose days passed while the phone was off";
        EXPECT_EQ(phone.caption(), u"Orlowen Alarm");
        std::string first = front_value(phone);
        // The text is matched only up to the slash after the day, which leaves the form of the
        // year open.
        EXPECT_NE(first.find("Missed: due 5/14/"), std::string::npos) << first;
        EXPECT_NE(first.find("Phone bill - $45.90"), std::string::npos) << "the oldest first: " << first;
        phone.shot("phone-missed-reminder");
        phone.device().press(Key::Soft1); // Dismiss
        ASSERT_EQ(phone.on_screen(), 1u);
        std::string second = front_value(phone);
        EXPECT_NE(second.find("Missed: due 5/15/"), std::string::npos) << second;
        EXPECT_NE(second.find("Gas"), std::string::npos) << second;
        phone.device().press(Key::Soft1);
        EXPECT_EQ(phone.on_screen(), 0u);
        EXPECT_EQ(phone.caption(), u"Vantrel") << "the program is in front again";
    }
    {
        Phone phone(at_time(folder.path(), "2005-05-17T09:00:00"));
        phone.advance_minutes(1);
        EXPECT_EQ(phone.on_screen(), 0u) << "dismissed for good";
        // All four still count: the two dismissed, Rent and Old. Dismissing ends the showing of a
        // reminder but does not remove its registration.
        EXPECT_EQ(phone.registered(), 4u) << "the registrations stay the program's";
    }
}

TEST(MissedReminders, OneLeftUnansweredComesAgainAtTheNextStart)
{
    TemporaryFolder folder("missed");
    {
        // Noon lies inside the period from 10:00 to 23:59, so the reminder is due although its
        // start has already passed, and it must not be called missed.
        Phone phone(at_time(folder.path(), "2005-05-14T12:00:00"));
        phone.notify(
            wall(2005, 5, 14, 10, 0), wall(2005, 5, 14, 23, 59), u"Phone bill - $45.90\n5/14/05 10:00 AM");
        phone.advance_minutes(1);
        ASSERT_EQ(phone.on_screen(), 1u) << "due today: the usual reminder";
        EXPECT_EQ(front_value(phone).find("Missed"), std::string::npos);
    }
    {
        // The first Phone ended with the dialog still open. The period closed on May 14 at 23:59,
        // so the same reminder now returns as a missed one.
        Phone phone(at_time(folder.path(), "2005-05-16T08:00:00"));
        ASSERT_EQ(phone.on_screen(), 1u) << "the phone went off with it unanswered";
        EXPECT_NE(front_value(phone).find("Missed: due 5/14/"), std::string::npos);
        // Snoozed, it comes back as the user asked, then is dismissed.
        phone.device().press(Key::Soft2);
        // Soft2 and Action together snooze the reminder: it leaves the screen at once and is back
        // after the five minutes below.
        phone.device().press(Key::Action);
        ASSERT_EQ(phone.on_screen(), 0u);
        phone.advance_minutes(5);
        ASSERT_EQ(phone.on_screen(), 1u);
        phone.device().press(Key::Soft1);
        EXPECT_EQ(phone.on_screen(), 0u) << phone.device().tree_json();
    }
    {
        Phone phone(at_time(folder.path(), "2005-05-16T09:00:00"));
        EXPECT_EQ(phone.on_screen(), 0u);
    }
}

TEST(MissedReminders, AClockJumpPastADueDayShowsItAtOnce)
{
    TemporaryFolder folder("missed");
    Phone phone(at_time(folder.path(), "2005-05-13T22:00:00"));
    phone.notify(
        wall(2005, 5, 14, 10, 0), wall(2005, 5, 14, 23, 59), u"Phone bill - $45.90\n5/14/05 10:00 AM");
    phone.notify(wall(2005, 5, 16, 10, 0), wall(2005, 5, 16, 23, 59), u"Gas - $30.00\n5/16/05 10:00 AM");
    phone.advance_minutes(1);
    EXPECT_EQ(phone.on_screen(), 0u);
    // A suspend from Friday night to Sunday morning.
    phone.clock_at("2005-05-15T08:00:00");
    // The jump passes both the start and the end of the May 14 period, so the clock never stood
    // inside it. The period of May 16 still lies ahead, which leaves one reminder.
    ASSERT_EQ(phone.on_screen(), 1u);
    EXPECT_NE(front_value(phone).find("Missed: due 5/14/"), std::string::npos) << front_value(phone);
    phone.device().press(Key::Soft1);
    EXPECT_EQ(phone.on_screen(), 0u);
    // The one still to come comes on its day, as usual.
    phone.clock_at("2005-05-16T10:00:00");
    // The clock stands exactly on the start time, so the first moment of a period already counts
    // as due.
    ASSERT_EQ(phone.on_screen(), 1u);
    EXPECT_EQ(front_value(phone).find("Missed"), std::string::npos) << front_value(phone);
}

TEST(MissedReminders, ThousandsDueAtOnceWaitBehindOneDialog)
{
    constexpr int due_at_once = 5000;
    Phone phone;
    phone.device().on_gui([&] {
        // The notification structures take pointers to writable text, so these are strings rather
        // than literals. They must live until CeSetUserNotificationEx has been called.
        std::u16string application = u"\\Program Files\\Vantrel\\Vantrel.exe";
        std::u16string title = u"Orlowen Alarm";
        for (int i = 0; i < due_at_once; ++i) {
            std::u16string arguments;
            std::u16string text = u"Bill ";
            // Digits are plain ASCII, so each can be widened on its own: 42 gives the arguments
            // "42" and the text "Bill 42". The loop over the answers needs every text to differ,
            // or it could not tell one dialog from the next.
            for (char c : std::to_string(i)) {
                arguments += char16_t(c);
                text += char16_t(c);
            }
            CE_NOTIFICATION_TRIGGER trigger {};
            trigger.dwSize = sizeof trigger;
            trigger.dwType = CNT_PERIOD;
            trigger.lpszApplication = application.data();
            trigger.lpszArguments = arguments.data();
            trigger.stStartTime = wall(2005, 5, 14, 11, 0);
            trigger.stEndTime = wall(2005, 5, 14, 23, 59);
            CE_USER_NOTIFICATION user {};
            user.ActionFlags = PUN_DIALOG;
            user.pwszDialogTitle = title.data();
            user.pwszDialogText = text.data();
            // A null handle asks for a new notification instead of changing an existing one. A
            // failed ASSERT leaves only this lambda, and the count after the clock jump then fails
            // too.
            ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr) << GetLastError();
        }
    });
    // All 5000 periods start at this minute, so they become due together.
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_EQ(phone.on_screen(), size_t(due_at_once));
    auto dialogs = [&] {
        auto tree = phone.device().tree();
        size_t count = 0;
        // The comparison adds 1 for each node with the reminder role, so a second dialog anywhere
        // in the tree would be counted.
        User::for_each_node(tree, [&](auto const& node) { count += node.accessible.role == "reminder"; });
        return count;
    };
    EXPECT_EQ(dialogs(), 1u) << "one dialog, the rest waiting behind it";
    std::string front = front_value(phone);
    for (int answered = 1; answered <= 3; ++answered) {
        phone.device().press(Key::Soft1);
        // The count falls by one with each answer, to 4999, 4998 and 4997, so a key press answers
        // only the reminder in front.
        ASSERT_EQ(phone.on_screen(), size_t(due_at_once - answered));
        std::string next = front_value(phone);
        EXPECT_NE(next, front) << "the next one is up at once";
        EXPECT_EQ(dialogs(), 1u);
        front = next;
    }
    auto content = phone.device().on_gui([] { return Device::read_shown_content(); });
    ASSERT_TRUE(content.reminder);
    EXPECT_EQ(content.reminder_count, size_t(due_at_once - 3));
    // The 5000 texts alone come to 43,890 characters, so a tree that carried the waiting reminders
    // could not stay under this limit.
    EXPECT_LT(content.tree_json.size(), 20'000u) << "what the page gets does not grow with those waiting";
}

}
