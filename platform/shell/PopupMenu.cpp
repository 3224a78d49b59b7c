// The pop-up menu windows and their modal loop: see PopupMenu.h.
#include "PopupMenu.h"
#include "Menu.h"
#include "OpenMenuTree.h"

#include <look/Look.h>
#include <user/MenuMode.h>

#include <algorithm>

namespace Shell {

namespace {

    // Shows pop-up menus as a stack of windows and runs the modal loop that drives them by
    // keyboard. The shared stack in levels() holds the open menus from outermost to innermost;
    // keys act on the last one, opening a sub-menu pushes a level and going back pops one.
    // run_popup_menu opens the first level, feeds key messages to press until there is an outcome,
    // then closes what is left. Menus can be destroyed by the application while they are shown, so
    // their handles are checked again before the Menu pointers are used.
    constexpr int item_height = 19;
    constexpr int separator_height = 7;
    constexpr int border = 1;
    constexpr int number_column = 14;
    constexpr int check_column = 12;
    constexpr int arrow_column = 12;
    constexpr char16_t const* popup_class = u"MenuPopup";

    // One open menu. `handle` is kept beside `menu` so that the pointer can be verified before
    // use; `highlight` is -1 when no item can be selected.
    struct Level {
        Menu* menu { nullptr };
        HMENU handle { nullptr };
        HWND window { nullptr };
        int highlight { -1 };
    };

    std::vector<Level>& levels()
    {
        static std::vector<Level> open;
        return open;
    }

    // Null for a window that is not on the stack, for example one that close_top_level has already
    // popped.
    Level* level_of(HWND window)
    {
        for (auto& level : levels()) {
            if (level.window == window)
                return &level;
        }
        return nullptr;
    }

    int row_height(MenuItem const& item)
    {
        return item.is_separator() ? separator_height : item_height;
    }

    // Adds up the rows above, because separators are shorter. With a separator as the second item,
    // the third row starts at 1 + 19 + 7 = 27.
    int row_top(Menu const& menu, int index)
    {
        int y = border;
        for (int i = 0; i < index; ++i)
            y += row_height(menu.items()[static_cast<size_t>(i)]);
        return y;
    }

    // The 1-based number a digit chooses, 0 for separators and items past nine.
    int number_of(Menu const& menu, int index)
    {
        int number = 0;
        for (int i = 0; i <= index; ++i) {
            if (!menu.items()[static_cast<size_t>(i)].is_separator())
                ++number;
        }
        // Separators take no number and do not use one up: in Open, separator, Close, the last
        // item is number 2 although its index is 2 from zero.
        return menu.items()[static_cast<size_t>(index)].is_separator() || number > 9 ? 0 : number;
    }

    // Meant for 1 to 9. Separators and items past the ninth all have number 0, so they do not
    // match a digit.
    int index_of_number(Menu const& menu, int number)
    {
        for (int i = 0; i < menu.count(); ++i) {
            if (number_of(menu, i) == number)
                return i;
        }
        return -1;
    }

