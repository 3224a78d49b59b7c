// MessageBoxW in the phone's style: a full-screen page with the caption in
// the title bar, a bold prompt word chosen by the icon above the text, and
// the buttons on the soft keys. Back answers No / Cancel, or OK where OK is
// the only button; Action answers OK only where OK is a button.
#include "FullScreenPage.h"

#include <kernel/Utf.h>
#include <look/Look.h>
#include <user/WindowTree.h>

#include <windows.h>

#include <mutex>

namespace Shell {

namespace {

    // Builds a message box out of a generic full-screen page. MessageBoxW turns the type flags
    // into a button set and a prompt word and hands both to a MessagePage, which run_page shows
    // until there is an answer. The page creates one child window that paints the text, and that
    // window keeps a pointer to the MessageText inside the page, so the page has to outlive it.
    // Keys and buttons arrive as command ids, which MessagePage::command turns into the result.
    constexpr char16_t const* message_class = u"MessageText";

    // What the soft keys show, together with the answer Back gives and whether OK may be answered
    // at all.
    struct Buttons {
        PageKey left;
        PageKey right;
        int back_result;
        bool has_ok;
    };

    // The button sets that fit on two soft keys. Any other, such as MB_YESNOCANCEL with its three
    // buttons, gives nullopt, and MessageBoxW then fails.
    std::optional<Buttons> buttons_for(UINT type)
    {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
            // With no right key there is nothing to cancel, so Back answers OK.
            return Buttons { { u"OK", IDOK }, {}, IDOK, true };
        case MB_OKCANCEL:
            return Buttons { { u"OK", IDOK }, { u"Cancel", IDCANCEL }, IDCANCEL, true };
        case MB_YESNO:
            return Buttons { { u"Yes", IDYES }, { u"No", IDNO }, IDNO, false };
        case MB_RETRYCANCEL:
            return Buttons { { u"Retry", IDRETRY }, { u"Cancel", IDCANCEL }, IDCANCEL, false };
        default:
            return std::nullopt;
        }
    }

    // An empty word, for a type without an icon, makes the painting leave out the heading.
    std::u16string prompt_word(UINT type)
    {
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return u"Error";
        case MB_ICONQUESTION:
            return u"Question";
        case MB_ICONEXCLAMATION:
            return u"Warning";
        case MB_ICONASTERISK:
            return u"Information";
        default:
            return {};
        }
    }

    // Shared by the painting and the window-tree extension, both of which reach it through the
    // window's user data.
    struct MessageText {
        std::u16string word;
        std::u16string text;
    };

    LRESULT CALLBACK message_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        using namespace Look;
        switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // Stored in the first stage of creation, so the pointer is already there when painting
            // starts.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_PAINT: {
            auto* content = reinterpret_cast<MessageText*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            PAINTSTRUCT paint;
            HDC hdc = BeginPaint(hwnd, &paint);
            RECT client;
            GetClientRect(hwnd, &client);
            fill_rect(hdc, client, Look::window);
            RECT area { client.left + 6, client.top + 6, client.right - 6, client.bottom - 4 };
            if (content && !content->word.empty()) {
                HGDIOBJ old = SelectObject(hdc, large_font());
                RECT word = area;
                draw_text(hdc, content->word, word, DT_SINGLELINE | DT_LEFT | DT_TOP, Look::text);
                // Moves the text down below the heading. The height is measured while the large
                // font is still selected, so it is the heading's own.
                area.top += font_height(hdc) + 6;
                SelectObject(hdc, old);
            }
            if (content) {
                HGDIOBJ old = SelectObject(hdc, default_font());
                draw_text(hdc, content->text, area, DT_WORDBREAK | DT_LEFT | DT_TOP, Look::text);
                SelectObject(hdc, old);
            }
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // WM_PAINT fills the whole client area, so erasing first would only cause flicker.
            return 1;
        case WM_GETDLGCODE:
            // Asks the dialog manager to leave all keys to this window; otherwise Enter could be
            // taken before WM_KEYDOWN arrives here.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                // Passes Enter on to the page as an OK command, and MessagePage::command decides
                // whether that counts as an answer.
                PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // A message in the window tree says what sort it is (the prompt word).
    void install_message_tree()
    {
        static std::once_flag installed;
        std::call_once(installed, [] {
            User::add_tree_extension([](User::WindowTree& tree) {
                User::for_each_node(tree, [](User::WindowNode& node) {
                    if (node.class_name != "MessageText")
                        return;
                    node.accessible.role = "message";
                    auto* content = reinterpret_cast<MessageText*>(
                        GetWindowLongPtrW(static_cast<HWND>(node.handle), GWLP_USERDATA));
                    if (content)
                        node.accessible.kind = Kernel::utf8_from_utf16(content->word);
                });
            });
        });
    }

    // Can be called for each message box: the tree extension is installed once, and an existing
    // class is left alone.
    void register_message_class()
    {
        install_message_tree();
        WNDCLASSW existing;
        if (GetClassInfoW(nullptr, message_class, &existing))
            return;
        WNDCLASSW wc {};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = message_procedure;
        wc.lpszClassName = message_class;
        RegisterClassW(&wc);
    }

    class MessagePage final : public PageContent {
    public:
        MessagePage(MessageText text, Buttons buttons)
            : m_text(std::move(text))
            , m_buttons(std::move(buttons))
        {
        }

        // Passes the address of `m_text` as the creation parameter, which WM_NCCREATE stores. The
        // page must therefore not be moved or destroyed while the window exists.
        HWND create(HWND page, RECT area) override
        {
            register_message_class();
            // The window carries the text as its own too, for the window tree.
            return CreateWindowExW(0, message_class, m_text.text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                area.left, area.top, area.right - area.left, area.bottom - area.top, page, nullptr, nullptr,
                &m_text);
        }

        std::optional<INT_PTR> command(HWND, int id) override
        {
            // Enter sends IDOK whatever the buttons are. In a Yes/No box it yields no result, so
            // it cannot pick an answer that is not shown.
            if (id == IDOK)
                return m_buttons.has_ok ? std::optional<INT_PTR>(IDOK) : std::nullopt;
            // Back arrives as IDCANCEL. Where Cancel is not the right key it becomes the stored
            // result, IDNO for Yes/No and IDOK for a lone OK; otherwise the id is returned as it
            // is.
            if (id == IDCANCEL && m_buttons.right.command != IDCANCEL)
                return m_buttons.back_result;
            return id;
        }

    private:
        MessageText m_text;
        Buttons m_buttons;
    };

}

}

// Returns the chosen button's id, or 0 on failure. An unsupported type or a dead owner window is
// refused before anything is shown; a null owner is allowed.
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    auto buttons = Shell::buttons_for(type);
    if (!buttons || (owner && !IsWindow(owner))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Shell::MessageText content { Shell::prompt_word(type), text ? text : u"" };
    // The buttons are copied, because `buttons` is read again for the soft keys below. The page
    // lives on this stack frame until run_page returns.
    Shell::MessagePage page(std::move(content), *buttons);
    INT_PTR result
        = Shell::run_page(owner, caption ? caption : u"Error", buttons->left, buttons->right, page);
    // Results that are zero or negative are not button ids and are reported as failure.
    return result > 0 ? static_cast<int>(result) : 0;
}
