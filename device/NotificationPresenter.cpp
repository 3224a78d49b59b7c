// The notification presenter: the period rules (decide_presentation), the
// hidden window whose timer looks at the notification store when something
// is next due, the line of owed reminders, and the dialog of the one in
// front, a topmost window of its own class with "Dismiss" and "Snooze" on
// the soft keys.
#include "NotificationPresenter.h"

#include "DateTimeText.h"
#include "WatchedMark.h"

#include <kernel/Environment.h>
#include <kernel/Utf.h>
#include <look/Look.h>
#include <notify/RegistrationNotice.h>
#include <shell/SoftKeyBar.h>
#include <user/WindowTree.h>

#include <notify.h>
#include <windows.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Device {

namespace {

    constexpr char16_t const* host_class = u"VantrelNotificationHost";
    constexpr char16_t const* dialog_class = u"VantrelNotification";
    constexpr UINT_PTR check_timer = 1;
    // Posted at start, so the first look happens inside the program's message
    // loop, after its first window has taken the foreground; and posted again
    // when a program changes its registrations.
    constexpr UINT look_message = WM_APP + 1;
    constexpr Kernel::Ticks ticks_per_minute = 60 * Kernel::ticks_per_second;

    // Values run on from 100, so the snooze commands are 101 to 103. answer() takes any command
    // that is not a dismissal, five minutes or one hour as one day, so a new command needs its own
    // branch there.
    enum Command : UINT {
        DismissCommand = 100,
        SnoozeFiveMinutesCommand,
        SnoozeHourCommand,
        SnoozeDayCommand,
    };

    struct OwedReminder {
        uint64_t handle { 0 };
        std::u16string title;
        std::u16string text;
        std::u16string missed;
    };

    HWND s_host { nullptr };
    bool s_look_posted { false };
    // Oldest first; the last is in front. Found by handle without a walk, so
    // a line of thousands costs each answer nothing more than one.
    std::list<OwedReminder> s_owed;
    std::unordered_map<uint64_t, std::list<OwedReminder>::iterator> s_owed_by_handle;
    // The dialog of the reminder in front, and whose it is.
    HWND s_dialog { nullptr };
    uint64_t s_dialog_handle { 0 };
    // What was in front before the first reminder came up.
    HWND s_previous_foreground { nullptr };
    PresenterObserver s_observer;
    // Device-local: the time of the last look.
    std::optional<Kernel::Ticks> s_watched_until;
    // UTC: what the state folder's mark says.
    std::optional<Kernel::Ticks> s_mark_written;

    // Trigger times are wall times, so "now" has to be local as well. Snooze ends are stored on
    // this same scale, which lets decide_presentation() compare them directly.
    Kernel::Ticks local_now()
    {
        auto const& clock = Kernel::clock();
        return clock.to_local(clock.utc_now());
    }

    std::optional<std::filesystem::path> mark_folder()
    {
        auto const& folder = Kernel::state_folder();
        if (folder.empty())
            return std::nullopt;
        return folder;
    }

    // Kept when it moved by a minute or more (or always, at stop): often
    // enough for the next start to tell what it missed, without a write at
    // every look.
    void keep_watched_mark(bool always)
    {
        auto folder = mark_folder();
        if (!folder)
            return;
        Kernel::Ticks now = Kernel::clock().utc_now();
        if (!always && s_mark_written && now >= *s_mark_written && now - *s_mark_written < ticks_per_minute)
            return;
        if (write_watched_mark(*folder, now))
            s_mark_written = now;
    }

    bool is_notification_dialog(HWND window)
    {
        return window && window == s_dialog;
    }

    OwedReminder const* front()
    {
        return s_owed.empty() ? nullptr : &s_owed.back();
    }

    OwedReminder const* dialog_reminder()
    {
        auto found = s_owed_by_handle.find(s_dialog_handle);
        return s_dialog && found != s_owed_by_handle.end() ? &*found->second : nullptr;
    }

    PresentedNotification presented(OwedReminder const& owed)
    {
        return { owed.handle, owed.title, owed.text, owed.missed };
    }

