// Window manager conformance: destruction order and stale handles, window
// data, focus and activation messages, hot keys, timers on the device clock,
// the message queue, and painting (pixels, clipping, z-order, GDI objects).
#include "Recorder.h"

#include <TestDevice.h>
#include <user/ControlState.h>

#include <gtest/gtest.h>

#include <windows.h>

using Device::Key;
using Device::TestDevice;

namespace {

// A COLORREF keeps red in its low byte, while the colours compared with device->pixel() have red
// on top, so RGB(255, 0, 0) is expected as 0xFF0000. The painter reads this when WM_PAINT is
// handled, not when the window is invalidated, so a test can change it between the two.
COLORREF g_fill = RGB(255, 0, 0);
// Counts the WM_PAINT messages handled by all Painter windows together, not per window.
int g_paints = 0;

// Fills its client area with g_fill, and 10 pixels beyond it on every side
// to show that painting is clipped to the window.
LRESULT CALLBACK painter_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Logs before handling, so messages the painter answers itself are offered to the recorder as
    // well as those passed to DefWindowProcW.
    Recorder::record(hwnd, message, wparam, lparam);
    if (message == WM_PAINT) {
        ++g_paints;
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region. Without it the window would stay dirty and
        // WM_PAINT would keep coming, so the message loop would not run dry.
        HDC dc = BeginPaint(hwnd, &paint);
        RECT rect;
        GetClientRect(hwnd, &rect);
        InflateRect(&rect, 10, 10);
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(dc, &rect, brush);
        // The brush was never selected into the DC, so it can be deleted before EndPaint. Leaving
        // it would add one GDI object per paint, which RepaintingLeaksNoGdiObjects counts.
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Keeps the GUI thread in a message loop until WM_QUIT.
int message_loop()
{
    // Both window classes are registered before the loop dispatches anything, because the tests
    // create their windows by class name.
    Recorder::register_class();
    WNDCLASSW wc {};
    wc.lpfnWndProc = painter_proc;
    wc.lpszClassName = u"Painter";
    // Room for two LONGs, at byte offsets 0 and 4. WindowDataAndText stores at 4 and expects
    // offset 8 to be refused.
    wc.cbWndExtra = 8;
    RegisterClassW(&wc);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

// The test body runs outside the GUI thread, so window calls go through device->on_gui(), which
// runs a callable there and hands back its result. Expectations are then checked on the test's
// side.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared globals are reset before the device starts, since its window procedures write
        // to them from then on. The fill colour needs it too: the z-order test leaves it green.
        Recorder::reset();
        g_fill = RGB(255, 0, 0);
        g_paints = 0;
        device = TestDevice::start(message_loop);
    }
    void TearDown() override { device.reset(); }

    // Copies and clears the log in one GUI call, so no message can be logged between the two and
    // get lost. Tests also call it just to discard what creating their windows logged.
    std::vector<std::string> take_log()
    {
        return device->on_gui([] {
            auto log = Recorder::log;
            Recorder::log.clear();
            return log;
        });
    }

    // The rectangle holds edges in screen coordinates, turned here into a size: { 0, 20, 100, 100
    // } is 100 wide and 80 high. WS_POPUP adds no border or caption, so the client area is the
    // same size. Being static, it can be called from lambdas that capture nothing.
    static HWND top_level(
        char16_t const* title, RECT rect, char16_t const* class_name = Recorder::class_name())
    {
        return CreateWindowExW(0, class_name, title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    }
    // The rectangle is relative to the parent's client area. For a WS_CHILD window the menu
    // argument carries the control id, and as the text is empty the log names the control by that
    // id, such as "c1".
    static HWND child(
        HWND parent, int id, RECT rect, DWORD style = 0, char16_t const* class_name = Recorder::class_name())
    {
        return CreateWindowExW(0, class_name, u"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(intptr_t(id)),
            nullptr, nullptr);
    }

    std::unique_ptr<TestDevice> device;
};

TEST_F(WindowsTest, DestroyGoesDownWithWmDestroyAndBackUpWithWmNcDestroy)
{
    HWND parent = device->on_gui([] {
        HWND p = top_level(u"P", { 0, 20, 100, 100 });
        HWND c1 = child(p, 1, { 0, 0, 10, 10 });
        child(c1, 3, { 0, 0, 5, 5 });
        child(p, 2, { 0, 20, 10, 30 });
        return p;
    });
    // Drops the messages from creating the four windows, so the log starts with the destruction.
    take_log();
    device->on_gui([parent] { DestroyWindow(parent); });
    // The focus and the activation leave first; WM_DESTROY goes from the
    // parent down, WM_NCDESTROY comes back up from the deepest child.
    static std::vector<std::string> const expected = {
        "P:WM_KILLFOCUS",
        "P:WM_ACTIVATE(inactive)",
        "P:WM_DESTROY",
        "c1:WM_DESTROY",
        "c3:WM_DESTROY",
        "c2:WM_DESTROY",
        "c3:WM_NCDESTROY",
        "c1:WM_NCDESTROY",
        "c2:WM_NCDESTROY",
        "P:WM_NCDESTROY",
    };
    // Both directions go depth first, with siblings in creation order: c3, the child of c1, comes
    // before c2, the sibling of c1, on the way down and on the way up.
    auto log = take_log();
    EXPECT_EQ(log, expected) << Recorder::describe(log);

    // A destroyed window's handle is refused, not reused.
    EXPECT_FALSE(device->on_gui([parent] { return bool(IsWindow(parent)); }));
    // The last error is kept per thread, so it is cleared, provoked and read within one GUI call.
    // Clearing it first keeps an older error from passing for this one.
    auto error = device->on_gui([parent] {
        SetLastError(0);
        BOOL ok = SetWindowTextW(parent, u"x");
        return ok ? 0u : GetLastError();
    });
    EXPECT_EQ(error, DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowsTest, WindowDataAndText)
{
    struct Result {
        LONG id, user, extra, bad_index_result;
        DWORD bad_index_error;
        int text_length;
        std::u16string text;
        RECT client;
    };
    auto result = device->on_gui([] {
        HWND p = top_level(u"P", { 0, 20, 100, 100 }, u"Painter");
        // Outer size is 40 by 20, from 45 - 5 and 25 - 5. The border takes one pixel from each
        // side, which leaves the 38 by 18 client area expected below.
        HWND c = child(p, 77, { 5, 5, 45, 25 }, WS_BORDER);
        Result r {};
        r.id = GetWindowLongW(c, GWL_ID);
        SetWindowLongW(p, GWL_USERDATA, 1234);
        r.user = GetWindowLongW(p, GWL_USERDATA);
        SetWindowLongW(p, 4, 99);
        r.extra = GetWindowLongW(p, 4);
        // GetWindowLongW returns 0 both for a failure and for a stored zero, so only the last
        // error tells them apart, and it has to be cleared beforehand.
        SetLastError(0);
        r.bad_index_result = GetWindowLongW(p, 8);
        r.bad_index_error = GetLastError();
        SetWindowTextW(p, u"Caption");
        r.text_length = GetWindowTextLengthW(p);
        char16_t buffer[4];
        // Four units hold three characters and the terminator. The returned count leaves the
        // terminator out, so assigning that many gives "Cap".
        int copied = GetWindowTextW(p, buffer, 4);
        r.text.assign(buffer, size_t(copied));
        GetClientRect(c, &r.client);
        return r;
    });
    EXPECT_EQ(result.id, 77);
    EXPECT_EQ(result.user, 1234);
    EXPECT_EQ(result.extra, 99);
    EXPECT_EQ(result.bad_index_result, 0) << "8 + 4 bytes is past the 8 extra bytes";
    EXPECT_EQ(result.bad_index_error, DWORD(ERROR_INVALID_INDEX));
    EXPECT_EQ(result.text_length, 7);
    EXPECT_EQ(result.text, u"Cap") << "truncated to the buffer and terminated";
    EXPECT_EQ(result.client.right, 38) << "a border takes a pixel on each side";
    EXPECT_EQ(result.client.bottom, 18);
}

// A control's state hangs on its window: replaced states are destroyed at
// once, the last one with the window after its WM_NCDESTROY, and a handle
// that is no window holds none and takes none.
TEST_F(WindowsTest, ControlStateLivesAndDiesWithItsWindow)
{
    // Reports its own destruction to the vector it refers to, so that vector has to outlive the
    // state. Here each instance is gone before the lambda returns its log.
    struct Noted : User::ControlState {
        explicit Noted(std::vector<std::string>& log, std::string name)
            : log(log)
            , name(std::move(name))
        {
        }
        ~Noted() override { log.push_back(name + " destroyed"); }
        std::vector<std::string>& log;
        std::string name;
    };
    auto log = device->on_gui([] {
        std::vector<std::string> log;
        HWND p = top_level(u"P", { 0, 20, 100, 100 });
        HWND c = child(p, 1, { 0, 0, 10, 10 });
        User::set_control_state(c, std::make_unique<Noted>(log, "first"));
        User::set_control_state(c, std::make_unique<Noted>(log, "second"));
        // dynamic_cast gives null for a missing state as well as for one of another type, so this
        // covers both, and also that the parent did not receive its child's state.
        if (!dynamic_cast<Noted*>(User::control_state(c)) || User::control_state(p))
            log.push_back("wrong window's state");
        Recorder::log.clear();
        DestroyWindow(p);
        // Added after DestroyWindow has returned, so "second destroyed" standing before it shows
        // that the state went during the call and not some time later.
        log.push_back(Recorder::log.empty() ? "no messages" : Recorder::log.back());
        if (User::control_state(c))
            log.push_back("state of a destroyed window");
        // A refused state still has an owner in the unique_ptr, so it is destroyed by the end of
        // this expression and logs "late destroyed".
        if (User::set_control_state(c, std::make_unique<Noted>(log, "late")))
            log.push_back("a destroyed window took a state");
        return log;
    });
    std::vector<std::string> const expected
        = { "first destroyed", "second destroyed", "P:WM_NCDESTROY", "late destroyed" };
    EXPECT_EQ(log, expected);
}

TEST_F(WindowsTest, FocusAndActivationMessages)
{
    auto windows = device->on_gui([] {
        HWND a = top_level(u"A", { 0, 20, 176, 200 });
        HWND c1 = child(a, 1, { 0, 0, 10, 10 });
        child(a, 2, { 0, 20, 10, 30 });
        // Created last, B holds the activation and the focus when the steps begin, which is what
        // the first step expects to be taken away.
        HWND b = top_level(u"B", { 0, 20, 176, 200 });
        return std::vector<HWND> { a, c1, b };
    });
    take_log();
    struct Step {
        char const* name;
        std::function<void()> action;
        std::vector<std::string> expected;
        HWND focus;
        HWND active;
    };
    HWND a = windows[0], c1 = windows[1], b = windows[2];
    HWND c2 = device->on_gui([a] { return GetDlgItem(a, 2); });
    // The steps build on each other, so their order matters. In the first, activating A gives A
    // itself the focus before c1 gets it, hence the A:WM_SETFOCUS and A:WM_KILLFOCUS pair.
    // Activating B later logs no WM_KILLFOCUS, because the step before it dropped the focus.
    // Disabling B takes its focus but leaves it active.
    Step const steps[] = {
        { "focus a control of the inactive window", [c1] { SetFocus(c1); },
            { "B:WM_ACTIVATE(inactive)", "B:WM_KILLFOCUS", "A:WM_ACTIVATE(active)", "A:WM_SETFOCUS",
                "A:WM_KILLFOCUS", "c1:WM_SETFOCUS" },
            c1, a },
        { "move the focus", [c2] { SetFocus(c2); }, { "c1:WM_KILLFOCUS", "c2:WM_SETFOCUS" }, c2, a },
        { "drop the focus", [] { SetFocus(nullptr); }, { "c2:WM_KILLFOCUS" }, nullptr, a },
        { "activate the other window", [b] { SetActiveWindow(b); },
            { "A:WM_ACTIVATE(inactive)", "B:WM_ACTIVATE(active)", "B:WM_SETFOCUS" }, b, b },
        { "disable the focused window", [b] { EnableWindow(b, FALSE); },
            { "B:WM_KILLFOCUS", "B:WM_ENABLE(0)" }, nullptr, b },
    };
    for (auto const& step : steps) {
        device->on_gui(step.action);
        auto log = take_log();
        EXPECT_EQ(log, step.expected) << step.name << ":\n" << Recorder::describe(log);
        // GetFocus and GetActiveWindow answer for the calling thread's own queue, so they have to
        // be asked on the GUI thread.
        EXPECT_EQ(device->on_gui([] { return GetFocus(); }), step.focus) << step.name;
        EXPECT_EQ(device->on_gui([] { return GetActiveWindow(); }), step.active) << step.name;
    }
}

TEST_F(WindowsTest, HotKeysGoToTheActiveWindowsLatestRegistration)
{
    auto windows = device->on_gui([] {
        HWND a = top_level(u"A", { 0, 20, 176, 200 });
        HWND bar = child(a, 5, { 0, 0, 10, 10 });
        HWND b = top_level(u"B", { 0, 20, 176, 200 });
        // F1 is registered twice inside A, by A and then by its child, to see which wins. The
        // different ids 1 to 4 show in the log which registration answered.
        RegisterHotKey(a, 1, 0, VK_F1);
        RegisterHotKey(bar, 2, 0, VK_F1);
        RegisterHotKey(b, 3, 0, VK_F2);
        // A soft-key bar is a pop-up its dialog owns.
        HWND owned_bar = CreateWindowExW(
            0, Recorder::class_name(), u"Bar", WS_POPUP, 0, 200, 176, 20, a, nullptr, nullptr, nullptr);
        // SW_SHOWNA shows the bar without activating it.
        ShowWindow(owned_bar, SW_SHOWNA);
        RegisterHotKey(owned_bar, 4, 0, VK_F3);
        // B was created after A and would otherwise be active. The focus goes to the child so that
        // a key no hot key takes is logged as c5.
        SetActiveWindow(a);
        SetFocus(bar);
        return std::vector<HWND> { a, bar, b };
    });
    take_log();
    auto keys_only = [](std::vector<std::string> log) {
        std::erase_if(log, [](auto const& e) {
            return e.find("WM_HOTKEY") == std::string::npos && e.find("WM_KEYDOWN") == std::string::npos;
        });
        return log;
    };
    device->press(Key::Soft1);
    EXPECT_EQ(keys_only(take_log()),
        (std::vector<std::string> { "c5:WM_HOTKEY(2,0,112)", "c5:WM_HOTKEY(2,4096,112)" }))
        << "the latest registration inside the active window wins";
    // 113 is VK_F2, which only B registered. The key therefore arrives as an ordinary WM_KEYDOWN
    // at the focused c5.
    device->press(Key::Soft2);
    EXPECT_EQ(keys_only(take_log()), (std::vector<std::string> { "c5:WM_KEYDOWN(113)" }))
        << "B is not active: its hot key sleeps";
    device->press(unsigned(VK_F3));
    EXPECT_EQ(keys_only(take_log()),
        (std::vector<std::string> { "Bar:WM_HOTKEY(4,0,114)", "Bar:WM_HOTKEY(4,4096,114)" }))
        << "a pop-up owned by the active window gets its hot keys";
    // A registration is removed by its window and id together. A's earlier one for F1 was only
    // outranked, not replaced, so it answers the next press.
    device->on_gui([&] { UnregisterHotKey(windows[1], 2); });
    device->press(Key::Soft1);
    EXPECT_EQ(keys_only(take_log()),
        (std::vector<std::string> { "A:WM_HOTKEY(1,0,112)", "A:WM_HOTKEY(1,4096,112)" }));
}

TEST_F(WindowsTest, TimersFollowTheDeviceClock)
{
    HWND window = device->on_gui([] {
        HWND w = top_level(u"T", { 0, 20, 50, 50 });
        // With no callback given, the timer reports as WM_TIMER with id 9 to the window, where the
        // recorder sees it. The period is 1000 milliseconds, so advancing the clock by one second
        // makes it due once.
        SetTimer(w, 9, 1000, nullptr);
        return w;
    });
    take_log();
    device->device().clock().advance_seconds(0);
    device->device().wake();
    device->wait_for_idle();
    EXPECT_TRUE(take_log().empty()) << "not yet due on a clock that stands still";
    device->device().clock().advance_seconds(1);
    device->device().wake();
    device->wait_for_idle();
    EXPECT_EQ(take_log(), (std::vector<std::string> { "T:WM_TIMER(9)" }));
    // Set back a day, the timer still fires one period later.
    device->device().clock().advance_seconds(-86400);
    // Wakes the device at the earlier time before the clock moves on. The log is not taken in
    // between, so the single entry expected below covers both wakes.
    device->device().wake();
    device->wait_for_idle();
    device->device().clock().advance_seconds(1);
    device->device().wake();
    device->wait_for_idle();
    EXPECT_EQ(take_log(), (std::vector<std::string> { "T:WM_TIMER(9)" }));
    device->on_gui([window] { KillTimer(window, 9); });
    // Five periods pass, so a timer that was still alive would show up in the log.
    device->device().clock().advance_seconds(5);
    device->device().wake();
    device->wait_for_idle();
    EXPECT_TRUE(take_log().empty());
}

TEST_F(WindowsTest, PostedMessagesKeepTheirOrderAndSentOnesReturn)
{
    // Everything happens in one GUI call, so the thread's main loop cannot fetch the posted
    // messages first. SendMessageW to a window of the same thread calls its procedure directly and
    // returns 1, the length of "Q", while both posts are still queued.
    auto result = device->on_gui([] {
        HWND w = top_level(u"Q", { 0, 20, 50, 50 });
        PostMessageW(w, WM_COMMAND, 1, 0);
        PostMessageW(w, WM_COMMAND, 2, 0);
        LRESULT length = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
        MSG msg;
        std::vector<WPARAM> order;
        // PM_REMOVE is what ends this loop: without it the first message would stay queued and be
        // found again each time.
        while (PeekMessageW(&msg, w, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            order.push_back(msg.wParam);
        return std::make_pair(length, order);
    });
    EXPECT_EQ(result.first, 1);
    EXPECT_EQ(result.second, (std::vector<WPARAM> { 1, 2 }));
}

TEST_F(WindowsTest, MovingSendsTheNewClientSize)
{
    HWND window = device->on_gui([] { return top_level(u"M", { 0, 20, 100, 100 }); });
    take_log();
    device->on_gui([window] { MoveWindow(window, 0, 20, 176, 180, TRUE); });
    EXPECT_EQ(take_log(), (std::vector<std::string> { "M:WM_SIZE(176x180)" }));
    // SWP_NOSIZE makes the two zeros for the size be ignored, and SWP_NOZORDER the null window.
    // The height stays 180, so the bottom edge lands at 25 + 180 = 205.
    device->on_gui([window] { SetWindowPos(window, nullptr, 5, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    EXPECT_TRUE(take_log().empty()) << "a move alone sends no WM_SIZE";
    auto rect = device->on_gui([window] {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    });
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.bottom, 205);
}

TEST_F(WindowsTest, ScrollInfoKeepsThePositionInRange)
{
    struct Result {
        int position;
        SCROLLINFO read;
        bool bar_after_range;
        bool bar_after_empty;
        LONG client_width_with_bar;
    };
    auto result = device->on_gui([] {
        HWND w = top_level(u"S", { 0, 20, 100, 100 });
        Result r {};
        // Range 0 to 99, page 20 and a requested position of 95, which is past the last full page
        // and has to be pulled back to 80.
        SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 95, 0 };
        r.position = SetScrollInfo(w, SB_VERT, &info, TRUE);
        r.read = { sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0 };
        GetScrollInfo(w, SB_VERT, &r.read);
        r.bar_after_range = GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL;
        // Measured before the range is emptied below, while the bar still takes its width from the
        // client area.
        RECT client;
        GetClientRect(w, &client);
        r.client_width_with_bar = client.right;
        SCROLLINFO empty { sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0 };
        SetScrollInfo(w, SB_VERT, &empty, TRUE);
        r.bar_after_empty = GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL;
        return r;
    });
    EXPECT_EQ(result.position, 80) << "the last page starts at 99 - 20 + 1";
    EXPECT_EQ(result.read.nMax, 99);
    EXPECT_EQ(result.read.nPage, 20u);
    EXPECT_TRUE(result.bar_after_range);
    EXPECT_EQ(result.client_width_with_bar, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_FALSE(result.bar_after_empty) << "an empty range hides the bar";
}

TEST_F(WindowsTest, PaintingReachesTheFrameClippedAndInZOrder)
{
    device->on_gui([] {
        // Covers the screen from (0, 20) up to but not including (176, 200), so (175, 199) is its
        // last pixel. The child sits at (10, 30) to (30, 50) on the screen, which puts the probe
        // at (20, 40) inside it.
        HWND back = top_level(u"Back", { 0, 20, 176, 200 }, u"Painter");
        child(back, 1, { 10, 10, 30, 30 }, 0, u"Painter");
        return back;
    });
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // Red everywhere in the window (its child too), the title bar above.
    for (auto const& probe :
        { Probe { 5, 25, 0xFF0000 }, Probe { 20, 40, 0xFF0000 }, Probe { 175, 199, 0xFF0000 } })
        EXPECT_EQ(device->pixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    EXPECT_NE(device->pixel(5, 5), 0xFF0000u) << "the window paints nothing outside itself";

    // A window on top: the one below repaints without showing through.
    device->on_gui([] {
        g_fill = RGB(0, 0, 255);
        // UpdateWindow sends WM_PAINT at once, so Front is painted while the fill is still blue.
        // Back is only invalidated afterwards and is painted green. Without the immediate update
        // Front could come out green too, and the probe at (5, 150) could not tell the windows
        // apart.
        UpdateWindow(top_level(u"Front", { 0, 100, 176, 200 }, u"Painter"));
        g_fill = RGB(0, 255, 0);
        InvalidateRect(FindWindowW(u"Painter", u"Back"), nullptr, TRUE);
    });
    EXPECT_EQ(device->pixel(5, 25), 0x00FF00u);
    EXPECT_EQ(device->pixel(5, 150), 0x0000FFu) << "the upper window stays on top";
}

TEST_F(WindowsTest, RepaintingLeaksNoGdiObjects)
{
    HWND window = device->on_gui([] { return top_level(u"Leak", { 0, 20, 176, 200 }, u"Painter"); });
    // Lets the first paint finish, so that objects in use during it do not count in the baseline.
    device->wait_for_idle();
    int before = device->live_gdi_objects();
    for (int i = 0; i < 200; ++i)
        device->on_gui([window] {
            // UpdateWindow does nothing when no area is invalid, so each round has to invalidate
            // first.
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
        });
    EXPECT_EQ(device->live_gdi_objects(), before);
    // Guards against a leak check that passes because nothing was painted. The window's first
    // paint counts as well, so the total may exceed 200.
    EXPECT_GE(g_paints, 200);
}

}