    void paint_level(HWND hwnd)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        using namespace Look;
        fill_rect(hdc, client, Look::window);
        frame_rect(hdc, client, RGB(60, 60, 60));
        auto* level = level_of(hwnd);
        // The application may have destroyed the menu while its window is still up. The frame is
        // then left empty, and EndPaint is still called so that the window does not keep asking
        // for painting.
        if (!level || !menu_from_handle(level->handle)) {
            EndPaint(hwnd, &paint);
            return;
        }
        HGDIOBJ old_font = SelectObject(hdc, default_font());
        auto const& items = level->menu->items();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            auto const& item = items[static_cast<size_t>(i)];
            int top = row_top(*level->menu, i);
            RECT row { border, top, client.right - border, top + row_height(item) };
            if (item.is_separator()) {
                int y = top + separator_height / 2;
                fill_rect(hdc, { row.left + 4, y, row.right - 4, y + 1 }, RGB(170, 170, 170));
                // A separator has no number, mark or text, so the rest of the row is skipped.
                continue;
            }
            bool highlighted = i == level->highlight;
            if (highlighted)
                fill_rect(hdc, row, Look::highlight);
            // Grey wins over the highlight, so a disabled item still looks disabled while it is
            // selected.
            COLORREF ink
                = item.is_grayed() ? Look::grey_text : (highlighted ? Look::highlight_text : Look::text);
            if (int number = number_of(*level->menu, i)) {
                char16_t digit = static_cast<char16_t>(u'0' + number);
                RECT number_rect { row.left + 2, row.top, row.left + number_column, row.bottom };
                draw_text(hdc, std::u16string_view(&digit, 1), number_rect,
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                    highlighted ? Look::highlight_text : Look::grey_text);
            }
            if (item.is_checked()) {
                int x = row.left + number_column + 2;
                int y = row.top + row_height(item) / 2;
                // The mark is drawn twice, one pixel lower the second time, to make it two pixels
                // thick.
                for (int t = 0; t < 2; ++t) {
                    draw_line(hdc, x, y - 1 + t, x + 2, y + 1 + t, ink);
                    draw_line(hdc, x + 2, y + 1 + t, x + 7, y - 4 + t, ink);
                }
            }
            RECT text_rect { row.left + number_column + check_column, row.top, row.right - arrow_column,
                row.bottom };
            draw_text(hdc, item.text, text_rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS, ink);
            if (item.popup) {
                // A small right-pointing triangle marks a sub-menu.
                int x = row.right - arrow_column + 4;
                int y = row.top + row_height(item) / 2;
                // Four one-pixel columns of height 7, 5, 3 and 1 form the triangle.
                for (int d = 0; d < 4; ++d)
                    fill_rect(hdc, { x + d, y - 3 + d, x + d + 1, y + 4 - d }, ink);
            }
        }
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    LRESULT CALLBACK popup_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT:
            paint_level(hwnd);
            return 0;
        // paint_level fills the whole client area itself, so the background need not be erased.
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    void register_popup_class()
    {
        WNDCLASSW existing;
        if (GetClassInfoW(nullptr, popup_class, &existing))
            return;
        WNDCLASSW wc {};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = popup_procedure;
        wc.lpszClassName = popup_class;
        RegisterClassW(&wc);
    }

    // Works out the window size from the widest text and the sum of the rows. A text 50 pixels
    // wide gives 50 + 14 + 12 + 12 + 2 + 4 = 94, and two items around a separator give a height of
    // 2 + 19 + 7 + 19 = 47.
    SIZE measure(Menu const& menu)
    {
        HDC hdc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(hdc, Look::default_font());
        int width = 0;
        int height = 2 * border;
        for (auto const& item : menu.items()) {
            width = std::max(width, Look::text_width(hdc, item.text));
            height += row_height(item);
        }
        SelectObject(hdc, old);
        ReleaseDC(nullptr, hdc);
        int screen_width = GetSystemMetrics(SM_CXSCREEN);
        width = std::clamp(
            width + number_column + check_column + arrow_column + 2 * border + 4, 90, screen_width - 4);
        return { width, height };
    }

    RECT work_area()
    {
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }

    // Greyed items count as selectable; only separators are passed over. A menu with nothing else
    // gives -1.
    int first_selectable(Menu const& menu)
    {
        for (int i = 0; i < menu.count(); ++i) {
            if (!menu.items()[static_cast<size_t>(i)].is_separator())
                return i;
        }
        return -1;
    }

