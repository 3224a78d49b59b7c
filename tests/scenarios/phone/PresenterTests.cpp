// The notification presenter: its period rules as a table, then on a phone
// with the program: a notification appears at its start time and not
// before, over the program's screen without touching it; Dismiss keeps it
// away; Snooze brings it back after the chosen time; a period that is over
// never shows; one already running shows at device start.
#include "PhoneSessionFixture.h"

#include <kernel/CivilTime.h>

using namespace PhoneTest;
using Device::Key;
using Device::PresenterDecision;
using Notify::PresentationState;

namespace {

// Ticks for a moment in May 2005, the form in which the rules take the current time, the snooze
// end and the last look. The result of the conversion is dereferenced unchecked, so pass only days
// and times the calendar has.
Kernel::Ticks at(int day, int hour, int minute)
{
    return *Kernel::ticks_from_civil({ 2005, 5, day, hour, minute, 0, 0, 0 });
}

// Builds the notification the rule tables start from: a period trigger that asks for a dialog,
// pending and not snoozed unless told otherwise. Rows that need another kind change one field of a
// copy, so that field alone accounts for a different result.
Notify::Notification period(Kernel::CivilTime start, Kernel::CivilTime end,
    PresentationState state = PresentationState::Pending,
    std::optional<Kernel::Ticks> snoozed_until = std::nullopt)
{
    Notify::Notification n;
    n.handle = 1;
    n.trigger.type = CNT_PERIOD;
    n.trigger.start = start;
    n.trigger.end = end;
    // The user record is optional in a notification. It has to be filled here because the tests
    // reach through it to change the action flags.
    n.user = Notify::UserRecord { PUN_DIALOG, u"Orlowen Alarm", u"Rent", {}, 0, 0 };
    n.state = state;
    n.snoozed_until = snoozed_until;
    return n;
}

// Civil time, not ticks, because a trigger stores its start and end as calendar fields; at() gives
// the same day in ticks for comparing with the clock.
constexpr Kernel::CivilTime may14(int hour, int minute)
{
    return { 2005, 5, 14, hour, minute, 0, 0, 0 };
}

// One row of the decision table. A row that leaves out the last field gets a last look at 10:00 on
// 14 May, an hour before the usual 11:00 start, so nothing counts as ended before that look. A row
// that passes nullopt has no last look at all.
struct DecisionCase {
    char const* name;
    Notify::Notification notification;
    Kernel::Ticks now;
    bool on_screen;
    PresenterDecision expected;
    // When the presenter looked last, before this look.
    std::optional<Kernel::Ticks> watched_until { at(14, 10, 0) };
};

// Each row gives the whole input of one decision: the notification, the time now, whether its
// dialog is up and when the presenter last looked. No device is started, so the rules are tested
// apart from windows and timers.
TEST(PresenterRules, ShowOncePerPeriodUntilDismissed)
{
    // The period is the same for each snoozed row; only the end of the snooze varies.
    auto snoozed = [](Kernel::Ticks until) {
        return period(may14(11, 0), may14(23, 59), PresentationState::Snoozed, until);
    };
    auto not_dialog = period(may14(11, 0), may14(23, 59));
    // Assigning replaces PUN_DIALOG rather than adding to it, so the record is still there but no
    // longer asks for a dialog.
    not_dialog.user->action_flags = PUN_LED;
    auto timed = period(may14(11, 0), may14(23, 59));
    // Same times as a row that shows at 12:00, so only the trigger type can hold this one back.
    timed.trigger.type = CNT_TIME;
    auto bad_date = period({ 2005, 2, 0, 30, 11, 0, 0, 0 }, may14(23, 59));
    // The start is inclusive and the end exclusive: for 11:00 to 23:59, 10:59 leaves, 11:00 shows
    // and 23:59 leaves. A pending period is missed only if its end falls after the last look:
    // ended 23:59 on the 14th, last look 9:00 that day, now the 16th, gives ShowMissed, while a
    // last look on the 15th gives Leave. One already in the Shown state is missed even with that
    // later look, since nobody answered it. When the end precedes the start, the start is the
    // moment that counts: a look at 10:59 misses 11:00, one at 11:02 does not.
    DecisionCase const cases[] = {
        { "before its start", period(may14(11, 0), may14(23, 59)), at(14, 10, 59), false,
            PresenterDecision::Leave },
        { "at its start", period(may14(11, 0), may14(23, 59)), at(14, 11, 0), false,
            PresenterDecision::Show },
        { "inside the period (device start)", period(may14(11, 0), may14(23, 59)), at(14, 20, 0), false,
            PresenterDecision::Show },
        { "up already", period(may14(11, 0), may14(23, 59), PresentationState::Shown), at(14, 12, 0), true,
            PresenterDecision::Leave },
        { "shown before the device went off", period(may14(11, 0), may14(23, 59), PresentationState::Shown),
            at(14, 12, 0), false, PresenterDecision::Show },
        { "at its end, registered then", period(may14(11, 0), may14(23, 59)), at(14, 23, 59), false,
            PresenterDecision::Leave, at(14, 23, 59) },
        { "up when its end comes: it waits for the user",
            period(may14(11, 0), may14(23, 59), PresentationState::Shown), at(14, 23, 59), true,
            PresenterDecision::Leave },
        { "up and handled by its application",
            period(may14(11, 0), may14(23, 59), PresentationState::Dismissed), at(14, 12, 0), true,
            PresenterDecision::Close },
        { "after its end, registered when it was over already", period(may14(11, 0), may14(23, 59)),
            at(15, 9, 0), false, PresenterDecision::Leave, at(15, 8, 0) },
        { "ended since the last look (the phone was off, the machine slept)",
            period(may14(11, 0), may14(23, 59)), at(16, 9, 0), false, PresenterDecision::ShowMissed,
            at(14, 9, 0) },
        { "ended while the phone was off, unanswered on its screen",
            period(may14(11, 0), may14(23, 59), PresentationState::Shown), at(16, 9, 0), false,
            PresenterDecision::ShowMissed, at(15, 9, 0) },
        { "ended unseen, and no mark of when the phone last looked", period(may14(11, 0), may14(23, 59)),
            at(16, 9, 0), false, PresenterDecision::Leave, std::nullopt },
        { "ended unseen but dismissed", period(may14(11, 0), may14(23, 59), PresentationState::Dismissed),
            at(16, 9, 0), false, PresenterDecision::Leave, at(14, 9, 0) },
        { "a moment that passed unseen", period(may14(11, 0), may14(9, 0)), at(14, 11, 5), false,
            PresenterDecision::ShowMissed, at(14, 10, 59) },
        { "dismissed", period(may14(11, 0), may14(23, 59), PresentationState::Dismissed), at(14, 12, 0),
            false, PresenterDecision::Leave },
        { "snoozed, before the snooze ends", snoozed(at(14, 12, 0)), at(14, 11, 59), false,
            PresenterDecision::Leave },
        { "snoozed, when the snooze ends", snoozed(at(14, 12, 0)), at(14, 12, 0), false,
            PresenterDecision::Show },
        { "snoozed past the period's end", snoozed(at(15, 11, 0)), at(15, 11, 0), false,
            PresenterDecision::Show },
        { "end before start: at the start", period(may14(11, 0), may14(9, 0)), at(14, 11, 0), false,
            PresenterDecision::Show },
        { "end before start: long after, watched through", period(may14(11, 0), may14(9, 0)), at(14, 11, 5),
            false, PresenterDecision::Leave, at(14, 11, 2) },
        { "no dialog asked for", not_dialog, at(14, 12, 0), false, PresenterDecision::Leave },
        { "not a period", timed, at(14, 12, 0), false, PresenterDecision::Leave },
        { "a date the calendar lacks", bad_date, at(14, 12, 0), false, PresenterDecision::Leave },
    };
    // A failed row does not stop the loop, so one run reports every wrong row by its name.
    for (auto const& c : cases)
        EXPECT_EQ(
            Device::decide_presentation(c.notification, c.now, c.on_screen, c.watched_until), c.expected)
            << c.name;
}

// The presenter sleeps until the next of these moments (or the minute).
TEST(PresenterRules, TheNextMomentToWakeFor)
{
    struct Case {
        char const* name;
        Notify::Notification notification;
        std::optional<Kernel::Ticks> expected;
    };
    auto not_dialog = period(may14(11, 0), may14(23, 59));
    not_dialog.user->action_flags = PUN_LED;
    // All rows are asked at 10:30 on 14 May, and only a moment still ahead is an answer. A start
    // at 11:00 or a snooze end at 10:35 is returned as it is; a start or snooze end at 10:00 has
    // passed and gives nullopt.
    Case const cases[] = {
        { "a period to come: its start", period(may14(11, 0), may14(23, 59)), at(14, 11, 0) },
        { "a period running: nothing more", period(may14(10, 0), may14(23, 59)), std::nullopt },
        { "snoozed: its end", period(may14(10, 0), may14(23, 59), PresentationState::Snoozed, at(14, 10, 35)),
            at(14, 10, 35) },
        { "snoozed, due already",
            period(may14(10, 0), may14(23, 59), PresentationState::Snoozed, at(14, 10, 0)), std::nullopt },
        { "dismissed before its start", period(may14(11, 0), may14(23, 59), PresentationState::Dismissed),
            std::nullopt },
        { "no dialog asked for", not_dialog, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Device::next_presentation(c.notification, at(14, 10, 30)), c.expected) << c.name;
}

TEST(Presenter, AppearsAtItsStartOverTheProgramAndDismissKeepsItAway)
{
    Phone phone; // 2005-05-14 10:30, frozen
    ASSERT_TRUE(phone.main_screen_exists());
    // Taken before the notification is registered, to compare with the frame that has the dialog
    // on it.
    auto before = phone.device().frame();
    ASSERT_TRUE(
        phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), u"Rent 500.00 5/14/05 11:00 AM"));
    phone.clock_at("2005-05-14T10:59:59");
    EXPECT_EQ(phone.on_screen(), 0u) << "not before its start";
    EXPECT_EQ(phone.caption(), u"Vantrel");

    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_EQ(phone.on_screen(), 1u) << phone.device().tree_json();
    EXPECT_EQ(phone.caption(), u"Orlowen Alarm");
    auto tree = phone.device().tree();
    // Index of the first visible window of a class, or the window count if there is none. A
    // missing dialog thus gets the largest value and fails the comparison below; a program window
    // gone from the tree is caught by the search after it.
    auto place = [&](char const* class_name) {
        for (size_t i = 0; i < tree.windows.size(); ++i)
            if (tree.windows[i].class_name == class_name && tree.windows[i].visible)
                return i;
        return tree.windows.size();
    };
    EXPECT_LT(place("VantrelNotification"), place("KestrioClass")) << "over the program's screen";
    EXPECT_TRUE(User::find_node(tree, [](auto const& n) {
        return n.text == "Vantrel" && n.class_name == "KestrioClass";
    })) << "the program's window stays";
    auto shown = phone.device().frame();
    phone.shot("phone-notification");
    // A window in the tree could still be unpainted; changed pixels show that the dialog was
    // drawn.
    EXPECT_NE(shown.pixels, before.pixels);

