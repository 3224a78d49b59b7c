// Reminders as desktop notifications, over a private session bus with a
// notification service of the test's own: the notification is named after
// the bill and carries its date; with actions it offers Dismiss, the three
// snoozes and a click that shows the page, and each acts on the phone's
// dialog as its soft keys do; without actions it only informs; it is
// critical and of the vendor's category; a newer reminder replaces it in
// place; closing it leaves the dialog; a dialog answered on the phone
// withdraws it; a restarted service gets the reminder again and never hears
// of the old one's ids; without a bus one line says reminders go to the page.
#include "NotificationServiceFixture.h"
#include "PhoneSessionFixture.h"

#include <DesktopReminders.h>
#include <TemporaryFolder.h>

#include <atomic>

using namespace PhoneTest;
using namespace DesktopTest;
using Device::Key;

namespace {

// Each test gets a bus of its own, named to the process through DBUS_SESSION_BUS_ADDRESS, since
// the tests hand DesktopReminders no address. A test then puts a fake service on that bus, starts
// a phone, attaches the reminders and moves the phone's clock to the due time. What the service
// recorded and how many dialogs the phone shows are the two sides it compares.
class DesktopNotificationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shell's `command -v` ends with a nonzero status when the program is not found. A
        // skip in SetUp also keeps the test body from running.
        if (::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "dbus-daemon is not installed";
        m_bus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(m_bus->address().empty()) << "the private bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().c_str(), 1);
    }

