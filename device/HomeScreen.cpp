// The home screen window: its painting (date, time, the next reminders), the
// same texts in the window tree for the page's text mirror, a timer that
// repaints it on the device clock's minute, and the "Vantrel" soft key
// through the shell's soft-key bar.
#include "HomeScreen.h"

#include "DateTimeText.h"
#include "ReminderPeriod.h"

#include <kernel/CivilTime.h>
#include <kernel/Utf.h>
#include <look/Look.h>
#include <notify/NotificationStore.h>
#include <shell/SoftKeyBar.h>
#include <user/WindowTree.h>

#include <notify.h>
#include <windows.h>

#include <algorithm>
#include <mutex>

namespace Device {

namespace {

    constexpr char16_t const* home_class = u"VantrelHomeScreen";
    constexpr UINT_PTR minute_timer = 1;
    constexpr UINT StartProgramCommand = 100;
    constexpr size_t reminders_shown = 3;

    // Null while there is no home window. WM_DESTROY clears it, and the window tree extension and
    // the functions at the end of the file test it before they use it.
    HWND s_window { nullptr };
    std::function<void()> s_start_program;

    constexpr char16_t const* reminders_heading = u"Reminders";
    constexpr char16_t const* no_reminders = u"No reminders";

    // What the home screen shows, top to bottom.
    struct ShownText {
        std::u16string time;
        std::u16string date;
        std::vector<std::u16string> reminders; // "No reminders" when there are none
    };

    // Called for each paint and each read of the window tree, so both take their lines from the
    // same place. The clock is read once, so the time and the date cannot disagree around
    // midnight.
    ShownText shown_text()
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        ShownText shown { time_text(now), date_text(now, DATE_LONGDATE),
            upcoming_reminder_lines(reminders_shown) };
        // The list is never empty after this, so neither the painting nor the window tree needs a
        // case of its own for no reminders.
        if (shown.reminders.empty())
            shown.reminders.push_back(no_reminders);
        return shown;
    }

    void paint(HWND window)
    {
        using namespace Look;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        fill_rect(dc, client, Look::window);
        auto shown = shown_text();

        // Each row is as tall as its font's cell and a little more, so the
        // screen keeps its proportions at any dpi.
        HGDIOBJ old_font = SelectObject(dc, large_font());
        // font_height measures the font selected in the DC, so each SelectObject has to come
        // before the rectangle computed from it. Each row starts from the bottom of the one above:
        // with a cell of 30 and the client at 0, the time runs from 4 to 64 and the date starts at
        // 64.
        RECT time_rect { client.left + 6, client.top + 4, client.right - 6,
            client.top + 4 + 2 * font_height(dc) };
        draw_text(dc, shown.time, time_rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, Look::text);
        SelectObject(dc, default_font());
        RECT date_rect { client.left + 6, time_rect.bottom, client.right - 6,
            time_rect.bottom + font_height(dc) + 4 };
        draw_text(dc, shown.date, date_rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, Look::text);

        SelectObject(dc, bold_font());
        RECT band { client.left, date_rect.bottom + 6, client.right,
            date_rect.bottom + 6 + font_height(dc) + 4 };
        fill_rect(dc, band, Look::focus_band);
        RECT heading { band.left + 6, band.top, band.right - 6, band.bottom };
        draw_text(dc, reminders_heading, heading, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Look::text);
        SelectObject(dc, default_font());
        // A reminder has room for two wrapped lines. With a cell of 14, line_height is 16, a row
        // is 32 high and the next one starts 34 lower.
        int line_height = font_height(dc) + 2;
        int y = band.bottom + 4;
        auto const& lines = shown.reminders;
        for (auto const& line : lines) {
            RECT row { client.left + 6, y, client.right - 6, y + 2 * line_height };
            draw_text(dc, line, row, DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX,
                lines.size() == 1 && line == no_reminders ? Look::grey_text : Look::text);
            y += 2 * line_height + 2;
        }
        // EndPaint gives the DC back, so the font it came with is selected again first.
        SelectObject(dc, old_font);
        EndPaint(window, &ps);
    }

