// The soft-key bar window: see SoftKeyBar.h. The bar's owner is subclassed so
// the hot keys it registers (the registering window must be the active one)
// reach the bar; everything else goes on to the owner's own procedure, and
// an overridden key with SHMBOF_NOTIFY reaches it as WM_HOTKEY.
#include "SoftKeyBar.h"
#include "Menu.h"
#include "PopupMenu.h"

#include <look/Look.h>

#include <aygshell.h>

#include <unordered_map>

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

    // The bar owns menu and destroys it in WM_NCDESTROY. The pop-ups in keys are plain handles
    // which the bar doesn't destroy on their own.
    struct Bar {
        HWND window { nullptr };
        HWND owner { nullptr };
        std::vector<BarKey> keys;
        HMENU menu { nullptr };
        std::unordered_map<UINT, WORD> overrides;
        bool menu_open { false };
        COLORREF background { Look::bar_background };
    };

    // Outlives the bar: bar goes back to null when the bar is destroyed, while original is needed
    // until the owner itself is gone.
    struct OwnerHook {
        WNDPROC original { nullptr };
        HWND bar { nullptr };
    };

    std::unordered_map<HWND, Bar>& bars()
    {
        static std::unordered_map<HWND, Bar> all;
        return all;
    }

    std::unordered_map<HWND, OwnerHook>& hooks()
    {
        static std::unordered_map<HWND, OwnerHook> all;
        return all;
    }

    // Goes from owner to hook to bar. Null covers an owner that was never hooked, one whose bar is
    // gone, and a bar with no entry.
    Bar* bar_of_owner(HWND owner)
    {
        auto hook = hooks().find(owner);
        if (hook == hooks().end() || !hook->second.bar)
            return nullptr;
        auto bar = bars().find(hook->second.bar);
        return bar == bars().end() ? nullptr : &bar->second;
    }

    // The list depends on the current overrides, so keys must be unregistered before the overrides
    // change. The three standard keys are skipped in the loop because they are already in the
    // list.
    std::vector<UINT> keys_to_register(Bar const& bar)
    {
        std::vector<UINT> keys { VK_TSOFT1, VK_TSOFT2, VK_TBACK };
        for (auto const& [key, bits] : bar.overrides) {
            if ((bits & SHMBOF_NOTIFY) && key != VK_TSOFT1 && key != VK_TSOFT2 && key != VK_TBACK)
                keys.push_back(key);
        }
        return keys;
    }

    // Registers again, so this bar's keys are the latest registration: the
    // bar of the window that just became active wins.
    void register_keys(Bar const& bar)
    {
        for (UINT key : keys_to_register(bar)) {
            // The old registration under this id is removed first, so that the new one takes a
            // fresh place. The key is part of the id: key 0x70 gets 0xC170.
            UnregisterHotKey(bar.owner, hot_key_base + static_cast<int>(key));
            RegisterHotKey(bar.owner, hot_key_base + static_cast<int>(key), 0, key);
        }
    }

    void unregister_keys(Bar const& bar)
    {
        for (UINT key : keys_to_register(bar))
            UnregisterHotKey(bar.owner, hot_key_base + static_cast<int>(key));
    }

    // Zero means no override. Using find keeps a mere query from adding an entry, as operator[]
    // would.
    WORD override_bits(Bar const& bar, UINT key)
    {
        auto found = bar.overrides.find(key);
        return found == bar.overrides.end() ? 0 : found->second;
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

    // The order is: notify the owner, stop if the default is overridden or this is a release, then
    // act on the key. A key with SHMBOF_NOTIFY alone is therefore both reported and acted on.
    void hot_key(HWND owner, WNDPROC original, WPARAM id, LPARAM lParam)
    {
        Bar* bar = bar_of_owner(owner);
        if (!bar)
            return;
        // WM_HOTKEY carries the virtual key in the high word of lParam and the modifier flags in
        // the low word.
        UINT key = HIWORD(lParam);
        bool release = LOWORD(lParam) & MOD_KEYUP;
        WORD bits = override_bits(*bar, key);
        if (bits & SHMBOF_NOTIFY)
            CallWindowProcW(original, owner, WM_HOTKEY, id, lParam);
        // Releases stop here, after the notification, so one press and release sends the command
        // only once.
        if ((bits & SHMBOF_NODEFAULT) || release)
            return;
        if (key == VK_TBACK) {
            // Back ends a dialog as its Cancel does, unless overridden.
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return;
        }
        // An overridden key that is not a soft key gets SIZE_MAX, which fails the size test below,
        // as does a soft key with no entry.
        size_t index = key == VK_TSOFT1 ? 0 : key == VK_TSOFT2 ? 1 : SIZE_MAX;
        if (index >= bar->keys.size() || !bar->keys[index].enabled)
            return;
        // The key and the window handle are copied because the messages sent below may destroy the
        // bar and erase its entry.
        BarKey pressed = bar->keys[index];
        HWND bar_window = bar->window;
        // An entry under way in the focused control (a picker's first digit)
        // ends before the key acts, as when the system shows a menu.
        if (HWND focus = GetFocus())
            SendMessageW(focus, WM_CANCELMODE, 0, 0);
        if (pressed.command)
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(pressed.command, 0), 0);
        // The command may have closed the dialog, and the bar with it.
        if (!pressed.popup || !IsWindow(owner) || !bars().contains(bar_window))
            return;
        RECT rect = bar_rect();
        // The check above matters here: operator[] would create an empty entry for a bar that is
        // gone. The flag makes paint_bar show the menu's own labels while the menu runs.
        bars()[bar_window].menu_open = true;
        InvalidateRect(bar_window, nullptr, TRUE);
        UINT chosen = index == 0
            ? run_popup_menu(pressed.popup, owner, rect.left + 1, rect.top, MenuSide::Left)
            : run_popup_menu(pressed.popup, owner, rect.right - 1, rect.top, MenuSide::Right);
        // The menu's message loop dispatches other messages, so the bar may have gone while it was
        // open.
        if (bars().contains(bar_window)) {
            bars()[bar_window].menu_open = false;
            InvalidateRect(bar_window, nullptr, TRUE);
        }
        // Zero means the menu was cancelled. The owner is checked again since it too may have
        // closed during the loop.
        if (chosen && IsWindow(owner))
            SendMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }

    LRESULT CALLBACK owner_hook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto found = hooks().find(hwnd);
        if (found == hooks().end())
            return DefWindowProcW(hwnd, message, wParam, lParam);
        // Copied before any handler runs, because the hook entry may be erased while a message is
        // handled.
        WNDPROC original = found->second.original;
        switch (message) {
        case WM_HOTKEY:
            // Only ids from 0xC100 to 0xC1FF belong to the bar; the owner's other hot keys go on
            // to its own procedure.
            if (wParam >= static_cast<WPARAM>(hot_key_base)
                && wParam < static_cast<WPARAM>(hot_key_base + 0x100)) {
                hot_key(hwnd, original, wParam, lParam);
                return 0;
            }
            break;
        // Activation takes the keys back from another owner's bar, then still goes on to the
        // owner's procedure.
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                if (Bar* bar = bar_of_owner(hwnd))
                    register_keys(*bar);
            }
            break;
        case WM_NCDESTROY: {
            // The owner's procedure sees the message first, while the hook is still there. The
            // hook is erased last, because destroying the bar looks it up to clear its link.
            LRESULT result = CallWindowProcW(original, hwnd, message, wParam, lParam);
            if (Bar* bar = bar_of_owner(hwnd)) {
                unregister_keys(*bar);
                HWND bar_window = bar->window;
                DestroyWindow(bar_window);
            }
            hooks().erase(hwnd);
            return result;
        }
        default:
            break;
        }
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }

    // Divides the bar at the middle, with one label on each side. At a width of 240 the line is at
    // x 120, the left label runs from 5 to 117 and the right from 123 to 235.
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
        std::u16string labels[2];
        bool enabled[2] = { true, true };
        // While a pop-up is open the soft keys serve the menu, so both labels are drawn enabled
        // whatever the state of the bar's own keys.
        if (bar.menu_open) {
            labels[0] = u"Select";
            labels[1] = u"Cancel";
        } else {
            for (size_t i = 0; i < bar.keys.size() && i < 2; ++i) {
                labels[i] = bar.keys[i].label;
                enabled[i] = bar.keys[i].enabled;
            }
        }
        RECT left { client.left + 5, client.top + 1, middle - 3, client.bottom };
        RECT right { middle + 3, client.top + 1, client.right - 5, client.bottom };
        draw_text(hdc, labels[0], left, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS,
            enabled[0] ? Look::bar_text : Look::grey_text);
        draw_text(hdc, labels[1], right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS,
            enabled[1] ? Look::bar_text : Look::grey_text);
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    // The first match wins if two keys share a command. The pointer leads into bar.keys and is
    // valid only while that vector is unchanged.
    BarKey* key_with_command(Bar& bar, UINT command)
    {
        for (auto& key : bar.keys) {
            if (key.command == command)
                return &key;
        }
        return nullptr;
    }

    LRESULT CALLBACK bar_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto found = bars().find(hwnd);
        // Messages sent during CreateWindowExW arrive before the entry exists, and get the default
        // handling.
        if (found == bars().end())
            return DefWindowProcW(hwnd, message, wParam, lParam);
        Bar& bar = found->second;
        switch (message) {
        case WM_PAINT:
            paint_bar(hwnd, bar);
            return 0;
        // Claims the background as erased, since paint_bar fills the whole client area itself;
        // this avoids a flicker.
        case WM_ERASEBKGND:
            return 1;
        case SHCMBM_GETSUBMENU: {
            auto* key = key_with_command(bar, static_cast<UINT>(lParam));
            return reinterpret_cast<LRESULT>(key ? key->popup : nullptr);
        }
        // The command is in wParam here but in lParam for SHCMBM_GETSUBMENU. The replaced pop-up
        // is returned, not destroyed.
        case SHCMBM_SETSUBMENU: {
            auto* key = key_with_command(bar, static_cast<UINT>(wParam));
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
            WORD previous = override_bits(bar, key);
            unregister_keys(bar);
            // Only bits in the mask change. With 3 stored, mask 1 and bits 0, the result is 2.
            // Unregistering comes first so that a key losing SHMBOF_NOTIFY doesn't stay
            // registered.
            bar.overrides[key] = static_cast<WORD>((previous & ~mask) | (bits & mask));
            register_keys(bar);
            return previous;
        }
        case WM_NCDESTROY: {
            // Both handles are copied since bar refers to the entry that is erased below.
            HMENU menu = bar.menu;
            HWND owner = bar.owner;
            auto hook = hooks().find(owner);
            // The link is cleared only if it still names this bar. The owner stays subclassed,
            // ready for a later bar.
            if (hook != hooks().end() && hook->second.bar == hwnd) {
                unregister_keys(bar);
                hook->second.bar = nullptr;
            }
            bars().erase(found);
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
    // The old bar goes first, which releases its hot keys and destroys its menu. If creating the
    // new one then fails, the owner is left without a bar.
    if (Bar* existing = bar_of_owner(owner))
        DestroyWindow(existing->window);
    register_bar_class();
    RECT rect = bar_rect();
    HWND window = CreateWindowExW(0, bar_class, u"", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
    // The menu is not yet taken over at this point, so it stays with the caller.
    if (!window)
        return nullptr;
    Bar& bar = bars()[window];
    bar.window = window;
    bar.owner = owner;
    bar.keys = std::move(keys);
    bar.menu = menu;
    if (look.background != 0xFFFFFFFF)
        bar.background = look.background;
    auto hook = hooks().find(owner);
    // An owner is subclassed only once. Doing it again would store owner_hook as its own original
    // procedure, and each forwarded message would call itself without end.
    if (hook == hooks().end()) {
        auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner, GWLP_WNDPROC));
        hooks()[owner] = { original, window };
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_hook));
    } else {
        hook->second.bar = window;
    }
    register_keys(bar);
    // The bar is shown without being activated, so the owner stays the active window, which its
    // hot keys depend on.
    if (!look.hidden)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return window;
}

// Returns a copy, so changes to it don't reach the bar; a window that is not a bar gives an empty
// list.
std::vector<BarKey> soft_keys_of(HWND window)
{
    auto found = bars().find(window);
    return found == bars().end() ? std::vector<BarKey> {} : found->second.keys;
}

HWND soft_key_bar_of(HWND owner)
{
    Bar* bar = bar_of_owner(owner);
    return bar ? bar->window : nullptr;
}

}