    phone.device().press(Key::Soft1); // Dismiss
    EXPECT_EQ(phone.on_screen(), 0u);
    EXPECT_EQ(phone.caption(), u"Vantrel") << "the program is in front again";
    // This brings the clock to 12:00, still inside the period that ends at 23:59, so only the
    // dismissal can keep the dialog away.
    phone.advance_minutes(60);
    EXPECT_EQ(phone.on_screen(), 0u) << "dismissed, it stays away";
    EXPECT_EQ(phone.registered(), 1u) << "it stays registered until the program clears it";

    // The program's modal loop still works beneath: its menu opens.
    phone.device().press(Key::Soft2);
    EXPECT_FALSE(phone.device().tree().menus.empty());
}

TEST(Presenter, SnoozeBringsItBackAfterTheChosenTime)
{
    struct Choice {
        char const* name;
        int downs; // steps down the Snooze menu
        int minutes;
    };
    // Every choice gets its own phone, so no snooze or clock step carries over to the next.
    for (auto const& choice :
        { Choice { "5 minutes", 0, 5 }, Choice { "1 hour", 1, 60 }, Choice { "1 day", 2, 24 * 60 } }) {
        Phone phone;
        phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), u"Rent");
        phone.clock_at("2005-05-14T11:00:00");
        ASSERT_EQ(phone.on_screen(), 1u) << choice.name;
        phone.device().press(Key::Soft2); // Snooze: its menu opens
        auto menus = phone.device().tree().menus;
        ASSERT_EQ(menus.size(), 1u) << choice.name;
        // Must stop the test on failure, because the next lines index three items.
        ASSERT_EQ(menus[0].items.size(), 3u);
        EXPECT_EQ(menus[0].items[0].text, "5 minutes");
        EXPECT_EQ(menus[0].items[1].text, "1 hour");
        EXPECT_EQ(menus[0].items[2].text, "1 day");
        phone.shot("phone-notification-snooze");
        // The menu opens with its first item selected, so zero steps down picks "5 minutes".
        phone.device().press(Key::Down, choice.downs);
        phone.device().press(Key::Action);
        EXPECT_EQ(phone.on_screen(), 0u) << choice.name;
        // Checks both sides of the snooze's end. For "1 day", 1439 minutes lead to 10:59 on 15 May
        // with nothing shown, and one more to 11:00, when the dialog returns although its period
        // ended at 23:59 the day before.
        phone.advance_minutes(choice.minutes - 1);
        EXPECT_EQ(phone.on_screen(), 0u) << choice.name << ": not before the snooze ends";
        phone.advance_minutes(1);
        EXPECT_EQ(phone.on_screen(), 1u) << choice.name << ": back when it ends";
    }
}

