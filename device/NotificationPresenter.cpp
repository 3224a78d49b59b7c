// The notification presenter: the period rules (decide_presentation), the
// hidden window whose timer looks at the notification store, and the
// notification dialog, a topmost window of its own class with "Dismiss" and
// "Snooze" on the soft keys.
#include "NotificationPresenter.h"

#include <kernel/CivilTime.h>
#include <kernel/Utf.h>
#include <look/Look.h>
#include <shell/SoftKeyBar.h>
#include <user/WindowTree.h>

#include <notify.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace Device {

namespace {

    constexpr char16_t const* host_class = u"VantrelNotificationHost";
    constexpr char16_t const* dialog_class = u"VantrelNotification";
    constexpr UINT_PTR check_timer = 1;
    constexpr UINT check_interval_ms = 1000;
    // Posted at start, so the first look happens inside the program's message
    // loop, after its first window has taken the foreground.
    constexpr UINT first_look_message = WM_APP + 1;

    enum Command : UINT {
        DismissCommand = 100,
        SnoozeFiveMinutesCommand,
        SnoozeHourCommand,
        SnoozeDayCommand,
    };

    struct ShownNotification {
        uint64_t handle { 0 };
        std::u16string title;
        std::u16string text;
        HWND window { nullptr };
        HWND previous_foreground { nullptr };
    };

    HWND s_host { nullptr };
    std::vector<ShownNotification*> s_shown; // oldest first
    PresenterObserver s_observer;

    std::optional<Kernel::Ticks> ticks_of(Notify::WallTime const& time)
    {
        Kernel::CivilTime civil;
        civil.year = time.year;
        civil.month = time.month;
        civil.day = time.day;
        civil.hour = time.hour;
        civil.minute = time.minute;
        civil.second = time.second;
        civil.millisecond = time.millisecond;
        return Kernel::ticks_from_civil(civil);
    }

    Kernel::Ticks local_now()
    {
        auto const& clock = Kernel::clock();
        return clock.to_local(clock.utc_now());
    }

    ShownNotification* shown_from(HWND window)
    {
        return reinterpret_cast<ShownNotification*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    void paint_dialog(HWND window)
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        Look::fill_rect(dc, client, Look::window);
        if (auto* shown = shown_from(window)) {
            RECT band { client.left, client.top, client.right, client.top + 26 };
            Look::fill_rect(dc, band, Look::focus_band);
            HGDIOBJ old_font = SelectObject(dc, Look::bold_font());
            RECT title { band.left + 6, band.top, band.right - 6, band.bottom };
            Look::draw_text(dc, shown->title, title,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, Look::text);
            SelectObject(dc, Look::default_font());
            RECT text { client.left + 6, band.bottom + 6, client.right - 6, client.bottom - 4 };
            Look::draw_text(dc, shown->text, text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, Look::text);
            SelectObject(dc, old_font);
        }
        EndPaint(window, &paint);
    }

    bool is_notification_dialog(HWND window)
    {
        return std::ranges::any_of(s_shown, [&](auto* shown) { return shown->window == window; });
    }

    // The window that was in front before the dialog, or the one before that
    // if it has gone.
    void give_foreground_back(HWND previous)
    {
        if (!s_shown.empty()) {
            SetForegroundWindow(s_shown.back()->window);
            return;
        }
        if (previous && IsWindow(previous) && IsWindowVisible(previous))
            SetForegroundWindow(previous);
    }

    void close_dialog(ShownNotification* shown)
    {
        bool was_in_front = GetForegroundWindow() == shown->window;
        HWND previous = shown->previous_foreground;
        std::erase(s_shown, shown);
        if (s_observer.closed)
            s_observer.closed(shown->handle);
        if (IsWindow(shown->window))
            DestroyWindow(shown->window);
        if (was_in_front)
            give_foreground_back(previous);
    }

    void answer(HWND window, UINT command)
    {
        auto* shown = shown_from(window);
        if (!shown)
            return;
        // A failed write leaves the notification's state as it was; the
        // dialog is answered either way.
        if (command == DismissCommand || command == IDCANCEL) {
            (void)Notify::set_presentation_state(shown->handle, Notify::PresentationState::Dismissed);
        } else {
            SnoozeChoice choice = command == SnoozeFiveMinutesCommand ? SnoozeChoice::FiveMinutes
                : command == SnoozeHourCommand                        ? SnoozeChoice::OneHour
                                                                      : SnoozeChoice::OneDay;
            (void)Notify::set_presentation_state(
                shown->handle, Notify::PresentationState::Snoozed, local_now() + snooze_length(choice));
        }
        close_dialog(shown);
    }

