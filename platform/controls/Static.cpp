// The static control ("Static"): left (words wrap, line feeds break lines),
// right or centred text in the font WM_SETFONT gave; SS_ICON/SS_BITMAP
// pictures are not drawn.
#include "ControlSupport.h"
#include "Controls.h"

namespace Controls {

namespace {

    // Runs a text-only control whose one piece of kept state is its font. Each message goes first
    // to open_message, which is given the state store and paint_static; if it supplies an answer,
    // that is returned at once. The remaining messages reach the switch, where a new text or an
    // enabled change invalidates the window so that it is painted again.
    struct StaticState {
        HFONT font { nullptr };
    };

    WindowStates<StaticState> states;

    void paint_static(HWND hwnd, StaticState& state)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, background_brush(hwnd, hdc));
        LONG style = style_of(hwnd);
        HGDIOBJ old_font = SelectObject(hdc, state.font ? state.font : default_font());
        UINT flags = DT_WORDBREAK | DT_NOPREFIX;
        switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            flags |= DT_CENTER;
            break;
        case SS_RIGHT:
            flags |= DT_RIGHT;
            break;
        case SS_LEFTNOWORDWRAP:
            // Assigns instead of adding, because DT_WORDBREAK has to go for the text to stay on
            // one line.
            flags = DT_SINGLELINE | DT_NOPREFIX;
            break;
        default:
            break;
        }
        COLORREF color = IsWindowEnabled(hwnd) ? Look::text : Look::grey_text;
        draw_text(hdc, window_text(hwnd), client, flags, color);
        // Takes the control's font out of the device context before EndPaint releases it.
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    LRESULT CALLBACK static_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto opened = open_message(states, hwnd, message, wParam, lParam, paint_static);
        if (opened.answer)
            return *opened.answer;
        switch (message) {
        case WM_SETTEXT: {
            // The default procedure stores the new text, so it runs before the window is
            // invalidated.
            LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC static_window_procedure()
{
    return static_procedure;
}

}
