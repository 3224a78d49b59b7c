// The soft-key bar window: see SoftKeyBar.h. The bar's owner is subclassed so
// the hot keys it registers (the registering window must be the active one)
// reach the bar; everything else goes on to the owner's own procedure, and
// an overridden key with SHMBOF_NOTIFY reaches it as WM_HOTKEY.
#include "SoftKeyBar.h"
#include "Menu.h"
#include "PopupMenu.h"
#include "SoftKeyBarModel.h"

#include <look/Look.h>
#include <user/ControlState.h>

#include <aygshell.h>

#include <memory>

namespace Shell {

namespace {

    // Keeps one Bar per bar window and one OwnerHook per owner, each found by its window handle.
    // create_soft_key_bar fills both and registers the hot keys; from then on a key press arrives
    // at owner_hook, which passes it to hot_key to send commands or run a pop-up. Messages to the
    // bar itself go to bar_procedure, which paints, answers the SHCMBM calls and removes the Bar
    // at the end. Handlers that send messages can lose the bar on the way, so entries are looked
    // up again by handle afterwards.
    constexpr int hot_key_base = 0xC100; // ids 0xC100 + virtual key
    constexpr char16_t const* bar_class = u"SoftKeyBar";

    // What the bar's window holds.
    struct Bar : User::ControlState {
        HWND owner { nullptr };
        HMENU menu { nullptr };
        COLORREF background { Look::bar_background };
        SoftKeyBarModel model;
    };

    // What the bar's owner holds while the bar has it subclassed.
    struct OwnerHook : User::ControlState {
        WNDPROC original { nullptr };
        HWND bar { nullptr };
    };

    Bar* bar_state(HWND window)
    {
        return dynamic_cast<Bar*>(User::control_state(window));
    }

    OwnerHook* hook_of(HWND owner)
    {
        return dynamic_cast<OwnerHook*>(User::control_state(owner));
    }

    Bar* bar_of_owner(HWND owner)
    {
        OwnerHook* hook = hook_of(owner);
        return hook && hook->bar ? bar_state(hook->bar) : nullptr;
    }

    // Registers again, so this bar's keys are the latest registration: the
    // bar of the window that just became active wins.
    void register_keys(Bar const& bar)
    {
        for (UINT key : bar.model.hot_keys()) {
            UnregisterHotKey(bar.owner, hot_key_base + static_cast<int>(key));
            RegisterHotKey(bar.owner, hot_key_base + static_cast<int>(key), 0, key);
        }
    }

    void unregister_keys(Bar const& bar)
    {
        for (UINT key : bar.model.hot_keys())
            UnregisterHotKey(bar.owner, hot_key_base + static_cast<int>(key));
    }

    // The strip from the bottom of the work area to the bottom of the screen, in screen
    // coordinates. On a 240 by 320 screen with a work area ending at 294 it is 240 wide and 26
    // high.
    RECT bar_rect()
    {
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return { 0, work.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    }

    void set_menu_open(HWND bar_window, bool open)
    {
        if (Bar* bar = bar_state(bar_window)) {
            bar->model.set_menu_open(open);
            InvalidateRect(bar_window, nullptr, TRUE);
        }
    }

    void hot_key(HWND owner, WNDPROC original, WPARAM id, LPARAM lParam)
    {
        Bar* bar = bar_of_owner(owner);
        if (!bar)
            return;
        UINT key = HIWORD(lParam);
        bool release = LOWORD(lParam) & MOD_KEYUP;
        if (bar->model.press(key, release).notify_owner) {
            CallWindowProcW(original, owner, WM_HOTKEY, id, lParam);
            // The owner may have changed its bar, or closed it.
            if (!(bar = bar_of_owner(owner)))
                return;
        }
        HWND bar_window = hook_of(owner)->bar;
        SoftKeyPress press = bar->model.press(key, release);
        if (press.cancel) {
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return;
        }
        if (!press.key)
            return;
        BarKey pressed = *bar->model.key(*press.key);
        // An entry under way in the focused control (a picker's first digit)
        // ends before the key acts, as when the system shows a menu.
        if (HWND focus = GetFocus())
            SendMessageW(focus, WM_CANCELMODE, 0, 0);
        if (pressed.command)
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(pressed.command, 0), 0);
        // The command may have closed the dialog, and the bar with it.
        if (!pressed.popup || !IsWindow(owner) || !bar_state(bar_window))
            return;
        RECT rect = bar_rect();
        set_menu_open(bar_window, true);
        UINT chosen = *press.key == 0
            ? run_popup_menu(pressed.popup, owner, rect.left + 1, rect.top, MenuSide::Left)
            : run_popup_menu(pressed.popup, owner, rect.right - 1, rect.top, MenuSide::Right);
        set_menu_open(bar_window, false);
        if (chosen && IsWindow(owner))
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }

