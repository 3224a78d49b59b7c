// The recorder window class and message log.
#include "Recorder.h"

#include <map>

namespace Recorder {

// Entries are kept in the order the messages arrive, so a test can compare the whole vector with
// an expected sequence. record() appends to it and reset() empties it.
std::vector<std::string> log;
static std::map<int, LRESULT> dialog_codes;

// A second call for the same id replaces the earlier code.
void set_dialog_code(int id, LRESULT code)
{
    dialog_codes[id] = code;
}

void reset()
{
    log.clear();
    dialog_codes.clear();
}

// Doubles as the filter of record(): a case added here puts new entries into the sequences that
// tests compare whole.
char const* message_name(UINT message)
{
    switch (message) {
    case WM_NCCREATE:
        return "WM_NCCREATE";
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    case WM_SETFONT:
        return "WM_SETFONT";
    case WM_INITDIALOG:
        return "WM_INITDIALOG";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_HOTKEY:
        return "WM_HOTKEY";
    case WM_TIMER:
        return "WM_TIMER";
    case WM_ENABLE:
        return "WM_ENABLE";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_SIZE:
        return "WM_SIZE";
    default:
        return nullptr;
    }
}

std::string window_name(HWND hwnd)
{
    char16_t text[64] = {};
    // GetParent also answers the owner of a pop-up, so the WS_CHILD test keeps an owned pop-up
    // named by its text. A child with id 5 becomes "c5"; one with id 0 falls through to its text.
    if (GetParent(hwnd) && GetDlgCtrlID(hwnd) && GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
        return "c" + std::to_string(GetDlgCtrlID(hwnd));
    GetWindowTextW(hwnd, text, 64);
    std::string name;
    // Narrowing keeps one byte of each UTF-16 unit, so titles are expected to be plain ASCII.
    for (char16_t* p = text; *p; ++p)
        name += char(*p);
    return name.empty() ? "?" : name;
}

void record(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto const* name = message_name(message);
    if (!name)
        return;
    std::string entry = window_name(hwnd) + ":" + name;
    if (message == WM_ACTIVATE)
        entry += LOWORD(wparam) ? "(active)" : "(inactive)";
    // For WM_COMMAND the low word is the control or menu id; the notification code in the high
    // word is dropped.
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_COMMAND)
        entry += "(" + std::to_string(LOWORD(wparam)) + ")";
    // The id comes first, then the modifiers and the virtual key: id 2 with lparam 0x00700000
    // gives "(2,0,112)".
    if (message == WM_HOTKEY)
        entry += "(" + std::to_string(wparam) + "," + std::to_string(LOWORD(lparam)) + ","
            + std::to_string(HIWORD(lparam)) + ")";
    if (message == WM_SIZE)
        entry += "(" + std::to_string(LOWORD(lparam)) + "x" + std::to_string(HIWORD(lparam)) + ")";
    if (message == WM_TIMER)
        entry += "(" + std::to_string(wparam) + ")";
    if (message == WM_SHOWWINDOW || message == WM_ENABLE)
        entry += wparam ? "(1)" : "(0)";
    log.push_back(entry);
}

static LRESULT CALLBACK recorder_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    record(hwnd, message, wparam, lparam);
    if (message == WM_GETDLGCODE) {
        // find() leaves the map unchanged for an id with no code, where operator[] would insert
        // one. WM_GETDLGCODE has no name above, so the query is answered without being logged.
        auto it = dialog_codes.find(GetDlgCtrlID(hwnd));
        return it == dialog_codes.end() ? 0 : it->second;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

char16_t const* class_name()
{
    return u"Recorder";
}

void register_class()
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = recorder_proc;
    wc.lpszClassName = class_name();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
}

std::string describe(std::vector<std::string> const& sequence)
{
    std::string out;
    for (auto const& entry : sequence)
        out += "  " + entry + "\n";
    return out;
}

}
