// The dialog keyboard as on a Smartphone, which has no Tab key:
// - Up and Down move the focus to the previous / next tab stop (wrapping),
//   unless the focused control asks for them with WM_GETDLGCODE
//   (DLGC_WANTARROWS or DLGC_WANTALLKEYS);
// - Back (VK_ESCAPE) sends WM_COMMAND IDCANCEL to the dialog unless the
//   control wants all keys; a soft-key bar that took the key as a hot key
//   gets it before any of this;
// - Action, Left, Right and every other key go to the focused control;
// - with no control focused (the focus on the dialog itself or nowhere),
//   Up, Down, Left, Right and Action give the focus to the first tab stop,
//   and reach it too when it wants that key, so a screen that drops the focus
//   on activation is still driven by the keypad; a typed character does the
//   same when the first tab stop takes characters.
// IsDialogMessageW, GetNextDlgTabItem and GetNextDlgGroupItem live here.
#include "DialogState.h"
#include "WindowManager.h"

#include <windows.h>

#include <algorithm>

namespace User {

static bool is_tab_stop(Window* child)
{
    return (child->style & WS_TABSTOP) && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED);
}

static LRESULT dialog_code(Window* control, MSG* msg)
{
    if (!control)
        return 0;
    return WindowManager::the().send(
        control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

static bool is_navigation_key(WPARAM key)
{
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_RETURN;
}

}

using namespace User;

HWND WINAPI GetNextDlgTabItem(HWND hwnd, HWND control, BOOL previous)
{
    auto& manager = WindowManager::the();
    auto* dialog = manager.window(hwnd);
    if (!dialog)
        return nullptr;
    auto const& children = dialog->children;
    if (children.empty())
        return nullptr;
    auto* start = direct_child(dialog, manager.window(control));
    size_t count = children.size();
    size_t index;
    if (start) {
        index = size_t(std::find(children.begin(), children.end(), start) - children.begin());
    } else {
        // From nothing, forward starts before the first, backward after the
        // last.
        index = previous ? 0 : count - 1;
    }
    for (size_t step = 1; step <= count; ++step) {
        size_t at = previous ? (index + count - step) % count : (index + step) % count;
        if (is_tab_stop(children[at]))
            return children[at]->handle;
    }
    return start ? start->handle : nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND hwnd, HWND control, BOOL previous)
{
    auto& manager = WindowManager::the();
    auto* dialog = manager.window(hwnd);
    if (!dialog || dialog->children.empty())
        return nullptr;
    auto const& children = dialog->children;
    auto* start = control ? direct_child(dialog, manager.window(control))
                          : (previous ? children.front() : children.back());
    if (!start)
        return nullptr;
    // A group runs from a WS_GROUP control to the next one.
    size_t index = size_t(std::find(children.begin(), children.end(), start) - children.begin());
    size_t first = index;
    while (first > 0 && !(children[first]->style & WS_GROUP))
        --first;
    size_t last = index;
    while (last + 1 < children.size() && !(children[last + 1]->style & WS_GROUP))
        ++last;
    size_t size = last - first + 1;
    for (size_t step = 1; step <= size; ++step) {
        size_t at = first + (previous ? (index - first + size - step) % size : (index - first + step) % size);
        auto* child = children[at];
        if ((child->style & WS_VISIBLE) && !(child->style & WS_DISABLED))
            return child->handle;
    }
    return start->handle;
}

BOOL WINAPI IsDialogMessageW(HWND hwnd, LPMSG msg)
{
    auto& manager = WindowManager::the();
    auto* dialog = manager.window(hwnd);
    if (!dialog || !msg)
        return FALSE;
    auto* target = manager.window(msg->hwnd);
    if (!target || (target != dialog && !manager.is_descendant(dialog, target)))
        return FALSE;

    // A character typed with no control focused goes to the first tab stop
    // when that control takes characters (a field), and gives it the focus:
    // typing at once on a screen that opens without a focus is not lost.
    if (msg->message == WM_CHAR && target == dialog) {
        HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (auto* first_window = manager.window(first)) {
            MSG forwarded = *msg;
            forwarded.hwnd = first;
            if (dialog_code(first_window, &forwarded) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) {
                manager.set_focus(first_window);
                if (manager.window(first))
                    DispatchMessageW(&forwarded);
                return TRUE;
            }
        }
    }

    if (msg->message == WM_KEYDOWN) {
        WPARAM key = msg->wParam;
        Window* control = target == dialog ? nullptr : target;
        if (!control && is_navigation_key(key)) {
            HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
            if (auto* first_window = manager.window(first)) {
                manager.set_focus(first_window);
                MSG forwarded = *msg;
                forwarded.hwnd = first;
                LRESULT code = dialog_code(manager.window(first), &forwarded);
                bool wants
                    = (key != VK_UP && key != VK_DOWN) || (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS));
                if (wants && manager.window(first)) {
                    TranslateMessage(&forwarded);
                    DispatchMessageW(&forwarded);
                }
                return TRUE;
            }
        }
        LRESULT code = dialog_code(control, msg);
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            if (control && (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)))
                break;
            if (HWND next = GetNextDlgTabItem(hwnd, control ? control->handle : nullptr, key == VK_UP)) {
                if (auto* next_window = manager.window(next))
                    manager.set_focus(next_window);
            }
            return TRUE;
        case VK_ESCAPE:
            if (control && (code & DLGC_WANTALLKEYS))
                break;
            manager.send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
            return TRUE;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
