// What the dialog manager keeps beside each dialog window: its record, its
// dialog units (MapDialogRect, GetDialogBaseUnits) and the scrolling of
// dialogs taller than the screen, which follows the focus.
//
// Dialog units: four horizontal and eight vertical units are the dialog
// font's base units. The device's screen profile gives them for the 8-point
// font (see the profiles for how they were chosen); they scale by point
// size, and a profile without its own scales the 96-dpi screen's (6.64 px
// per 4 units across, 16.92 px per 8 units down) by its dpi.
#include "DialogState.h"
#include "WindowManager.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace User {

static int rounded_divide(int64_t numerator, int64_t denominator)
{
    double value = double(numerator) / double(denominator);
    return int(std::lround(value));
}

BaseUnits base_units_for(int point_size)
{
    int dpi = host().screen().dpi;
    if (point_size <= 0)
        point_size = 8;
    auto const& screen = host().screen();
    int64_t x = screen.dialog_base_x > 0 ? int64_t(screen.dialog_base_x) * 96 : int64_t(664) * dpi;
    int64_t y = screen.dialog_base_y > 0 ? int64_t(screen.dialog_base_y) * 96 : int64_t(1692) * dpi;
    BaseUnits units;
    units.x = rounded_divide(x * point_size, 96 * 8);
    units.y = rounded_divide(y * point_size, 96 * 8);
    return units;
}

int dialog_x_to_pixels(int units, BaseUnits const& base)
{
    return rounded_divide(int64_t(units) * base.x, 400);
}
int dialog_y_to_pixels(int units, BaseUnits const& base)
{
    return rounded_divide(int64_t(units) * base.y, 800);
}

DialogState& dialog_state(Window* window)
{
    if (!window->dialog) {
        window->dialog = std::make_unique<DialogState>();
        auto base = base_units_for(8);
        window->dialog->base_x = base.x;
        window->dialog->base_y = base.y;
    }
    return *window->dialog;
}

bool is_dialog(Window* window)
{
    return window && window->dialog;
}

void update_dialog_scroll_range(Window* dialog)
{
    if (!(dialog->style & WS_VSCROLL))
        return;
    auto& manager = WindowManager::the();
    int content = 0;
    for (auto* child : dialog->children)
        content = std::max(content, child->rect.bottom + dialog->vscroll.pos);
    Rect client = manager.client_rect(dialog);
    dialog->vscroll.min = 0;
    dialog->vscroll.max = std::max(0, content - 1);
    dialog->vscroll.page = unsigned(std::max(0, client.height()));
    int max_pos = std::max(0, content - client.height());
    if (dialog->vscroll.pos > max_pos) {
        manager.move_children(dialog, 0, dialog->vscroll.pos - max_pos);
        dialog->vscroll.pos = max_pos;
    }
    dialog->frame_pending = true;
}

void scroll_dialog_to(Window* dialog, int position)
{
    auto& manager = WindowManager::the();
    update_dialog_scroll_range(dialog);
    int max_pos = std::max(0, dialog->vscroll.max + 1 - int(dialog->vscroll.page));
    position = std::clamp(position, 0, max_pos);
    int delta = dialog->vscroll.pos - position;
    if (!delta)
        return;
    dialog->vscroll.pos = position;
    manager.move_children(dialog, 0, delta);
    dialog->frame_pending = true;
}

Window* direct_child(Window* dialog, Window* window)
{
    while (window && window->parent != dialog)
        window = window->parent;
    return window;
}

void scroll_into_view(Window* focused)
{
    auto& manager = WindowManager::the();
    Window* dialog = focused->parent;
    while (dialog && !((dialog->style & WS_VSCROLL) && is_dialog(dialog)))
        dialog = dialog->parent;
    if (!dialog)
        return;
    update_dialog_scroll_range(dialog);
    Point origin = manager.client_origin_on_screen(dialog);
    Rect rect = manager.window_rect_on_screen(direct_child(dialog, focused)).translated(-origin.x, -origin.y);
    Rect client = manager.client_rect(dialog);
    int position = dialog->vscroll.pos;
    if (rect.top < 0)
        position += rect.top;
    else if (rect.bottom > client.height())
        position += std::min(rect.bottom - client.height(), rect.top);
    scroll_dialog_to(dialog, position);
}

}

using namespace User;

BOOL WINAPI MapDialogRect(HWND hwnd, LPRECT rect)
{
    auto* window = WindowManager::the().window(hwnd);
    if (!window || !rect || !is_dialog(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& state = dialog_state(window);
    BaseUnits base { state.base_x, state.base_y };
    rect->left = dialog_x_to_pixels(rect->left, base);
    rect->right = dialog_x_to_pixels(rect->right, base);
    rect->top = dialog_y_to_pixels(rect->top, base);
    rect->bottom = dialog_y_to_pixels(rect->bottom, base);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    auto base = base_units_for(8);
    return MAKELONG(rounded_divide(base.x, 100), rounded_divide(base.y, 100));
}