TEST(Presenter, APeriodThatIsOverNeverAppears)
{
    Phone phone;
    // Both periods ended before the phone's 10:30 start, so they were over when registered and do
    // not count as missed either.
    phone.notify(wall(2005, 5, 14, 8, 0), wall(2005, 5, 14, 9, 0), u"Old");
    phone.notify(wall(2005, 5, 13, 9, 0), wall(2005, 5, 13, 23, 59), u"Yesterday");
    phone.advance_minutes(1);
    EXPECT_EQ(phone.on_screen(), 0u);
    phone.advance_minutes(24 * 60);
    EXPECT_EQ(phone.on_screen(), 0u);
    // Being over does not unregister a notification; both are still held after a day.
    EXPECT_EQ(phone.registered(), 2u);
}

TEST(Presenter, APeriodAlreadyRunningAppearsAtDeviceStartAndADismissedOneDoesNot)
{
    // Declared before the phones so that the folder outlives them; it carries the notification and
    // its dismissal from one phone to the next.
    TemporaryFolder temporary { "phone" };
    std::filesystem::path folder = temporary.path();
    Device::TestDeviceOptions options;
    options.state_folder = folder;
    options.local_time = "2005-05-14T08:00:00";
    {
        // The block ends this phone before the next one starts on the same state folder.
        Phone phone(options);
        phone.notify(wall(2005, 5, 14, 9, 0), wall(2005, 5, 14, 23, 59), u"Rent");
        EXPECT_EQ(phone.on_screen(), 0u);
    }
    options.local_time = "2005-05-14T12:00:00";
    {
        // No clock step or wake comes before the check, so the device start itself has to bring up
        // the dialog.
        Phone phone(options);
        ASSERT_EQ(phone.on_screen(), 1u) << "the period has begun and not ended";
        phone.device().press(Key::Soft1);
        EXPECT_EQ(phone.on_screen(), 0u);
    }
    {
        // Starts at 12:00 again, inside the period, so the stored dismissal is the only difference
        // from the phone before.
        Phone phone(options);
        EXPECT_EQ(phone.on_screen(), 0u) << "dismissed before the device went off";
    }
}

TEST(Presenter, ADialogGoesWhenTheProgramClearsItsNotification)
{
    Phone phone;
    // The period began at 10:00, before the phone's 10:30, so the next look at the timers shows
    // it.
    HANDLE handle = phone.notify(wall(2005, 5, 14, 10, 0), wall(2005, 5, 14, 23, 59), u"Rent");
    phone.advance_minutes(1);
    ASSERT_EQ(phone.on_screen(), 1u);
    // Runs on the GUI thread, as the registration in notify() does, and clears by the handle that
    // registration returned.
    phone.device().on_gui([&] { CeClearUserNotification(handle); });
    // Gives the presenter another look, after which the dialog must be gone without any key
    // pressed.
    phone.advance_minutes(1);
    EXPECT_EQ(phone.on_screen(), 0u);
    EXPECT_EQ(phone.caption(), u"Vantrel");
}

}
#include <TemporaryFolder.h>
