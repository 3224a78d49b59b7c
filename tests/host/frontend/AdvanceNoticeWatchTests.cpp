// The advance notice watch on a test device: as its clock crosses the
// notice's minute and midnight the notice comes onto the board once; one
// dismissed stays away, also for the watch of the next start; a due paid
// before its notice brings none; with the notice off nothing comes.
#include "AdvanceNoticeWatch.h"

#include <AdvanceNotice.h>
#include <DueSource.h>
#include <NoticeBoard.h>
#include <TestDevice.h>

#include <ExportTestSupport.h>
#include <GivenDues.h>
#include <NotificationServiceFixture.h>
#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace ExportTest;

Export::DueReading power_bill(LONG paid = 0)
{
    Export::DueReading reading;
    reading.dues.push_back(make_due({ .title = "Power",
        .date = date_of(2005, 5, 15, 8, 0, 0),
        .amount = 45.9,
        .remind = 1,
        .paid = paid,
        .oid = 4 }));
    return reading;
}

class AdvanceNoticeWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        Device::TestDeviceOptions options;
        // One minute before 23:30, the time the tests set for the notice, and half an hour before
        // midnight, so small clock steps cross both.
        options.local_time = "2005-05-14T23:29:00";
        m_device = Device::TestDevice::start([] { return 0; }, options);
        m_folder = m_device->state_folder();
        m_dues.set(power_bill());
    }

    // Gives a new watch on the same folder, dues and board. The desktop is off unless asked for,
    // so the other tests need no message bus.
    std::unique_ptr<FrontEnd::AdvanceNoticeWatch> watch(bool desktop = false)
    {
        return std::make_unique<FrontEnd::AdvanceNoticeWatch>(
            m_device->device(), m_dues, m_board, m_folder, desktop);
    }

    std::unique_ptr<Device::TestDevice> m_device;
    std::filesystem::path m_folder;
    GivenDues m_dues;
    Web::NoticeBoard m_board;
};

TEST_F(AdvanceNoticeWatchTest, ANoticeComesOnceAcrossMidnightAndStaysDismissed)
{
    ASSERT_EQ(Export::keep_advance_notice(m_folder, Export::AdvanceNotice { 1, 23, 30 }), "");
    auto running = watch();
    running->look();
    EXPECT_TRUE(m_board.notices().empty()) << "a minute before the notice";

    // From 23:29 to 23:30, the notice's own minute, which already counts as reached.
    m_device->clock().advance_seconds(60);
    running->look();
    ASSERT_EQ(m_board.notices().size(), 1u);
    EXPECT_EQ(m_board.notices()[0].summary, "Power: 45.90 in 1 day");

    m_device->clock().advance_seconds(35 * 60); // 00:05 on the due day
    running->look();
    EXPECT_EQ(m_board.notices().size(), 1u) << "shown once, not again after midnight";

    ASSERT_TRUE(m_board.dismiss(Export::notice_key(m_board.notices()[0])));
    running->look();
    EXPECT_TRUE(m_board.notices().empty()) << "dismissed stays dismissed";
    // The first watch is destroyed before the next is made, as in a real restart. The dismissal
    // has to outlast it.
    running.reset();
    auto next_start = watch();
    next_start->look();
    EXPECT_TRUE(m_board.notices().empty()) << "nor does the next start show it again";
}

TEST_F(AdvanceNoticeWatchTest, APaidDueOrANoticeTurnedOffBringsNothing)
{
    // The clock is now at 23:31, past the notice's minute. The empty boards below are therefore
    // due to the setting and the payment, not to the hour.
    m_device->clock().advance_seconds(120);
    auto running = watch();
    running->look();
    EXPECT_TRUE(m_board.notices().empty()) << "off by default";

    ASSERT_EQ(Export::keep_advance_notice(m_folder, Export::AdvanceNotice { 1, 23, 30 }), "");
    m_dues.set(power_bill(1));
    running->look();
    EXPECT_TRUE(m_board.notices().empty()) << "paid before its notice";

    m_dues.set(power_bill(0));
    running->look();
    EXPECT_EQ(m_board.notices().size(), 1u) << "a notice that fell due before this start comes now";
}

TEST_F(AdvanceNoticeWatchTest, TheDesktopShowsTheNoticeAndADismissThereOrOnThePageEndsItInBoth)
{
    if (::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-daemon is not installed";
    DesktopTest::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "the private bus did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    DesktopTest::FakeNotificationService service(bus.address());
    ASSERT_TRUE(service.connected());
    ASSERT_EQ(Export::keep_advance_notice(m_folder, Export::AdvanceNotice { 1, 23, 30 }), "");
    m_device->clock().advance_seconds(60);

    auto running = watch(true);
    running->look();
    ASSERT_TRUE(service.wait_for_notifies(1));
    auto shown = service.notifies().at(0);
    EXPECT_EQ(shown.summary, "Power: 45.90 in 1 day");
    EXPECT_EQ(shown.body, "Due 2005-05-15 08:00");
    // The list alternates between an action's key and its label, so these four strings are two
    // actions.
    EXPECT_EQ(shown.actions, (std::vector<std::string> { "default", "Show the phone", "dismiss", "Dismiss" }))
        << "a heads-up has nothing to snooze to";
    service.invoke_action(shown.id, "dismiss");
    // The dismissal travels over the bus and arrives some time later. The loop ends as soon as the
    // board is empty and gives up after 500 rounds of 20 ms, ten seconds.
    for (int i = 0; i < 500 && !m_board.notices().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(m_board.notices().empty()) << "dismissed on the desktop, gone from the page";

    // A second due's notice, dismissed on the page: the desktop's goes too.
    auto reading = power_bill();
    // The reading still holds the power bill, whose notice was dismissed, so the single notice
    // expected on the board also shows that it did not come back.
    reading.dues.push_back(
        make_due({ .title = "Rent", .date = date_of(2005, 5, 15, 9, 0, 0), .remind = 1, .oid = 9 }));
    m_dues.set(reading);
    running->look();
    ASSERT_TRUE(service.wait_for_notifies(2));
    ASSERT_EQ(m_board.notices().size(), 1u);
    EXPECT_EQ(service.notifies().at(1).summary, "Rent: 750.00 in 1 day");
    // The first dismissal may already have led to a close, so the test waits for one more than the
    // present count instead of a fixed number.
    size_t closed_before = service.closed().size();
    ASSERT_TRUE(m_board.dismiss(Export::notice_key(m_board.notices()[0])));
    ASSERT_TRUE(service.wait_for_closes(closed_before + 1)) << "withdrawn from the desktop";
    EXPECT_EQ(service.closed().back(), service.notifies().at(1).id);
    // The watch ends while the bus and its address are still there, and the environment is cleared
    // after that.
    running.reset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}