    LRESULT CALLBACK dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        switch (message) {
        case WM_PAINT:
            paint_dialog(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
            case DismissCommand:
            case SnoozeFiveMinutesCommand:
            case SnoozeHourCommand:
            case SnoozeDayCommand:
            case IDCANCEL:
                answer(window, LOWORD(wparam));
                return 0;
            default:
                return 0;
            }
        case WM_KEYDOWN:
            // Action takes the left soft key's choice, as on the phone.
            if (wparam == VK_RETURN)
                answer(window, DismissCommand);
            return 0;
        case WM_NCDESTROY:
            if (auto* shown = shown_from(window)) {
                std::erase(s_shown, shown);
                delete shown;
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            }
            return DefWindowProcW(window, message, wparam, lparam);
        default:
            return DefWindowProcW(window, message, wparam, lparam);
        }
    }

    LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if ((message == WM_TIMER && wparam == check_timer) || message == first_look_message) {
            present_due_notifications();
            // A window the program opened meanwhile does not take the keys from
            // a notification that is up.
            if (!s_shown.empty() && !is_notification_dialog(GetForegroundWindow()))
                SetForegroundWindow(s_shown.back()->window);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void register_class(char16_t const* name, WNDPROC procedure)
    {
        WNDCLASSW existing;
        if (GetClassInfoW(nullptr, name, &existing))
            return;
        WNDCLASSW wc {};
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }

    void show_dialog(Notify::Notification const& notification)
    {
        auto* shown = new ShownNotification;
        shown->handle = notification.handle;
        if (notification.user) {
            shown->title = notification.user->title.value_or(u"");
            shown->text = notification.user->text.value_or(u"");
        }
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        HWND window = CreateWindowExW(WS_EX_TOPMOST, dialog_class, shown->title.c_str(),
            WS_POPUP | WS_CAPTION, area.left, area.top, area.right - area.left, area.bottom - area.top,
            nullptr, nullptr, nullptr, nullptr);
        if (!window) {
            delete shown;
            return;
        }
        shown->window = window;
        HWND foreground = GetForegroundWindow();
        for (auto* earlier : s_shown) {
            if (earlier->window == foreground)
                foreground = earlier->previous_foreground;
        }
        shown->previous_foreground = foreground;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
        s_shown.push_back(shown);

        HMENU snooze = CreatePopupMenu();
        AppendMenuW(snooze, MF_STRING, SnoozeFiveMinutesCommand, u"5 minutes");
        AppendMenuW(snooze, MF_STRING, SnoozeHourCommand, u"1 hour");
        AppendMenuW(snooze, MF_STRING, SnoozeDayCommand, u"1 day");
        std::vector<Shell::BarKey> keys(2);
        keys[0].label = u"Dismiss";
        keys[0].command = DismissCommand;
        keys[1].label = u"Snooze";
        keys[1].popup = snooze;
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        SetFocus(window);
        // The bar goes with the dialog (and the menu with the bar); it stays
        // above the program's windows as the dialog does.
        if (HWND bar = Shell::create_soft_key_bar(window, std::move(keys), snooze))
            SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Shown is a hint for the next start; the dialog is up either way.
        (void)Notify::set_presentation_state(notification.handle, Notify::PresentationState::Shown);
        if (s_observer.shown)
            s_observer.shown({ shown->handle, shown->title, shown->text });
    }

    ShownNotification* shown_with_handle(uint64_t handle)
    {
        auto found = std::ranges::find_if(s_shown, [&](auto* shown) { return shown->handle == handle; });
        return found == s_shown.end() ? nullptr : *found;
    }

}