    // FIXME: a menu taller than the work area is cut off instead of scrolling.
    bool open_level(
        HMENU handle, HWND owner, int parent_index, RECT placement, MenuSide side, bool below_anchor)
    {
        // Sent before the menu is looked up, because the owner may fill, change or even destroy it
        // in response. Measuring earlier would use outdated items.
        SendMessageW(
            owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(parent_index, FALSE));
        Menu* menu = menu_from_handle(handle);
        if (!menu || menu->count() == 0)
            return false;
        SIZE size = measure(*menu);
        RECT work = work_area();
        int screen_width = GetSystemMetrics(SM_CXSCREEN);
        // The placement is an anchor: Left puts the menu's left edge on it, Right its right edge.
        // Right at x = 240 with a width of 100 starts at 140.
        int x = side == MenuSide::Left ? placement.left : placement.right - size.cx;
        x = std::clamp<int>(x, 0, std::max<int>(0, screen_width - size.cx));
        int y = below_anchor ? placement.top : placement.bottom - size.cy;
        // The inner max keeps the upper bound from falling below the lower one when the menu is
        // taller than the work area, which clamp does not permit.
        y = std::clamp<int>(y, work.top, std::max<int>(work.top, work.bottom - size.cy));
        register_popup_class();
        HWND window = CreateWindowExW(WS_EX_TOPMOST, popup_class, u"", WS_POPUP, x, y, size.cx, size.cy,
            owner, nullptr, nullptr, nullptr);
        if (!window)
            return false;
        // The level has to be on the stack before the window is shown, since paint_level finds its
        // menu through it.
        levels().push_back({ menu, handle, window, first_selectable(*menu) });
        // Shown without activation, so the owner stays the active window; the modal loop reads the
        // keys from the queue itself.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return true;
    }

    void close_top_level()
    {
        auto& open = levels();
        if (open.empty())
            return;
        HWND window = open.back().window;
        // Popped before the window is destroyed, so messages sent during destruction no longer
        // find the level.
        open.pop_back();
        DestroyWindow(window);
    }

    void redraw_top()
    {
        if (!levels().empty())
            InvalidateRect(levels().back().window, nullptr, TRUE);
    }

    // What a key did to the loop: keep going, end with a command, or end without one.
    enum class Outcome {
        Stay,
        Chosen,
        Cancelled,
    };

    // Opens the highlighted item's pop-up level with its row, overlapping the parent's right edge
    // by 16 pixels. The caller must make sure that the item has a pop-up.
    Outcome open_submenu(HWND owner, Level& level)
    {
        auto& item = level.menu->items()[static_cast<size_t>(level.highlight)];
        RECT parent;
        GetWindowRect(level.window, &parent);
        int top = parent.top + row_top(*level.menu, level.highlight);
        RECT placement { parent.right - 16, top, parent.right - 16, top };
        // Copied because open_level can push onto the level vector and move its elements; `level`
        // and `item` are not used after that call.
        int index = level.highlight;
        open_level(
            static_cast<HMENU>(menu_handle(item.popup)), owner, index, placement, MenuSide::Left, true);
        // The loop goes on even if nothing opened, as with an empty sub-menu; the parent then
        // remains the innermost level.
        return Outcome::Stay;
    }