    void start_program()
    {
        // A copy: starting the program may show the home screen again.
        auto start = s_start_program;
        if (start)
            start();
    }

    void schedule_minute_timer(HWND window)
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // What is left of the current minute: at 12:00:30.250 it is 30 * 1000 - 250 = 29750 ms,
        // and at second 59.999 it is 1 ms.
        UINT to_next_minute = (60 - now.wSecond) * 1000 - now.wMilliseconds;
        // Setting a timer with the same window and id replaces the running one, so this can be
        // called at any moment without a second timer starting.
        SetTimer(window, minute_timer, std::max<UINT>(to_next_minute, 1), nullptr);
    }

    LRESULT CALLBACK home_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        switch (message) {
        case WM_PAINT:
            paint(window);
            return 0;
        case WM_ERASEBKGND:
            // paint() fills the whole client area, so erasing it first would only add flicker.
            return 1;
        case WM_TIMER:
            if (wparam == minute_timer) {
                InvalidateRect(window, nullptr, TRUE);
                // Left alone, the timer would repeat with its old period, which may be only the
                // rest of a minute. Computing it afresh from the clock also keeps late ticks from
                // adding up.
                schedule_minute_timer(window);
            }
            return 0;
        case WM_ACTIVATE:
            // The reminders may have changed while the program was in front.
            if (LOWORD(wparam) != WA_INACTIVE)
                InvalidateRect(window, nullptr, TRUE);
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_COMMAND:
            if (LOWORD(wparam) == StartProgramCommand)
                start_program();
            return 0;
        case WM_KEYDOWN:
            if (wparam == VK_RETURN)
                start_program();
            return 0;
        case WM_DESTROY:
            // Only the window in s_window may clear it; the end of another window of this class
            // leaves it as it is.
            if (s_window == window)
                s_window = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
        }
    }

    // The home screen in the window tree: its texts as labels in reading
    // order, which the screen draws and no child window holds.
    void install_home_tree()
    {
        static std::once_flag installed;
        // register_home_class comes here for each new home window, and a second extension would
        // add every label twice. The one installed reads s_window at each call, so it also serves
        // windows created later.
        std::call_once(installed, [] {
            User::add_tree_extension([](User::WindowTree& tree) {
                User::for_each_node(tree, [](User::WindowNode& node) {
                    if (!s_window || node.handle != s_window)
                        return;
                    node.accessible.role = "home";
                    auto shown = shown_text();
                    auto add = [&](std::u16string const& text) {
                        User::WindowNode line;
                        line.class_name = "HomeText";
                        line.text = Kernel::utf8_from_utf16(text);
                        // An empty rectangle at the window's top left corner: the label has a
                        // place in the tree but covers no area.
                        line.rect = { node.rect.left, node.rect.top, node.rect.left, node.rect.top };
                        line.visible = node.visible;
                        line.enabled = true;
                        line.accessible.role = "label";
                        node.children.push_back(std::move(line));
                    };
                    add(shown.time);
                    add(shown.date);
                    add(reminders_heading);
                    for (auto const& reminder : shown.reminders)
                        add(reminder);
                });
            });
        });
    }

    void register_home_class()
    {
        install_home_tree();
        WNDCLASSW existing;
        // A class that is still registered is kept, since registering the same name again would
        // fail.
        if (GetClassInfoW(nullptr, home_class, &existing))
            return;
        WNDCLASSW wc {};
        wc.lpfnWndProc = home_procedure;
        wc.lpszClassName = home_class;
        RegisterClassW(&wc);
    }

}

