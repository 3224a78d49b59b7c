// The system message window: a top-level window of the device's own class
// that draws its text and closes on Action or Back. In the window tree its
// text is a message node under it, as a message box's is.
#include "SystemMessage.h"

#include <kernel/Utf.h>
#include <user/WindowTree.h>

#include <windows.h>

#include <mutex>

namespace Device {

// Covers the work area with a topmost window showing one message, then hands the keys back when it
// is dismissed. show_system_message hangs a heap-allocated MessageState on the window's
// GWLP_USERDATA slot; painting, key handling and the window-tree extension read it from there, and
// WM_NCDESTROY frees it. The tree extension finds these windows by a narrow copy of this class
// name, so the two spellings must stay equal.
static constexpr char16_t const* class_name = u"VantrelSystemMessage";

// The text, and what had the keys before the message came.
struct MessageState {
    std::u16string text;
    // Either window may be destroyed while the message is up, so both handles are checked with
    // IsWindow before use.
    HWND previous_active;
    HWND previous_focus;
};

static LRESULT CALLBACK system_message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT rect;
        GetClientRect(hwnd, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
        // Leaves a margin of 4 on each side: a client area 240 wide gives the text 232.
        InflateRect(&rect, -4, -4);
        auto const* state = reinterpret_cast<MessageState const*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The slot is filled only after CreateWindowExW returns, so a null state paints just the
        // background. DT_NOPREFIX keeps an ampersand in the text literal.
        if (state)
            DrawTextW(dc, state->text.c_str(), -1, &rect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
            // The window the message covered gets the keys back, with its
            // caption in the title bar.
            auto const* state = reinterpret_cast<MessageState const*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            // Both handles are copied out first, because DestroyWindow sends WM_NCDESTROY, which
            // deletes the state.
            HWND previous = state ? state->previous_active : nullptr;
            HWND focus = state ? state->previous_focus : nullptr;
            DestroyWindow(hwnd);
            if (previous && IsWindow(previous)) {
                SetForegroundWindow(previous);
                SetFocus(focus && IsWindow(focus) ? focus : previous);
            }
            return 0;
        }
        return 0;
    case WM_NCDESTROY:
        // Clears the slot as it takes the pointer, so a later read finds null rather than freed
        // memory.
        delete reinterpret_cast<MessageState*>(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

static void install_message_tree()
{
    static std::once_flag installed;
    // A second registration would add the text node twice to each message window.
    std::call_once(installed, [] {
        User::add_tree_extension([](User::WindowTree& tree) {
            for (auto& node : tree.windows) {
                if (node.class_name != "VantrelSystemMessage")
                    continue;
                auto const* state = reinterpret_cast<MessageState const*>(
                    GetWindowLongPtrW(static_cast<HWND>(node.handle), GWLP_USERDATA));
                if (!state)
                    continue;
                User::WindowNode text;
                text.class_name = "MessageText";
                text.text = Kernel::utf8_from_utf16(state->text);
                text.rect = node.rect;
                text.visible = node.visible;
                text.enabled = true;
                text.accessible.role = "message";
                text.accessible.kind = "Error";
                node.children.push_back(std::move(text));
            }
        });
    });
}

void show_undone_change(std::string const& reason)
{
    show_system_message(u"Your last change could not be saved and was undone.", reason);
}

void show_system_message(std::u16string_view text, std::string_view detail)
{
    install_message_tree();
    WNDCLASSW wc {};
    // The class is registered by the first message and found here by later ones.
    if (!GetClassInfoW(nullptr, class_name, &wc)) {
        wc.lpfnWndProc = system_message_proc;
        wc.lpszClassName = class_name;
        RegisterClassW(&wc);
    }
    std::u16string message(text);
    if (!detail.empty())
        message += u"\n\n" + Kernel::utf16_from_utf8(detail);
    // Read before the new window exists, since showing and focusing it changes both answers.
    HWND previous_active = GetForegroundWindow();
    HWND previous_focus = GetFocus();
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, class_name, u"Phone", WS_POPUP | WS_CAPTION, area.left,
        area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
    if (window) {
        // The window owns the state from here on; when creation fails, nothing is allocated.
        auto* state = new MessageState { std::move(message), previous_active, previous_focus };
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        ShowWindow(window, SW_SHOW);
        // The closing keys arrive as WM_KEYDOWN only while this window has the focus.
        SetFocus(window);
    }
}

}
