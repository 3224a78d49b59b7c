// The page's view of a running phone (DevicePhone): waits on an unchanged
// phone return the same frame without asking its GUI thread anything, and
// the clock's minute and a reminder due at it reach the page with no key
// pressed.
#include "PhoneSessionFixture.h"

#include <DevicePhone.h>
#include <ShownScreen.h>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

TEST(DevicePhone, WaitsOnAnUnchangedPhoneAskItsGuiThreadNothing)
{
    PhoneTest::Phone phone;
    auto& device = phone.device().device();
    std::atomic<int> reads { 0 };
    device.set_shown_reader([&] {
        ++reads;
        return Device::read_shown_content();
    });
    Web::DevicePhone page(device);
    phone.device().wait_for_idle();
    auto first = page.wait_for_frame(0, 5s);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->png.empty());
    EXPECT_FALSE(first->tree_json.empty());
    int before = reads;
    for (int i = 0; i < 200; ++i) {
        auto again = page.wait_for_frame(first->sequence, 5ms);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->sequence, first->sequence);
    }
    // The presenter's timer wakes the phone once a second of its own; the
    // 200 waits never do.
    EXPECT_LE(reads - before, 3);
}

TEST(DevicePhone, AReminderDueAtTheMinuteReachesThePageWithoutAKey)
{
    PhoneTest::Phone phone;
    phone.notify(PhoneTest::wall(2005, 5, 14, 10, 31), PhoneTest::wall(2005, 5, 14, 10, 40), u"Phone bill");
    Web::DevicePhone page(phone.device().device());
    phone.device().wait_for_idle();
    auto shown = page.wait_for_frame(0, 5s);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->reminder);
    EXPECT_EQ(shown->reminder_count, 0u);

    // From here only the phone's own clock and timers move it. Setting the
    // clock is a jump of the wall clock, which the device is told of.
    auto& clock = phone.device().clock();
    // A fifth of a second before the minute: the phone must wake by itself,
    // and the test need not wait long for it.
    clock.set_local_time(*Device::DeviceClock::parse_local_time("2005-05-14T10:30:59"));
    clock.advance(8'000'000);
    clock.run();
    phone.device().device().wake();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!shown->reminder && std::chrono::steady_clock::now() < deadline)
        shown = page.wait_for_frame(shown->sequence, 1s);
    ASSERT_TRUE(shown->reminder);
    EXPECT_EQ(shown->reminder->title, "Orlowen Alarm");
    EXPECT_EQ(shown->reminder->text, "Phone bill");
    EXPECT_EQ(shown->reminder_count, 1u);
    EXPECT_NE(shown->tree_json.find("10:31"), std::string::npos) << "the title bar's clock moved on too";
}

}
