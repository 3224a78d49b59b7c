// What every control shares: its per-window state, notifying the parent
// (WM_COMMAND and WM_NOTIFY), the colours and fonts of the phone's look, and
// small drawing helpers on our GDI calls.
#pragma once

#include <windows.h>
#include <commctrl.h>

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

// The phone's look.
namespace Look {
constexpr COLORREF text = RGB(0, 0, 0);
constexpr COLORREF grey_text = RGB(128, 128, 128);
constexpr COLORREF window = RGB(255, 255, 255);
constexpr COLORREF field_border = RGB(150, 150, 150);
constexpr COLORREF focus_border = RGB(0, 84, 166);
constexpr COLORREF highlight = RGB(0, 84, 166);
constexpr COLORREF highlight_text = RGB(255, 255, 255);
constexpr COLORREF focus_band = RGB(214, 228, 245);
constexpr COLORREF bar_background = RGB(32, 52, 84);
constexpr COLORREF bar_text = RGB(255, 255, 255);
}

// The font of text with no WM_SETFONT: the platform's default face at a
// readable size for the screen. Created once, never deleted.
HFONT default_font();
HFONT bold_font();
HFONT large_font();

void fill_rect(HDC, RECT const&, COLORREF);
void frame_rect(HDC, RECT const&, COLORREF);
void draw_line(HDC, int x1, int y1, int x2, int y2, COLORREF);
// Draws `text` into `rect` with DrawTextW flags in a colour, transparent.
void draw_text(HDC, std::u16string_view text, RECT rect, UINT flags, COLORREF);
int text_width(HDC, std::u16string_view text);
int font_height(HDC);

// The brush a parent gives for a static's or check box's background
// (WM_CTLCOLORSTATIC); the window colour when the parent gives none.
HBRUSH background_brush(HWND control, HDC);

}
