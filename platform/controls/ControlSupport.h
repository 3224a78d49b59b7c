// What every control shares: its per-window state, notifying the parent
// (WM_COMMAND and WM_NOTIFY) and the window look-ups; the colours, fonts and
// drawing helpers are the look module's.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <look/Look.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace Controls {

// The state object of each window of one control class, created on
// WM_NCCREATE (or WM_CREATE) and dropped on WM_NCDESTROY.
template<typename State>
class WindowStates {
public:
    State* get(HWND hwnd)
    {
        auto found = m_states.find(hwnd);
        return found == m_states.end() ? nullptr : found->second.get();
    }
    State& create(HWND hwnd)
    {
        auto& slot = m_states[hwnd];
        slot = std::make_unique<State>();
        return *slot;
    }
    void destroy(HWND hwnd) { m_states.erase(hwnd); }

private:
    std::unordered_map<HWND, std::unique_ptr<State>> m_states;
};

// WM_COMMAND with the control's id and a notification code to its parent.
void command_parent(HWND control, WORD code);
// WM_NOTIFY to the parent; fills the header's window, id and code.
LRESULT notify_parent(HWND control, UINT code, NMHDR* header);
// WM_NOTIFY whose answer a dialog parent gives through DWL_MSGRESULT (the
// custom-draw answers): the result is read from there when the parent is a
// dialog, else it is the message's result.
LRESULT notify_parent_for_result(HWND control, UINT code, NMHDR* header);

std::u16string window_text(HWND);
bool is_focused(HWND);
LONG style_of(HWND);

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

// The brush a parent gives for a static's or check box's background
// (WM_CTLCOLORSTATIC); the window colour when the parent gives none.
HBRUSH background_brush(HWND control, HDC);

}