    LRESULT CALLBACK owner_hook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        OwnerHook* hook = hook_of(hwnd);
        if (!hook)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        WNDPROC original = hook->original;
        switch (message) {
        case WM_HOTKEY:
            if (wParam >= static_cast<WPARAM>(hot_key_base)
                && wParam < static_cast<WPARAM>(hot_key_base + 0x100)) {
                hot_key(hwnd, original, wParam, lParam);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                if (Bar* bar = bar_of_owner(hwnd))
                    register_keys(*bar);
            }
            break;
        case WM_NCDESTROY: {
            LRESULT result = CallWindowProcW(original, hwnd, message, wParam, lParam);
            if (Bar* bar = bar_of_owner(hwnd)) {
                unregister_keys(*bar);
                DestroyWindow(hook_of(hwnd)->bar);
            }
            User::set_control_state(hwnd, nullptr);
            return result;
        }
        default:
            break;
        }
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }

    void paint_bar(HWND hwnd, Bar const& bar)
    {
        using namespace Look;
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        fill_rect(hdc, client, bar.background);
        fill_rect(hdc, { client.left, client.top, client.right, client.top + 1 }, RGB(90, 110, 140));
        int middle = (client.left + client.right) / 2;
        fill_rect(hdc, { middle, client.top + 4, middle + 1, client.bottom - 4 }, RGB(90, 110, 140));
        HGDIOBJ old_font = SelectObject(hdc, bold_font());
        ShownSoftKey left_key = bar.model.shown(0);
        ShownSoftKey right_key = bar.model.shown(1);
        RECT left { client.left + 5, client.top + 1, middle - 3, client.bottom };
        RECT right { middle + 3, client.top + 1, client.right - 5, client.bottom };
        draw_text(hdc, left_key.label, left, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS,
            left_key.enabled ? Look::bar_text : Look::grey_text);
        draw_text(hdc, right_key.label, right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS,
            right_key.enabled ? Look::bar_text : Look::grey_text);
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    LRESULT CALLBACK bar_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Bar* state = bar_state(hwnd);
        if (!state)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        Bar& bar = *state;
        switch (message) {
        case WM_PAINT:
            paint_bar(hwnd, bar);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case SHCMBM_GETSUBMENU: {
            auto* key = bar.model.key_with_command(static_cast<UINT>(lParam));
            return reinterpret_cast<LRESULT>(key ? key->popup : nullptr);
        }
        case SHCMBM_SETSUBMENU: {
            auto* key = bar.model.key_with_command(static_cast<UINT>(wParam));
            if (!key)
                return 0;
            HMENU previous = key->popup;
            key->popup = reinterpret_cast<HMENU>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case SHCMBM_GETMENU:
            return reinterpret_cast<LRESULT>(bar.menu);
        case SHCMBM_OVERRIDEKEY: {
            auto key = static_cast<UINT>(wParam);
            WORD mask = LOWORD(lParam);
            WORD bits = HIWORD(lParam);
            unregister_keys(bar);
            WORD previous = bar.model.override_key(key, mask, bits);
            register_keys(bar);
            return previous;
        }
        case WM_NCDESTROY: {
            HMENU menu = bar.menu;
            OwnerHook* hook = hook_of(bar.owner);
            if (hook && hook->bar == hwnd) {
                unregister_keys(bar);
                hook->bar = nullptr;
            }
            User::set_control_state(hwnd, nullptr);
            if (menu)
                DestroyMenu(menu);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    void register_bar_class()
    {
        WNDCLASSW existing;
        // The class is global and registered once; later bars find it here.
        if (GetClassInfoW(nullptr, bar_class, &existing))
            return;
        WNDCLASSW wc {};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = bar_procedure;
        wc.lpszClassName = bar_class;
        RegisterClassW(&wc);
    }

}

HWND create_soft_key_bar(HWND owner, std::vector<BarKey> keys, HMENU menu, BarLook look)
{
    if (!IsWindow(owner))
        return nullptr;
    // The owner keeps its hook on its own window; a window that already
    // holds another kind of state (a control) cannot own a bar.
    OwnerHook* hook = hook_of(owner);
    if (!hook && User::control_state(owner))
        return nullptr;
    if (bar_of_owner(owner))
        DestroyWindow(hook->bar);
    register_bar_class();
    RECT rect = bar_rect();
    HWND window = CreateWindowExW(0, bar_class, u"", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    auto made = std::make_unique<Bar>();
    Bar& bar = *made;
    bar.owner = owner;
    bar.menu = menu;
    bar.model = SoftKeyBarModel(std::move(keys));
    if (look.background != 0xFFFFFFFF)
        bar.background = look.background;
    User::set_control_state(window, std::move(made));
    if (!hook) {
        auto new_hook = std::make_unique<OwnerHook>();
        new_hook->original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner, GWLP_WNDPROC));
        new_hook->bar = window;
        User::set_control_state(owner, std::move(new_hook));
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_hook));
    } else {
        hook->bar = window;
    }
    register_keys(bar);
    if (!look.hidden)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return window;
}

std::vector<BarKey> soft_keys_of(HWND window)
{
    Bar* bar = bar_state(window);
    return bar ? bar->model.keys() : std::vector<BarKey> {};
}

HWND soft_key_bar_of(HWND owner)
{
    OwnerHook* hook = hook_of(owner);
    return hook && bar_state(hook->bar) ? hook->bar : nullptr;
}

}
