// The up-down control ("msctls_updown32"): a position in a range and a
// buddy window. With UDS_EXPANDABLE its buddy edit becomes an expandable
// edit: Action on the edit opens the full-screen text page captioned with
// the up-down control's text. The spin arrows of a plain up-down are not
// drawn; the phone's forms use the expandable kind.
#include "ControlSupport.h"
#include "Controls.h"

#include <algorithm>

namespace Controls {

namespace {

    struct UpDownState {
        HWND buddy { nullptr };
        int low { 0 };
        int high { 100 };
        int position { 0 };
    };

    WindowStates<UpDownState> states;

    LRESULT CALLBACK up_down_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            states.create(hwnd);
        auto* state = states.get(hwnd);
        if (!state)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case UDM_SETBUDDY: {
            HWND previous = state->buddy;
            if (previous && IsWindow(previous))
                SendMessageW(previous, message_set_expander, 0, 0);
            state->buddy = reinterpret_cast<HWND>(wParam);
            if (state->buddy && (style_of(hwnd) & UDS_EXPANDABLE))
                SendMessageW(state->buddy, message_set_expander, reinterpret_cast<WPARAM>(hwnd), 0);
            return reinterpret_cast<LRESULT>(previous);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(state->buddy);
        case UDM_SETRANGE:
            state->high = static_cast<short>(LOWORD(lParam));
            state->low = static_cast<short>(HIWORD(lParam));
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(state->high, state->low);
        case UDM_SETRANGE32:
            state->low = static_cast<int>(wParam);
            state->high = static_cast<int>(lParam);
            return 0;
        case UDM_SETPOS: {
            int previous = state->position;
            state->position = std::clamp<int>(static_cast<short>(LOWORD(lParam)),
                std::min(state->low, state->high), std::max(state->low, state->high));
            return previous;
        }
        case UDM_GETPOS:
            return state->position;
        case WM_NCDESTROY:
            if (state->buddy && IsWindow(state->buddy))
                SendMessageW(state->buddy, message_set_expander, 0, 0);
            states.destroy(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC up_down_window_procedure()
{
    return up_down_procedure;
}

}
