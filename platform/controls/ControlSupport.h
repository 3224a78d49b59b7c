// What every control shares: its per-window state, notifying the parent
// (WM_COMMAND and WM_NOTIFY) and the window look-ups; the colours, fonts and
// drawing helpers are the look module's.
#pragma once

#include <commctrl.h>
#include <look/Look.h>
#include <user/ControlState.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace Controls {

// The state object of each window of one control class, created on
// WM_NCCREATE (or WM_CREATE), held by the window itself and dropped on
// WM_NCDESTROY. A window holds the state of its own class only: another
// class's procedure asking finds none.
template<typename State> class WindowStates {
public:
    State* get(HWND hwnd)
    {
        auto* held = dynamic_cast<Held*>(User::control_state(hwnd));
        return held ? &held->state : nullptr;
    }
    // nullptr when `hwnd` is no window.
    State* create(HWND hwnd)
    {
        auto held = std::make_unique<Held>();
        State* state = &held->state;
        return User::set_control_state(hwnd, std::move(held)) ? state : nullptr;
    }
    void destroy(HWND hwnd)
    {
        if (get(hwnd))
            User::set_control_state(hwnd, nullptr);
    }

private:
    struct Held : User::ControlState {
        State state;
    };
};

// The opening every drawn control's window procedure shares. The state is
// made on WM_NCCREATE (`on_create` fills it from the CREATESTRUCTW), found for
// every later message and dropped on WM_NCDESTROY (`on_destroy` runs first);
// WM_PAINT goes to `paint`, the background is left to it, and WM_SETFONT /
// WM_GETFONT keep the state's `font` (a state with font_changed() hears of
// a new one). `answer` is set when the message is done with here; otherwise
// the control decodes it with `state`.
template<typename State> struct Opening {
    State* state { nullptr };
    std::optional<LRESULT> answer;
};

struct NoCreate {
    template<typename State> void operator()(State&, CREATESTRUCTW const&) const { }
};
struct NoDestroy {
    template<typename State> void operator()(HWND, State&) const { }
};

template<typename State, typename Paint, typename Create = NoCreate, typename Destroy = NoDestroy>
Opening<State> open_message(WindowStates<State>& states, HWND hwnd, UINT message, WPARAM wParam,
    LPARAM lParam, Paint paint, Create on_create = {}, Destroy on_destroy = {})
{
    if (message == WM_NCCREATE) {
        State* made = states.create(hwnd);
        if (!made)
            return { nullptr, FALSE };
        on_create(*made, *reinterpret_cast<CREATESTRUCTW const*>(lParam));
        return { nullptr, DefWindowProcW(hwnd, message, wParam, lParam) };
    }
    State* state = states.get(hwnd);
    if (!state)
        return { nullptr, DefWindowProcW(hwnd, message, wParam, lParam) };
    switch (message) {
    case WM_PAINT:
        paint(hwnd, *state);
        return { state, 0 };
    case WM_ERASEBKGND:
        return { state, 1 };
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if constexpr (requires { state->font_changed(); })
            state->font_changed();
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return { state, 0 };
    case WM_GETFONT:
        return { state, reinterpret_cast<LRESULT>(state->font) };
    case WM_NCDESTROY:
        on_destroy(hwnd, *state);
        states.destroy(hwnd);
        return { nullptr, DefWindowProcW(hwnd, message, wParam, lParam) };
    }
    return { state, std::nullopt };
}

// WM_COMMAND with the control's id and a notification code to its parent.
void command_parent(HWND control, WORD code);
// WM_NOTIFY to the parent; fills the header's window, id and code.
LRESULT notify_parent(HWND control, UINT code, NMHDR* header);
// WM_NOTIFY whose answer a dialog parent gives through DWL_MSGRESULT (the
// custom-draw answers): the result is read from there when the parent is a
// dialog, else it is the message's result.
LRESULT notify_parent_for_result(HWND control, UINT code, NMHDR* header);

bool is_focused(HWND);
LONG style_of(HWND);

// Whether a WM_CHAR is the one whose key was already acted on (the key's
// handler left it in `swallow`); the mark is cleared either way.
inline bool take_swallowed_char(char16_t& swallow, char16_t c)
{
    bool swallowed = swallow && c == swallow;
    swallow = 0;
    return swallowed;
}

// The WM_GETDLGCODE bits of a control that takes Left, Right and Return
// itself: `lParam` is the message's MSG, the key the dialog asks about.
LRESULT arrow_and_return_codes(LPARAM lParam);

// The look's helpers, spelled as every control calls them.
using Look::bold_font;
using Look::default_font;
using Look::draw_line;
using Look::draw_text;
using Look::fill_rect;
using Look::font_height;
using Look::frame_rect;
using Look::large_font;
using Look::text_width;
using Look::window_text;

// The brush a parent gives for a static's or check box's background
// (WM_CTLCOLORSTATIC); the window colour when the parent gives none.
HBRUSH background_brush(HWND control, HDC);

// An entry field's box: white while it takes input, grey otherwise, framed
// twice in the focus colour while `focus_border` and once in the field
// colour otherwise.
void paint_field_box(HDC, RECT const& client, bool takes_input, bool focus_border);

}