    // Waits until the phone shows `count` notification dialogs.
    static bool wait_for_on_screen(Phone& phone, size_t count)
    {
        // 1000 rounds of 20 ms bound the wait at about 20 seconds. A fixed sleep would be too
        // short on a slow machine or waste time on a fast one.
        for (int i = 0; i < 1000; ++i) {
            if (phone.on_screen() == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits until `predicate` holds on the GUI side, or gives up.
    template<typename Predicate> static bool eventually(Predicate predicate)
    {
        for (int i = 0; i < 1000; ++i) {
            if (predicate())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // As a fixture member the bus outlives the services, phones and reminders, which are locals of
    // the test bodies.
    std::unique_ptr<PrivateBus> m_bus;
    std::vector<std::string> m_said;
    // Guards m_said, since a line may be reported from another thread than the one that reads it.
    std::mutex m_said_mutex;
    // The returned function holds `this`, so it may be called only while the fixture lives. The
    // reminders that keep it are locals of a test body and go first.
    std::function<void(std::string const&)> say()
    {
        return [this](std::string const& line) {
            std::lock_guard lock(m_said_mutex);
            m_said.push_back(line);
        };
    }
};

// The first line is expected as the notification's summary, the rest as its body.
constexpr char16_t const* phone_bill = u"Phone bill - $45.90\n5/14/05 11:00 AM";

TEST_F(DesktopNotificationTest, TheNotificationIsNamedAfterTheBillAndEachActionAnswersTheDialog)
{
    struct Case {
        char const* action;
        // For a snooze, the minutes until the dialog must be back: 24 * 60 is the 1440 in the
        // action's name.
        std::optional<int> back_after_minutes; // nullopt: dismissed for good
    };
    Case const cases[] = {
        { "snooze-5", 5 },
        { "snooze-60", 60 },
        { "snooze-1440", 24 * 60 },
        { "dismiss", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.action);
        // A new service and phone for each case start the record at zero, so notifies().at(0) is
        // the first showing and at(1) the return after a snooze. The service is up before the
        // reminders are made and, being declared first, is destroyed last.
        FakeNotificationService service(m_bus->address());
        ASSERT_TRUE(service.connected());
        Phone phone;
        Desktop::DesktopReminders reminders(phone.device().device(), say());
        // The one-day snooze ends at 11:00 on May 15, later than the second time given here, and
        // the reminder must come back even so.
        phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
        phone.clock_at("2005-05-14T11:00:00");
        ASSERT_EQ(phone.on_screen(), 1u);
        ASSERT_TRUE(service.wait_for_notifies(1));
        auto first = service.notifies().at(0);
        EXPECT_EQ(first.summary, "Phone bill - $45.90");
        EXPECT_EQ(first.body, "5/14/05 11:00 AM");
        // D-Bus carries the actions as one flat list of key and label in turn, so five actions
        // make ten strings. "default" is the key for a click on the notification itself.
        EXPECT_EQ(first.actions,
            (std::vector<std::string> { "default", "Show the phone", "dismiss", "Dismiss", "snooze-5",
                "Snooze 5 minutes", "snooze-60", "Snooze 1 hour", "snooze-1440", "Snooze 1 day" }));
        EXPECT_EQ(first.urgency, 2) << "critical: it stays until answered";
        EXPECT_EQ(first.category, "x-vantrel.reminder.due");
        // In the notification protocol a timeout of 0 means that it never expires, and a
        // replaces_id of 0 that it is a new one.
        EXPECT_EQ(first.expire_timeout, 0);
        EXPECT_EQ(first.replaces_id, 0u);

        service.invoke_action(first.id, c.action);
        // A snooze takes the dialog off the screen just as a dismissal does; only the clock steps
        // below tell the two apart.
        ASSERT_TRUE(wait_for_on_screen(phone, 0));
        if (!c.back_after_minutes) {
            // Two days are 2880 minutes, past the longest snooze of 1440, so a dismissal taken for
            // any of the snoozes would show up here.
            phone.advance_minutes(2 * 24 * 60);
            EXPECT_EQ(phone.on_screen(), 0u) << "dismissed for good";
            EXPECT_EQ(service.notifies().size(), 1u);
            continue;
        }
        // Checks both sides of the boundary: for snooze-5 nothing may show after 4 minutes, and
        // the dialog must be there after the fifth.
        phone.advance_minutes(*c.back_after_minutes - 1);
        EXPECT_EQ(phone.on_screen(), 0u) << "not before the snooze ends";
        phone.advance_minutes(1);
        ASSERT_EQ(phone.on_screen(), 1u) << "back when it ends";
        ASSERT_TRUE(service.wait_for_notifies(2));
        EXPECT_EQ(service.notifies().at(1).summary, "Phone bill - $45.90");
    }
}

TEST_F(DesktopNotificationTest, AClickShowsThePageAndLeavesTheReminderUp)
{
    FakeNotificationService service(m_bus->address());
    Phone phone;
    // Atomic because the click callback may run on another thread while this one polls the count.
    std::atomic<int> pages_shown { 0 };
    Desktop::DesktopReminders reminders(phone.device().device(), say(), [&] { ++pages_shown; });
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_TRUE(service.wait_for_notifies(1));
    service.invoke_action(service.notifies().at(0).id, "default");
    ASSERT_TRUE(eventually([&] { return pages_shown == 1; }));
    EXPECT_EQ(phone.on_screen(), 1u) << "the reminder waits for its answer";
    EXPECT_TRUE(service.closed().empty());
}

TEST_F(DesktopNotificationTest, WithoutActionsTheNotificationOnlyInforms)
{
    ServiceOptions options;
    // The service then leaves "actions" out of its capabilities. The reminder must offer no
    // buttons and say in an added body line where to answer.
    options.actions = false;
    FakeNotificationService service(m_bus->address(), options);
    Phone phone;
    Desktop::DesktopReminders reminders(phone.device().device(), say());
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_TRUE(service.wait_for_notifies(1));
    auto call = service.notifies().at(0);
    EXPECT_TRUE(call.actions.empty());
    EXPECT_EQ(call.summary, "Phone bill - $45.90");
    EXPECT_EQ(call.body, "5/14/05 11:00 AM\nAnswer it on the phone's page.");
    EXPECT_EQ(call.urgency, 2);
}

TEST_F(DesktopNotificationTest, ANewerReminderReplacesTheNotificationInPlace)
{
    FakeNotificationService service(m_bus->address());
    Phone phone;
    Desktop::DesktopReminders reminders(phone.device().device(), say());
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
    phone.notify(wall(2005, 5, 14, 11, 5), wall(2005, 5, 14, 23, 59), u"Gas - $30.00\n5/14/05 11:05 AM");
    phone.clock_at("2005-05-14T11:00:00");
    // The first notification must have arrived before the clock moves on. Otherwise there would be
    // no id to compare the newer reminder with.
    ASSERT_TRUE(service.wait_for_notifies(1));
    uint32_t id = service.notifies().at(0).id;
    phone.clock_at("2005-05-14T11:05:00");
    ASSERT_TRUE(service.wait_for_notifies(2));
    auto gas = service.notifies().at(1);
    EXPECT_EQ(gas.summary, "Gas - $30.00");
    EXPECT_EQ(gas.replaces_id, id) << "one notification, not two";
    phone.device().press(Key::Soft1); // Dismiss Gas on the phone: the phone bill is in front again
    ASSERT_TRUE(service.wait_for_notifies(3));
    auto again = service.notifies().at(2);
    EXPECT_EQ(again.summary, "Phone bill - $45.90");
    // One id runs through the whole test: the first call gets 1, Gas replaces 1, the phone bill
    // replaces 1 again, and the single close at the end names 1.
    EXPECT_EQ(again.replaces_id, id);
    EXPECT_TRUE(service.closed().empty());
    // With this second dialog dismissed no reminder is left, so now the notification is closed and
    // not replaced.
    phone.device().press(Key::Soft1);
    ASSERT_TRUE(service.wait_for_closes(1));
    EXPECT_EQ(service.closed().at(0), id);
}

TEST_F(DesktopNotificationTest, AMissedReminderSaysWhenItWasDue)
{
    FakeNotificationService service(m_bus->address());
    TemporaryFolder folder("desktop");
    Device::TestDeviceOptions options;
    options.state_folder = folder.path();
    // The first phone runs on May 13 and is gone before the reminder is due. The second starts on
    // May 16 from the same state folder, so the reminder reaches it through the stored state
    // alone, with its time already past.
    options.local_time = "2005-05-13T10:00:00";
    {
        Phone phone(options);
        phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
        phone.advance_minutes(1);
    }
    options.local_time = "2005-05-16T09:00:00";
    {
        Phone phone(options);
        Desktop::DesktopReminders reminders(phone.device().device(), say());
        ASSERT_TRUE(service.wait_for_notifies(1));
        auto call = service.notifies().at(0);
        EXPECT_EQ(call.summary, "Phone bill - $45.90");
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(call.body.rfind("Missed: due 5/14/", 0), 0u) << call.body;
    }
}

TEST_F(DesktopNotificationTest, ADialogAnsweredOnThePhoneWithdrawsItsNotification)
{
    ServiceOptions options;
    // With "body-markup" announced, the body has to be escaped while the summary stays as it is.
    // An ampersand in both lines shows the difference.
    options.body_markup = true;
    FakeNotificationService service(m_bus->address(), options);
    Phone phone;
    Desktop::DesktopReminders reminders(phone.device().device(), say());
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), u"Water & power\n<b> & more");
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_TRUE(service.wait_for_notifies(1));
    auto call = service.notifies().at(0);
    EXPECT_EQ(call.summary, "Water & power") << "a summary is plain text";
    EXPECT_EQ(call.body, "&lt;b&gt; &amp; more") << "a markup body is escaped";
    phone.device().press(Key::Soft1); // Dismiss on the phone
    ASSERT_TRUE(service.wait_for_closes(1));
    EXPECT_EQ(service.closed().at(0), call.id);
    // An action on a notification that is gone does nothing.
    service.invoke_action(call.id, "snooze-5");
    // That nothing happens cannot be waited for, so the signal gets a fixed 200 ms to have an
    // effect.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(phone.on_screen(), 0u);
    std::lock_guard lock(m_said_mutex);
    EXPECT_TRUE(m_said.empty());
}

TEST_F(DesktopNotificationTest, ClosingTheNotificationLeavesTheReminderOnThePhone)
{
    FakeNotificationService service(m_bus->address());
    Phone phone;
    Desktop::DesktopReminders reminders(phone.device().device(), say());
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_TRUE(service.wait_for_notifies(1));
    auto first = service.notifies().at(0);
    service.close_by_user(first.id);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(phone.on_screen(), 1u);
    EXPECT_EQ(service.notifies().size(), 1u) << "not sent again while it stays in front";
    // Snoozed on the phone, it comes back as a notification again.
    phone.device().press(Key::Soft2);
    // Soft2 followed by Action picks the five-minute snooze, as the clock step below relies on.
    phone.device().press(Key::Action);
    ASSERT_EQ(phone.on_screen(), 0u);
    phone.advance_minutes(5);
    ASSERT_TRUE(service.wait_for_notifies(2));
}

TEST_F(DesktopNotificationTest, ARestartedServiceGetsTheReminderAgainAndNeverHearsOfTheOldIds)
{
    auto first_service = std::make_unique<FakeNotificationService>(m_bus->address());
    Phone phone;
    Desktop::DesktopReminders reminders(phone.device().device(), say());
    phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), phone_bill);
    phone.clock_at("2005-05-14T11:00:00");
    ASSERT_TRUE(first_service->wait_for_notifies(1));
    uint32_t old_id = first_service->notifies().at(0).id;
    // The destructor joins the service's thread, which closes its connection, so the name is given
    // up before the new service asks for it.
    first_service.reset();

    // The new service numbers its notifications afresh; its 1 is some other
    // program's.
    ServiceOptions options;
    // The old service's first id was 1. Starting at 40 keeps the two ranges apart, so a stale id
    // cannot match by chance.
    options.first_id = 40;
    FakeNotificationService service(m_bus->address(), options);
    ASSERT_TRUE(service.wait_for_notifies(1)) << "the reminder still up is sent to the new service";
    auto call = service.notifies().at(0);
    EXPECT_EQ(call.summary, "Phone bill - $45.90");
    EXPECT_EQ(call.replaces_id, 0u) << "the old service's id means nothing here";
    EXPECT_NE(call.id, old_id);
    // An action on the new service's id of another program does nothing.
    service.invoke_action(old_id, "dismiss");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(phone.on_screen(), 1u);
    // Dismissed on the phone, only the new service's own id is closed.
    phone.device().press(Key::Soft1);
    ASSERT_TRUE(service.wait_for_closes(1));
    EXPECT_EQ(service.closed(), (std::vector<uint32_t> { call.id }));
}

TEST_F(DesktopNotificationTest, WithoutAServiceOneLineSaysRemindersGoToThePageOnly)
{
    struct Case {
        char const* name;
        std::string address;
    };
    // The first address leads to a live bus where nobody owns the notification name, the second to
    // no bus at all. Both must end in the same single line.
    Case const cases[] = {
        { "a bus without a notification service", m_bus->address() },
        { "no bus at that address", "unix:path=/nonexistent/vantrel-bus" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address.c_str(), 1);
        // Drops the line from the case before, so that the count below is for this case alone.
        m_said.clear();
        Phone phone;
        {
            Desktop::DesktopReminders reminders(phone.device().device(), say());
            // Two reminders are due at once, so a line reported per reminder would make the count
            // 2.
            phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), u"Rent");
            phone.notify(wall(2005, 5, 14, 11, 0), wall(2005, 5, 14, 23, 59), u"Gas");
            phone.clock_at("2005-05-14T11:00:00");
            EXPECT_EQ(phone.on_screen(), 2u) << "the phone shows its reminders all the same";
            // Waits up to 100 times 20 ms, about 2 seconds, for the line. The lock is released
            // before each sleep, because say() needs the same mutex to add it.
            for (int i = 0; i < 100; ++i) {
                {
                    std::lock_guard lock(m_said_mutex);
                    if (!m_said.empty())
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // The reminders are destroyed by now, so the count also takes in a line said while they
        // were shutting down.
        std::lock_guard lock(m_said_mutex);
        ASSERT_EQ(m_said.size(), 1u);
        EXPECT_NE(m_said[0].find("reminders go to the page only"), std::string::npos) << m_said[0];
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    // With both variables unset, nothing in the environment names a session bus.
    EXPECT_FALSE(Desktop::session_bus_is_named());
}

}
