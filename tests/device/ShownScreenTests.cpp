// What the device publishes as shown: one snapshot, read on the GUI thread
// as it is about to wait, whose sequence moves when any one part changes,
// even a part the picture does not show; a wait on an unchanged phone costs
// the GUI thread nothing; the clock's minute arrives without any input.
#include <ShownScreen.h>
#include <TestDevice.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <winuserm.h>

#include <atomic>
#include <functional>
#include <mutex>

using Device::DialogTemplateBuilder;
using Device::ShownContent;
using Device::ShownReminder;
using Device::TestDevice;
using namespace std::chrono_literals;

namespace {

// TRUE for WM_INITDIALOG leaves the focus to the dialog manager, which gives it to the Edit field;
// the input mode tests rely on that.
INT_PTR CALLBACK note_dialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// A dialog with one text field, which has the focus. `before` runs first on
// the GUI thread.
std::unique_ptr<TestDevice> start_note(
    Device::TestDeviceOptions options = {}, std::function<void()> before = {})
{
    // The function is captured by copy because start_note returns while the program is still
    // running.
    return TestDevice::start(
        [before] {
            // Runs before the dialog exists, and so before the GUI thread waits for the first
            // time.
            if (before)
                before();
            auto dialog_template = DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Note")
                                       .item(u"Edit", u"", 100, WS_TABSTOP, 4, 4, 98, 12)
                                       .build();
            return int(DialogBoxIndirectParamW(
                nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, note_dialog, 0));
        },
        options);
}

// The snapshot published once the device is idle.
std::shared_ptr<Device::ShownScreen const> settled(TestDevice& device)
{
    device.wait_for_idle();
    // Sequence 0 is older than any published snapshot, so the current one is returned without
    // waiting for a change. The result is null if nothing was published within the limit, which
    // callers check.
    return device.device().wait_for_shown(0, 5s);
}

TEST(ShownScreen, AWaitOnAnUnchangedPhoneCostsTheGuiThreadNothing)
{
    auto device = start_note();
    // Atomic because the reader counts on the GUI thread while the test compares on its own.
    std::atomic<int> reads { 0 };
    // Wraps the real reading, so the snapshot has its normal content and each reading of the
    // screen is counted.
    device->device().set_shown_reader([&] {
        ++reads;
        return Device::read_shown_content();
    });
    device->device().publish_what_is_shown();
    auto first = settled(*device);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content.input_mode, "abc");
    EXPECT_NE(first->content.tree_json.find("\"Note\""), std::string::npos);
    int reads_before = reads;
    // Each wait names the sequence it already has, runs out after 10 ms and must return the very
    // same snapshot object, 50 times over.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(device->device().wait_for_shown(first->sequence, 10ms), first) << i;
    EXPECT_EQ(reads, reads_before) << "a wait made the GUI thread read the screen";
}

TEST(ShownScreen, EachPartMovesTheSequenceWhenItAloneChanges)
{
    auto device = start_note();
    std::mutex mutex;
    ShownContent parts;
    device->device().set_shown_reader([&] {
        std::lock_guard lock(mutex);
        return parts;
    });
    device->device().publish_what_is_shown();
    auto last = settled(*device);
    ASSERT_TRUE(last);
    struct Case {
        char const* part;
        std::function<void(ShownContent&)> change;
    } const cases[] = {
        { "the left soft key's label", [](auto& c) { c.soft1_label = u"Save"; } },
        { "the right soft key's label", [](auto& c) { c.soft2_label = u"Cancel"; } },
        { "the input mode", [](auto& c) { c.input_mode = "123"; } },
        { "a reminder coming up",
            [](auto& c) {
                c.reminder = ShownReminder { 7, u"Orlowen Alarm", u"Rent", {} };
                c.reminder_count = 1;
            } },
        { "a reminder's text", [](auto& c) { c.reminder->text = u"Phone bill"; } },
        { "a reminder marked missed",
            [](auto& c) { c.reminder->missed = u"Missed: due 5/14/2005 10:00 AM"; } },
        { "a second reminder behind it", [](auto& c) { c.reminder_count = 2; } },
        { "a reminder answered", [](auto& c) { c.reminder->handle = 8, c.reminder_count = 1; } },
        { "the window tree", [](auto& c) { c.tree_json = "{\"windows\":[]}"; } },
    };
    for (auto const& c : cases) {
        {
            std::lock_guard lock(mutex);
            c.change(parts);
        }
        device->device().wake();
        auto next = device->device().wait_for_shown(last->sequence, 5s);
        ASSERT_TRUE(next) << c.part;
        EXPECT_EQ(next->sequence, last->sequence + 1) << c.part;
        EXPECT_EQ(next->content.frame, last->content.frame) << c.part << ": the picture is the same";
        {
            std::lock_guard lock(mutex);
            ShownContent expected = parts;
            expected.frame = next->content.frame;
            EXPECT_TRUE(next->content == expected) << c.part;
        }
        // Woken again with nothing changed: the same snapshot.
        device->device().wake();
        device->wait_for_idle();
        EXPECT_EQ(device->device().wait_for_shown(0, 0ms), next) << c.part;
        last = next;
    }
}

TEST(ShownScreen, TheFocusedFieldsInputModeIsRead)
{
    auto device = start_note();
    device->device().publish_what_is_shown();
    auto first = settled(*device);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->content.input_mode, "abc");
    // Sent from the GUI thread because GetFocus only knows the focus of the calling thread. No
    // wake follows: the GUI thread reads the screen again before its next wait.
    device->on_gui([] { SendMessageW(GetFocus(), EM_SETINPUTMODE, 0, EIM_NUMBERS); });
    auto next = device->device().wait_for_shown(first->sequence, 5s);
    ASSERT_TRUE(next);
    EXPECT_GT(next->sequence, first->sequence);
    EXPECT_EQ(next->content.input_mode, "123");
}

TEST(ShownScreen, TheClocksMinuteArrivesWithoutAnyInput)
{
    Device::TestDeviceOptions options;
    options.local_time = "2005-05-14T10:30:59";
    // The clock runs from a fifth of a second before the minute, from before
    // the program's first wait, so nothing from outside the phone wakes it
    // afterwards.
    auto device = start_note(options, [] {
        auto& clock = Device::Device::current()->clock();
        clock.advance(8'000'000);
        clock.run();
    });
    device->device().publish_what_is_shown();
    auto shown = settled(*device);
    ASSERT_TRUE(shown);
    auto first = shown;
    for (int i = 0; i < 10 && shown->content.tree_json.find("10:31 AM") == std::string::npos; ++i)
        shown = device->device().wait_for_shown(shown->sequence, 1s);
    EXPECT_NE(shown->content.tree_json.find("10:31 AM"), std::string::npos) << shown->content.tree_json;
    EXPECT_NE(shown->content.frame, first->content.frame) << "the title bar shows the new minute";
}

}