    void paint_dialog(HWND window)
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        Look::fill_rect(dc, client, Look::window);
        if (auto const* shown = window == s_dialog ? dialog_reminder() : nullptr) {
            RECT band { client.left, client.top, client.right, client.top + 26 };
            Look::fill_rect(dc, band, Look::focus_band);
            HGDIOBJ old_font = SelectObject(dc, Look::bold_font());
            RECT title { band.left + 6, band.top, band.right - 6, band.bottom };
            Look::draw_text(dc, shown->title, title,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, Look::text);
            int top = band.bottom + 6;
            if (!shown->missed.empty()) {
                RECT missed { client.left + 6, top, client.right - 6, top + Look::font_height(dc) + 2 };
                Look::draw_text(
                    dc, shown->missed, missed, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, Look::text);
                top = missed.bottom + 4;
            }
            SelectObject(dc, Look::default_font());
            RECT text { client.left + 6, top, client.right - 6, client.bottom - 4 };
            Look::draw_text(dc, shown->text, text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, Look::text);
            SelectObject(dc, old_font);
        }
        EndPaint(window, &paint);
    }

    HWND create_dialog(OwedReminder const& owed)
    {
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        HWND window = CreateWindowExW(WS_EX_TOPMOST, dialog_class, owed.title.c_str(), WS_POPUP | WS_CAPTION,
            area.left, area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr,
            nullptr);
        if (!window)
            return nullptr;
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
        return window;
    }

    // Gives the front reminder its dialog, and the dialog of one no longer
    // in front goes; with none owed, what was in front before comes back.
    void bring_front_up()
    {
        auto const* owed = front();
        if (owed && s_dialog && s_dialog_handle == owed->handle)
            return;
        HWND old_dialog = s_dialog;
        uint64_t old_handle = s_dialog_handle;
        bool old_in_front = old_dialog && GetForegroundWindow() == old_dialog;
        if (!old_dialog) {
            HWND foreground = GetForegroundWindow();
            s_previous_foreground = is_notification_dialog(foreground) ? nullptr : foreground;
        }
        s_dialog = nullptr;
        s_dialog_handle = 0;
        // The new dialog comes before the old one goes, so the program's
        // window never comes to the front in between.
        // A dialog that cannot be made leaves its reminder owed; the next
        // look tries again.
        if (owed) {
            if (HWND window = create_dialog(*owed)) {
                s_dialog = window;
                s_dialog_handle = owed->handle;
            }
        }
        // The observer hears of the new one first, so what shows it outside
        // the phone can put it in the old one's place.
        if (s_dialog && s_observer.shown)
            s_observer.shown(presented(*dialog_reminder()));
        if (old_dialog) {
            if (s_observer.closed)
                s_observer.closed(old_handle);
            if (IsWindow(old_dialog))
                DestroyWindow(old_dialog);
        }
        if (!s_dialog && old_in_front) {
            HWND previous = s_previous_foreground;
            s_previous_foreground = nullptr;
            if (previous && IsWindow(previous) && IsWindowVisible(previous))
                SetForegroundWindow(previous);
        }
    }

    void forget(uint64_t handle)
    {
        auto found = s_owed_by_handle.find(handle);
        if (found == s_owed_by_handle.end())
            return;
        s_owed.erase(found->second);
        s_owed_by_handle.erase(found);
    }

    void owe(Notify::Notification const& notification, std::u16string missed)
    {
        OwedReminder owed;
        owed.handle = notification.handle;
        if (notification.user) {
            owed.title = notification.user->title.value_or(u"");
            owed.text = notification.user->text.value_or(u"");
        }
        owed.missed = std::move(missed);
        s_owed.push_back(std::move(owed));
        s_owed_by_handle[notification.handle] = std::prev(s_owed.end());
        // Shown is a hint for the next start; the reminder is owed either way.
        (void)Notify::set_presentation_state(notification.handle, Notify::PresentationState::Shown);
    }

    std::u16string missed_note(Notify::Notification const& notification)
    {
        auto const& start = notification.trigger.start;
        SYSTEMTIME due {};
        due.wYear = start.year;
        due.wMonth = start.month;
        due.wDay = start.day;
        due.wHour = start.hour;
        due.wMinute = start.minute;
        return u"Missed: due " + date_text(due, DATE_SHORTDATE) + u" " + time_text(due);
    }

    void answer(uint64_t handle, UINT command)
    {
        if (!s_owed_by_handle.contains(handle))
            return;
        // A failed write leaves the notification's state as it was; the
        // reminder is answered either way.
        if (command == DismissCommand || command == IDCANCEL) {
            (void)Notify::set_presentation_state(handle, Notify::PresentationState::Dismissed);
        } else {
            SnoozeChoice choice = command == SnoozeFiveMinutesCommand ? SnoozeChoice::FiveMinutes
                : command == SnoozeHourCommand                        ? SnoozeChoice::OneHour
                                                                      : SnoozeChoice::OneDay;
            Kernel::Ticks until = local_now() + snooze_length(choice);
            (void)Notify::set_presentation_state(handle, Notify::PresentationState::Snoozed, until);
        }
        forget(handle);
        // The snooze's end needs no wake of its own: it is at least five
        // minutes away, and the presenter looks at least every minute.
        bring_front_up();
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
                if (window == s_dialog)
                    answer(s_dialog_handle, LOWORD(wparam));
                return 0;
            default:
                return 0;
            }
        case WM_KEYDOWN:
            // Action takes the left soft key's choice, as on the phone.
            if (wparam == VK_RETURN && window == s_dialog)
                answer(s_dialog_handle, DismissCommand);
            return 0;
        case WM_NCDESTROY:
            if (window == s_dialog) {
                s_dialog = nullptr;
                s_dialog_handle = 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        default:
            return DefWindowProcW(window, message, wparam, lparam);
        }
    }

    LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if ((message == WM_TIMER && wparam == check_timer) || message == look_message) {
            if (message == look_message)
                s_look_posted = false;
            present_due_notifications();
            // A window the program opened meanwhile does not take the keys from
            // a reminder that is up.
            if (s_dialog && !is_notification_dialog(GetForegroundWindow()))
                SetForegroundWindow(s_dialog);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void look_soon()
    {
        if (s_look_posted || !s_host)
            return;
        s_look_posted = PostMessageW(s_host, look_message, 0, 0) != FALSE;
    }

    // Registering is skipped when the class is already known, so the presenter can be stopped and
    // started again.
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

    // The next look: when the next reminder or snooze is due, but no later
    // than the next minute of the clock, when the device wakes anyway for the
    // title bar's time; the look then keeps the watched mark.
    void schedule_next_look(std::optional<Kernel::Ticks> next, Kernel::Ticks now)
    {
        if (!s_host)
            return;
        Kernel::Ticks wait
            = ticks_per_minute - (now % ticks_per_minute + ticks_per_minute) % ticks_per_minute;
        if (next && *next > now)
            wait = std::min(wait, *next - now);
        UINT ms = UINT(std::max<Kernel::Ticks>(
            1, (wait + Kernel::ticks_per_millisecond - 1) / Kernel::ticks_per_millisecond));
        SetTimer(s_host, check_timer, ms, nullptr);
    }

}

