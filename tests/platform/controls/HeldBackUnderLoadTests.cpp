// A held Back does what its length says, on a phone whose clock runs and
// whose machine is busy: the edit field's repeat schedule is counted from the
// times stamped on the key's press and release, not from when the GUI thread
// got to run, so the outcome follows from those two times alone.
#include <TestDevice.h>

#include <aygshell.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using Device::DialogTemplateBuilder;
using Device::TestDevice;

namespace {

constexpr int plain_field = 1001;
constexpr int clearing_field = 1002;
constexpr int back_hot_key = 1;

// The times of the last press and release of Back, as the dialog got them.
std::mutex g_mutex;
std::vector<LONG> g_back_times;

INT_PTR CALLBACK held_back_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        // As a dialog that overrides Back does: the key comes to it as a hot
        // key and goes on to the focused field.
        RegisterHotKey(dialog, back_hot_key, 0, VK_TBACK);
        SendDlgItemMessageW(dialog, clearing_field, EM_SETEXTENDEDSTYLE, 0, ES_EX_CLEARONBACKPRESSHOLD);
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lparam) == VK_TBACK) {
            {
                std::lock_guard lock(g_mutex);
                g_back_times.push_back(GetMessageTime());
            }
            SHSendBackToFocusWindow(WM_HOTKEY, wparam, lparam);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Keeps a few cores busy for as long as it lives.
class Load {
public:
    explicit Load(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        }
    }
    ~Load()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

// What the field keeps after Back was held from `down` to `up` (stamped
// milliseconds): the press deletes one character; from 800 ms on the hold
// clears a clearing field, or deletes one more at once and another every
// 100 ms in a plain one.
std::u16string expected_after_hold(std::u16string text, bool clears, LONG down, LONG up)
{
    LONG held = up - down;
    size_t deleted = 1;
    if (held >= 800)
        deleted = clears ? text.size() : 2 + size_t((held - 800) / 100);
    return text.substr(0, text.size() - std::min(deleted, text.size()));
}

std::u16string field_text(HWND dialog, int id)
{
    WCHAR text[128] {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

}

TEST(HeldBackUnderLoad, TheOutcomeFollowsFromTheStampedTimes)
{
    auto device = TestDevice::start_dialog(
        DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Held")
            .item(u"Edit", u"", plain_field, WS_TABSTOP | ES_AUTOHSCROLL, 3, 10, 90, 12)
            .item(u"Edit", u"", clearing_field, WS_TABSTOP | ES_AUTOHSCROLL, 3, 30, 90, 12)
            .build(),
        held_back_dialog);
    device->clock().run();
    unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    Load load(std::min(3u, cores - 1));

    std::u16string const text = u"abcdefghijklmnopqrstuvwxyz0123456789";
    struct Case {
        int field;
        int hold_ms;
    } const cases[] = {
        { plain_field, 200 },
        // On the schedule's own times: the last repeat is due as the key
        // comes up.
        { plain_field, 800 },
        { plain_field, 1500 },
        { clearing_field, 200 },
        { clearing_field, 1000 },
        { clearing_field, 1000 },
    };
    for (auto const& c : cases) {
        device->on_gui([&] {
            HWND dialog = GetActiveWindow();
            SetDlgItemTextW(dialog, c.field, text.c_str());
            HWND field = GetDlgItem(dialog, c.field);
            SetFocus(field);
            SendMessageW(field, WM_KEYDOWN, VK_END, 0);
            std::lock_guard lock(g_mutex);
            g_back_times.clear();
        });
        device->device().hold_key(VK_TBACK, std::chrono::milliseconds(c.hold_ms));
        auto shown = device->on_gui([&] { return field_text(GetActiveWindow(), c.field); });
        std::lock_guard lock(g_mutex);
        ASSERT_EQ(g_back_times.size(), 2u) << "a press and a release";
        bool clears = c.field == clearing_field;
        EXPECT_EQ(shown, expected_after_hold(text, clears, g_back_times[0], g_back_times[1]))
            << (clears ? "clearing" : "plain") << " field held " << g_back_times[1] - g_back_times[0]
            << " ms";
        if (clears && c.hold_ms >= 800)
            EXPECT_EQ(shown, u"") << "a hold past the long press clears it";
    }
}