    // One key press on the innermost level; `chosen` receives the command.
    Outcome press(UINT key, HWND owner, UINT& chosen)
    {
        auto& level = levels().back();
        if (!menu_from_handle(level.handle))
            return Outcome::Cancelled;
        auto& items = level.menu->items();
        int count = level.menu->count();
        // Common to Enter, the left soft key and the digits: highlights the item first, then
        // ignores it if greyed, opens its pop-up, or reports its command.
        auto choose = [&](int index) {
            level.highlight = index;
            redraw_top();
            auto& item = items[static_cast<size_t>(index)];
            if (item.is_grayed())
                return Outcome::Stay;
            if (item.popup)
                return open_submenu(owner, level);
            chosen = item.id;
            return Outcome::Chosen;
        };
        switch (key) {
        case VK_UP:
        case VK_DOWN: {
            int step = key == VK_UP ? -1 : 1;
            int index = level.highlight;
            for (int tries = 0; tries < count; ++tries) {
                // Adding `count` keeps the value from going negative when moving up: from 0 in a
                // menu of three, (0 - 1 + 3) % 3 = 2, the last item.
                index = (index + step + count) % count;
                if (!items[static_cast<size_t>(index)].is_separator())
                    break;
            }
            level.highlight = index;
            redraw_top();
            return Outcome::Stay;
        }
        // Only opens sub-menus; unlike Enter it does not choose a plain item.
        case VK_RIGHT:
            if (level.highlight >= 0 && items[static_cast<size_t>(level.highlight)].popup
                && !items[static_cast<size_t>(level.highlight)].is_grayed())
                return open_submenu(owner, level);
            return Outcome::Stay;
        case VK_RETURN:
        case VK_TSOFT1:
            if (level.highlight < 0)
                return Outcome::Stay;
            return choose(level.highlight);
        case VK_LEFT:
        case VK_ESCAPE:
            close_top_level();
            // Left and Back close one level at a time, and the menu is cancelled only when the
            // outermost has gone. The right soft key cancels all levels at once.
            return levels().empty() ? Outcome::Cancelled : Outcome::Stay;
        case VK_TSOFT2:
            return Outcome::Cancelled;
        default:
            if (key >= '1' && key <= '9') {
                int index = index_of_number(*level.menu, static_cast<int>(key - '0'));
                if (index >= 0)
                    return choose(index);
            }
            return Outcome::Stay;
        }
    }

}

UINT run_popup_menu(HMENU handle, HWND owner, int x, int y, MenuSide side, bool y_is_top)
{
    if (!menu_from_handle(handle) || !levels().empty())
        return 0;
    install_open_menu_tree();
    // The loop below reads the keys; characters typed meanwhile come to it as keys.
    User::MenuMode menu_mode;
    RECT placement { x, y, x, y };
    if (!open_level(handle, owner, 0, placement, side, y_is_top))
        return 0;
    UINT chosen = 0;
    Outcome outcome = Outcome::Stay;
    while (outcome == Outcome::Stay && !levels().empty()) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        switch (msg.message) {
        case WM_KEYDOWN:
            outcome = press(static_cast<UINT>(msg.wParam), owner, chosen);
            break;
        case WM_HOTKEY:
            // The soft keys and Back arrive as the bar's hot keys.
            if (!(LOWORD(msg.lParam) & MOD_KEYUP))
                outcome = press(HIWORD(msg.lParam), owner, chosen);
            break;
        case WM_KEYUP:
        case WM_CHAR:
            break;
        default:
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            break;
        }
        if (!IsWindow(owner))
            outcome = Outcome::Cancelled;
    }
    while (!levels().empty())
        close_top_level();
    return outcome == Outcome::Chosen ? chosen : 0;
}

// Leaves out levels whose menu has been destroyed. The result carries plain Menu pointers, so it
// should be used at once and not kept.
std::vector<OpenLevel> open_menu_levels()
{
    std::vector<OpenLevel> result;
    for (auto const& level : levels()) {
        if (menu_from_handle(level.handle))
            result.push_back({ level.menu, level.highlight });
    }
    return result;
}

// Only marks the windows; they repaint when the loop next dispatches WM_PAINT, so several changes
// in a row cost one repaint. Does nothing when no menu is open.
void refresh_open_menus()
{
    for (auto const& level : levels())
        InvalidateRect(level.window, nullptr, TRUE);
}

// Returns copies of texts and states, which stay valid after the menus close. Unlike
// open_menu_levels it keeps a level whose menu is gone, with its window and rectangle but no
// items.
std::vector<OpenMenu> open_menus()
{
    std::vector<OpenMenu> result;
    for (auto const& level : levels()) {
        OpenMenu open;
        open.window = level.window;
        GetWindowRect(level.window, &open.rect);
        if (menu_from_handle(level.handle)) {
            int index = 0;
            for (auto const& item : level.menu->items()) {
                open.items.push_back({ item.text, item.id, item.is_separator(), item.is_checked(),
                    !item.is_grayed(), item.popup != nullptr, index == level.highlight });
                ++index;
            }
        }
        result.push_back(std::move(open));
    }
    return result;
}

}