PresenterDecision decide_presentation(Notify::Notification const& notification, Kernel::Ticks now,
    bool on_screen, std::optional<Kernel::Ticks> watched_until)
{
    using Notify::PresentationState;
    if (notification.trigger.type != CNT_PERIOD || !notification.user
        || !(notification.user->action_flags & PUN_DIALOG))
        return on_screen ? PresenterDecision::Close : PresenterDecision::Leave;
    auto period = period_of(notification.trigger);
    if (!period)
        return on_screen ? PresenterDecision::Close : PresenterDecision::Leave;
    bool in_period = now >= period->start && now < period->end;
    // An owed reminder waits for the user's answer, also past the end of
    // its period; only its application's handling takes it away.
    if (on_screen)
        return notification.state == PresentationState::Dismissed ? PresenterDecision::Close
                                                                  : PresenterDecision::Leave;
    switch (notification.state) {
    case PresentationState::Pending:
    case PresentationState::Shown: {
        if (in_period)
            return PresenterDecision::Show;
        if (now < period->end)
            return PresenterDecision::Leave;
        // Over: owed when it was up and never answered (the device went off
        // under it), or when it ended since the last look, unseen. One that
        // ended before that was registered after its time: not a reminder
        // anyone missed.
        bool was_up = notification.state == PresentationState::Shown;
        bool ended_unwatched = watched_until && period->end > *watched_until;
        return was_up || ended_unwatched ? PresenterDecision::ShowMissed : PresenterDecision::Leave;
    }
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

std::optional<Kernel::Ticks> next_presentation(Notify::Notification const& notification, Kernel::Ticks now)
{
    using Notify::PresentationState;
    if (notification.trigger.type != CNT_PERIOD || !notification.user
        || !(notification.user->action_flags & PUN_DIALOG))
        return std::nullopt;
    switch (notification.state) {
    case PresentationState::Pending:
    case PresentationState::Shown:
        if (auto period = period_of(notification.trigger); period && period->start > now)
            return period->start;
        return std::nullopt;
    case PresentationState::Snoozed:
        if (notification.snoozed_until && *notification.snoozed_until > now)
            return *notification.snoozed_until;
        return std::nullopt;
    case PresentationState::Dismissed:
        return std::nullopt;
    }
    return std::nullopt;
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
    // Reached only by a value outside the enum; a length of zero makes the snooze due at the next
    // check.
    return 0;
}

// A reminder in the window tree: its title is the window's text, its text
// (after the missed note, when it has one) what the dialog paints under it.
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
                if (auto const* shown = dialog_reminder()) {
                    std::u16string value
                        = shown->missed.empty() ? shown->text : shown->missed + u"\n" + shown->text;
                    node.accessible.value = Kernel::utf8_from_utf16(value);
                }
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
    s_watched_until.reset();
    s_mark_written.reset();
    if (auto folder = mark_folder()) {
        if (auto mark = read_watched_mark(*folder)) {
            s_watched_until = Kernel::clock().to_local(*mark);
            s_mark_written = *mark;
        }
    }
    Notify::set_registration_listener(look_soon);
    s_look_posted = PostMessageW(s_host, look_message, 0, 0) != FALSE;
}

void stop_notification_presenter()
{
    Notify::set_registration_listener(nullptr);
    if (s_host && s_watched_until)
        keep_watched_mark(true);
    s_owed.clear();
    s_owed_by_handle.clear();
    bring_front_up();
    if (s_host && IsWindow(s_host))
        DestroyWindow(s_host);
    s_host = nullptr;
    s_look_posted = false;
}

void present_due_notifications()
{
    Kernel::Ticks now = local_now();
    auto all = Notify::all_notifications();
    if (all.is_error()) {
        schedule_next_look(std::nullopt, now);
        return;
    }
    // A reminder whose notification the program cleared goes too.
    if (!s_owed.empty()) {
        std::unordered_set<uint64_t> registered;
        for (auto const& notification : all.value())
            registered.insert(notification.handle);
        std::vector<uint64_t> gone;
        for (auto const& owed : s_owed) {
            if (!registered.contains(owed.handle))
                gone.push_back(owed.handle);
        }
        for (uint64_t handle : gone)
            forget(handle);
    }
    std::vector<Notify::Notification const*> due;
    std::vector<Notify::Notification const*> missed;
    std::optional<Kernel::Ticks> next;
    for (auto const& notification : all.value()) {
        bool owed = s_owed_by_handle.contains(notification.handle);
        switch (decide_presentation(notification, now, owed, s_watched_until)) {
        case PresenterDecision::Show:
            due.push_back(&notification);
            break;
        case PresenterDecision::ShowMissed:
            missed.push_back(&notification);
            break;
        case PresenterDecision::Close:
            forget(notification.handle);
            break;
        case PresenterDecision::Leave:
            if (!owed) {
                if (auto at = next_presentation(notification, now); at && (!next || *at < *next))
                    next = at;
            }
            break;
        }
    }
    // Missed ones come oldest first, so the oldest goes in front of them;
    // those due now go in front of all.
    std::ranges::stable_sort(missed, [](auto const* a, auto const* b) {
        return period_of(a->trigger)->start > period_of(b->trigger)->start;
    });
    for (auto const* notification : missed)
        owe(*notification, missed_note(*notification));
    for (auto const* notification : due)
        owe(*notification, {});
    s_watched_until = now;
    bring_front_up();
    keep_watched_mark(false);
    schedule_next_look(next, now);
    // The timer counts from the clock as it is now: a clock set while this
    // look ran would carry the timer past what the look saw, so look again.
    Kernel::Ticks after = local_now();
    if (after < now || after - now > Kernel::ticks_per_second)
        look_soon();
}

void notification_clock_changed()
{
    if (s_host)
        present_due_notifications();
}

std::optional<PresentedNotification> reminder_in_front()
{
    if (auto const* shown = dialog_reminder())
        return presented(*shown);
    return std::nullopt;
}

size_t reminders_owed()
{
    return s_owed.size();
}

// Replaces both callbacks at once. Dialogs already up are not announced to the new observer;
// presented_notifications() lists them.
void set_presenter_observer(PresenterObserver observer)
{
    s_observer = std::move(observer);
}

bool answer_notification(uint64_t handle, NotificationAnswer answer_given)
{
    if (!s_owed_by_handle.contains(handle))
        return false;
    UINT command = DismissCommand;
    switch (answer_given) {
    case NotificationAnswer::Dismiss:
        command = DismissCommand;
        break;
    case NotificationAnswer::SnoozeFiveMinutes:
        command = SnoozeFiveMinutesCommand;
        break;
    case NotificationAnswer::SnoozeOneHour:
        command = SnoozeHourCommand;
        break;
    case NotificationAnswer::SnoozeOneDay:
        command = SnoozeDayCommand;
        break;
    }
    answer(handle, command);
    return true;
}

std::vector<uint64_t> notifications_on_screen()
{
    std::vector<uint64_t> handles;
    for (auto const& owed : s_owed)
        handles.push_back(owed.handle);
    return handles;
}

}