PresenterDecision decide_presentation(
    Notify::Notification const& notification, Kernel::Ticks now, bool on_screen)
{
    using Notify::PresentationState;
    if (notification.trigger.type != CNT_PERIOD || !notification.user
        || !(notification.user->action_flags & PUN_DIALOG))
        return on_screen ? PresenterDecision::Close : PresenterDecision::Leave;
    auto start = ticks_of(notification.trigger.start);
    auto end = ticks_of(notification.trigger.end);
    if (!start || !end)
        return on_screen ? PresenterDecision::Close : PresenterDecision::Leave;
    Kernel::Ticks period_end = *end >= *start ? *end : *start + moment_period;
    bool in_period = now >= *start && now < period_end;
    // A dialog that is up waits for the user's answer, also past the end of
    // its period; only its application's handling takes it away.
    if (on_screen)
        return notification.state == PresentationState::Dismissed ? PresenterDecision::Close
                                                                  : PresenterDecision::Leave;
    switch (notification.state) {
    case PresentationState::Pending:
    case PresentationState::Shown: // shown before the device went off: still owed
        return in_period ? PresenterDecision::Show : PresenterDecision::Leave;
    case PresentationState::Snoozed:
        // The user asked to see it again then, so it comes back even when
        // the snooze ends after the period (1 day on a reminder of one day).
        return notification.snoozed_until && now >= *notification.snoozed_until ? PresenterDecision::Show
                                                                                : PresenterDecision::Leave;
    case PresentationState::Dismissed:
        return PresenterDecision::Leave;
    }
    return PresenterDecision::Leave;
}

Kernel::Ticks snooze_length(SnoozeChoice choice)
{
    switch (choice) {
    case SnoozeChoice::FiveMinutes:
        return 5 * 60 * Kernel::ticks_per_second;
    case SnoozeChoice::OneHour:
        return 60 * 60 * Kernel::ticks_per_second;
    case SnoozeChoice::OneDay:
        return Kernel::ticks_per_day;
    }
    return 0;
}

// A reminder in the window tree: its title is the window's text, its text
// what the dialog paints under it.
static void install_reminder_tree()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        User::add_tree_extension([](User::WindowTree& tree) {
            User::for_each_node(tree, [](User::WindowNode& node) {
                auto window = static_cast<HWND>(node.handle);
                if (!is_notification_dialog(window))
                    return;
                node.accessible.role = "reminder";
                if (auto* shown = shown_from(window))
                    node.accessible.value = Kernel::utf8_from_utf16(shown->text);
            });
        });
    });
}

void start_notification_presenter()
{
    install_reminder_tree();
    if (s_host && IsWindow(s_host))
        return;
    register_class(host_class, host_procedure);
    register_class(dialog_class, dialog_procedure);
    s_host = CreateWindowExW(0, host_class, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!s_host)
        return;
    SetTimer(s_host, check_timer, check_interval_ms, nullptr);
    PostMessageW(s_host, first_look_message, 0, 0);
}

void stop_notification_presenter()
{
    while (!s_shown.empty())
        close_dialog(s_shown.back());
    if (s_host && IsWindow(s_host))
        DestroyWindow(s_host);
    s_host = nullptr;
}

void present_due_notifications()
{
    auto all = Notify::all_notifications();
    if (all.is_error())
        return;
    Kernel::Ticks now = local_now();
    // A dialog whose notification the program cleared goes too.
    for (auto* shown : std::vector(s_shown)) {
        bool registered
            = std::ranges::any_of(all.value(), [&](auto const& n) { return n.handle == shown->handle; });
        if (!registered)
            close_dialog(shown);
    }
    for (auto const& notification : all.value()) {
        auto* shown = shown_with_handle(notification.handle);
        switch (decide_presentation(notification, now, shown != nullptr)) {
        case PresenterDecision::Show:
            show_dialog(notification);
            break;
        case PresenterDecision::Close:
            close_dialog(shown);
            break;
        case PresenterDecision::Leave:
            break;
        }
    }
}

std::vector<PresentedNotification> presented_notifications()
{
    std::vector<PresentedNotification> presented;
    for (auto* shown : s_shown)
        presented.push_back({ shown->handle, shown->title, shown->text });
    return presented;
}

void set_presenter_observer(PresenterObserver observer)
{
    s_observer = std::move(observer);
}

bool answer_notification(uint64_t handle, NotificationAnswer answer_given)
{
    auto* shown = shown_with_handle(handle);
    if (!shown)
        return false;
    answer(shown->window,
        answer_given == NotificationAnswer::Dismiss ? DismissCommand : SnoozeFiveMinutesCommand);
    return true;
}

std::vector<uint64_t> notifications_on_screen()
{
    std::vector<uint64_t> handles;
    for (auto* shown : s_shown)
        handles.push_back(shown->handle);
    return handles;
}

}
