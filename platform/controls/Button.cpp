// The button control ("Button") as the phone's forms use it: check boxes
// (BS_CHECKBOX, BS_AUTOCHECKBOX, BS_LEFTTEXT puts the box right of the
// text) and push buttons. BM_SETCHECK / BM_GETCHECK; Action, Left or Right
// toggle a focused auto check box and send BN_CLICKED.
#include "ControlSupport.h"
#include "Controls.h"

namespace Controls {

namespace {

    struct ButtonState {
        // Null until WM_SETFONT arrives; painting then falls back to the default font.
        HFONT font { nullptr };
        // Holds one of the three BST_ values 0 to 2; the cycle in click() relies on that range.
        unsigned check { BST_UNCHECKED };
    };

    WindowStates<ButtonState> states;

    // The button types are numbers, not flags: BS_CHECKBOX is 2 and BS_AUTOCHECKBOX is 3, so the
    // type must be masked out and compared whole.
    bool is_check_box(LONG style)
    {
        auto type = style & BS_TYPEMASK;
        return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
    }

    bool is_auto(LONG style)
    {
        auto type = style & BS_TYPEMASK;
        return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
    }

    constexpr int box_size = 11;

    void paint_button(HWND hwnd, ButtonState& state)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        LONG style = style_of(hwnd);
        bool focused = is_focused(hwnd);
        bool enabled = IsWindowEnabled(hwnd);
        // The background is filled here because open_message() answers WM_ERASEBKGND without
        // drawing anything.
        if (focused)
            fill_rect(hdc, client, Look::focus_band);
        else
            FillRect(hdc, &client, background_brush(hwnd, hdc));
        HGDIOBJ old_font = SelectObject(hdc, state.font ? state.font : default_font());
        COLORREF text_color = enabled ? Look::text : Look::grey_text;
        auto text = window_text(hwnd);
        if (is_check_box(style)) {
            bool box_right = style & BS_LEFTTEXT;
            int height = client.bottom - client.top;
            int top = client.top + (height - box_size) / 2;
            // In a client area from 0 to 100, a right-hand box spans 87 to 98 and the text ends at
            // 84; a left-hand box spans 1 to 12 and the text begins at 16.
            int left = box_right ? client.right - box_size - 2 : client.left + 1;
            RECT box { left, top, left + box_size, top + box_size };
            fill_rect(hdc, box, Look::window);
            frame_rect(hdc, box, focused ? Look::focus_border : Look::field_border);
            if (state.check == BST_CHECKED) {
                // A tick drawn as two thick strokes.
                COLORREF ink = enabled ? Look::text : Look::grey_text;
                for (int t = 0; t < 2; ++t) {
                    draw_line(hdc, left + 2, top + 5 + t, left + 4, top + 7 + t, ink);
                    draw_line(hdc, left + 4, top + 7 + t, left + 9, top + 2 + t, ink);
                }
            } else if (state.check == BST_INDETERMINATE) {
                // Three pixels are left free on each side, which makes a 5 by 5 square in the box
                // of 11.
                fill_rect(
                    hdc, { left + 3, top + 3, left + box_size - 3, top + box_size - 3 }, Look::grey_text);
            }
            RECT text_rect = client;
            if (box_right) {
                text_rect.left += 1;
                text_rect.right = left - 3;
            } else {
                text_rect.left = left + box_size + 4;
            }
            draw_text(
                hdc, text, text_rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS, text_color);
        } else {
            RECT face = client;
            fill_rect(hdc, face, focused ? Look::highlight : RGB(230, 230, 230));
            frame_rect(hdc, face, Look::field_border);
            draw_text(hdc, text, face, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                focused ? Look::highlight_text : text_color);
        }
        // The old font goes back before EndPaint, so the control's font is not left selected in a
        // device context that is being given up.
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    // Repaints only on a real change and tells the parent nothing, so a program that sends
    // BM_SETCHECK gets no BN_CLICKED back.
    void set_check(HWND hwnd, ButtonState& state, unsigned check)
    {
        if (state.check == check)
            return;
        state.check = check;
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    void click(HWND hwnd, ButtonState& state)
    {
        LONG style = style_of(hwnd);
        // Types that are not automatic skip this and only notify, leaving it to the parent to
        // change the mark.
        if (is_auto(style) && is_check_box(style)) {
            unsigned next = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            // Three-state boxes go round unchecked 0, checked 1, indeterminate 2 and back: (2 + 1)
            // % 3 = 0.
            if ((style & BS_TYPEMASK) == BS_AUTO3STATE)
                next = (state.check + 1) % 3;
            set_check(hwnd, state, next);
        }
        // Sent after the mark has changed, so a parent that asks with BM_GETCHECK sees the new
        // value. The state is not touched afterwards, since the parent's handler may destroy the
        // window.
        command_parent(hwnd, BN_CLICKED);
    }

    LRESULT CALLBACK button_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto opened = open_message(states, hwnd, message, wParam, lParam, paint_button);
        // Must come before any use of the state, which can be null when an answer is set; past
        // this point it is not null.
        if (opened.answer)
            return *opened.answer;
        auto* state = opened.state;
        switch (message) {
        case BM_GETCHECK:
            return state->check;
        case BM_SETCHECK:
            // Values above BST_INDETERMINATE count as checked, so 5 is stored as 1 and the state
            // stays within its range.
            set_check(hwnd, *state,
                static_cast<unsigned>(wParam) > BST_INDETERMINATE ? BST_CHECKED
                                                                  : static_cast<unsigned>(wParam));
            return 0;
        case BM_GETSTATE:
            return state->check | (is_focused(hwnd) ? BST_FOCUS : 0);
        case BM_CLICK:
            click(hwnd, *state);
            return 0;
        case WM_KEYDOWN:
            if (!IsWindowEnabled(hwnd))
                return 0;
            // Left and Right act as a click on check boxes only; on a push button they go to the
            // default procedure.
            if (wParam == VK_RETURN || wParam == VK_SPACE
                || ((wParam == VK_LEFT || wParam == VK_RIGHT) && is_check_box(style_of(hwnd)))) {
                click(hwnd, *state);
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_GETDLGCODE:
            // The added codes make a dialog pass the key to this control; otherwise it would use
            // the arrows to move the focus and Return for its default button.
            return DLGC_BUTTON | (is_check_box(style_of(hwnd)) ? 0 : DLGC_UNDEFPUSHBUTTON)
                | arrow_and_return_codes(lParam);
        // Painting depends on both the focus and the enabled state, so each change needs a redraw.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // The default procedure stores the new text first, so the repaint reads it and not the
            // old one.
            LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC button_window_procedure()
{
    return button_procedure;
}

}