// Gives at most `count` texts, earliest start first. When the notifications cannot be read the
// list is empty, and the home screen then shows "No reminders".
std::vector<std::u16string> upcoming_reminder_lines(size_t count)
{
    auto all = Notify::all_notifications();
    if (all.is_error())
        return {};
    SYSTEMTIME now_time;
    GetLocalTime(&now_time);
    // The triggers hold civil times, so the local time goes through the same conversion and the
    // ticks can be compared directly. Milliseconds are dropped.
    Kernel::CivilTime now_civil { now_time.wYear, now_time.wMonth, now_time.wDay, now_time.wHour,
        now_time.wMinute, now_time.wSecond, 0, 0 };
    auto now = Kernel::ticks_from_civil(now_civil).value_or(0);

    struct Upcoming {
        Kernel::Ticks start;
        std::u16string text;
    };
    std::vector<Upcoming> upcoming;
    for (auto const& notification : all.value()) {
        // Only period notifications with user content that were not dismissed count as reminders
        // here.
        if (notification.trigger.type != CNT_PERIOD || !notification.user
            || notification.state == Notify::PresentationState::Dismissed)
            continue;
        auto start = Kernel::ticks_from_civil(notification.trigger.start);
        auto end = Kernel::ticks_from_civil(notification.trigger.end);
        // A reminder stays listed until its period is over: one from 9:00 to 10:00 is still there
        // at 9:30 and at 10:00:00, but not at 10:00:01. The later of the two times decides, so an
        // end before the start does not drop it early. Times that cannot be converted are skipped.
        if (!start || !end || std::max(*start, *end) < now)
            continue;
        // The title stands in only when no text is set; a text that is set but empty is used as it
        // is.
        std::u16string text = notification.user->text.value_or(notification.user->title.value_or(u""));
        std::replace(text.begin(), text.end(), u'\n', u' ');
        upcoming.push_back({ *start, std::move(text) });
    }
    // Stable, so reminders with the same start keep the order in which they were read.
    std::ranges::stable_sort(upcoming, {}, &Upcoming::start);
    std::vector<std::u16string> lines;
    for (size_t i = 0; i < upcoming.size() && i < count; ++i)
        lines.push_back(std::move(upcoming[i].text));
    return lines;
}

void show_home_screen(std::function<void()> start)
{
    // Taken over on each call, even when the window already exists, so the soft key and Enter run
    // the latest function.
    s_start_program = std::move(start);
    // A window that still exists is reused, with its bar and its timer; the rest of the function
    // only brings it to the front.
    if (!s_window || !IsWindow(s_window)) {
        register_home_class();
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        s_window = CreateWindowExW(0, home_class, u"Home", WS_POPUP | WS_CAPTION, area.left, area.top,
            area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
        // s_window is null after a failure, so the next call tries again.
        if (!s_window)
            return;
        std::vector<Shell::BarKey> keys(2);
        keys[0].label = u"Vantrel";
        keys[0].command = StartProgramCommand;
        Shell::create_soft_key_bar(s_window, std::move(keys), nullptr);
        schedule_minute_timer(s_window);
    }
    // The window goes to the top first and its bar after it, or the window could cover the bar.
    // SWP_NOACTIVATE keeps the bar from taking the activation.
    SetWindowPos(s_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    if (HWND bar = Shell::soft_key_bar_of(s_window))
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetForegroundWindow(s_window);
    // With the focus here, Enter reaches home_procedure and starts the program.
    SetFocus(s_window);
    InvalidateRect(s_window, nullptr, TRUE);
}

void close_home_screen()
{
    if (s_window && IsWindow(s_window))
        DestroyWindow(s_window);
    // DestroyWindow has already cleared this through WM_DESTROY; the line also covers a handle
    // whose window was gone before the call.
    s_window = nullptr;
}

// The running timer counts down what was left of the minute before the jump. With 50 s to go, a
// clock set to 12:05:50 needs a tick in 10 s, so the timer is set again as well as the texts
// repainted.
void home_screen_clock_changed()
{
    if (!s_window || !IsWindow(s_window))
        return;
    InvalidateRect(s_window, nullptr, TRUE);
    schedule_minute_timer(s_window);
}

bool home_screen_in_front()
{
    // GetForegroundWindow can return null, which would equal a null s_window, so that is tested
    // first.
    return s_window && GetForegroundWindow() == s_window;
}

}
