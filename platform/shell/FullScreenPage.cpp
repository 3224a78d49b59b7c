// The full-screen pages: see FullScreenPage.h.
#include "FullScreenPage.h"
#include "SoftKeyBar.h"

#include <controls/Controls.h>
#include <look/Look.h>

#include <user/DialogTemplateBuilder.h>

#include <aygshell.h>

#include <vector>

namespace Shell {

namespace {

    // One page's state, held on run_page's stack. That is enough because DialogBoxIndirectParamW
    // returns only after the page has ended. The content is borrowed, never owned.
    struct PageRun {
        std::u16string caption;
        PageKey left;
        PageKey right;
        PageContent* content;
    };

    INT_PTR CALLBACK page_procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Null until WM_INITDIALOG stores the pointer, and a dialog gets messages before that one.
        auto* run = reinterpret_cast<PageRun*>(GetWindowLongPtrW(page, DWLP_USER));
        switch (message) {
        case WM_INITDIALOG: {
            run = reinterpret_cast<PageRun*>(lParam);
            SetWindowLongPtrW(page, DWLP_USER, lParam);
            SHINITDLGINFO init { SHIDIM_FLAGS, page, SHIDIF_SIZEDLGFULLSCREEN };
            SHInitDialog(&init);
            std::vector<BarKey> keys;
            // A key whose command is 0 gets false in its last field, here and for the right key.
            keys.push_back(
                { run->left.label, static_cast<UINT>(run->left.command), nullptr, run->left.command != 0 });
            keys.push_back({ run->right.label, static_cast<UINT>(run->right.command), nullptr,
                run->right.command != 0 });
            HWND bar = create_soft_key_bar(page, std::move(keys), nullptr);
            // Asks for Back to arrive as WM_HOTKEY instead of its default action; the WM_HOTKEY
            // case below passes it on to the focused window.
            if (bar && run->content->back_to_focus())
                SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
            // Measured only after SHInitDialog has sized the page, so the content gets the
            // full-screen area.
            RECT area;
            GetClientRect(page, &area);
            HWND focus = run->content->create(page, area);
            if (focus) {
                SetFocus(focus);
                // FALSE keeps the focus just set; TRUE would let the dialog manager choose the
                // control itself.
                return FALSE;
            }
            return TRUE;
        }
        case WM_COMMAND: {
            if (!run)
                return FALSE;
            int id = LOWORD(wParam);
            // IDOK and IDCANCEL pass even when neither key carries them, since the dialog manager
            // sends them for Enter and Escape.
            if (id != run->left.command && id != run->right.command && id != IDCANCEL && id != IDOK)
                return FALSE;
            // An edit created without an id sends EN_CHANGE (0x0300) with id 0, which matches a
            // key whose command is 0 and gets past the test above.
            if (HIWORD(wParam) != 0 && lParam != 0)
                return FALSE; // a notification from a content control
            // An empty result leaves the page open.
            if (auto result = run->content->command(page, id))
                EndDialog(page, *result);
            return TRUE;
        }
        case WM_HOTKEY:
            if (HIWORD(lParam) == VK_TBACK)
                SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            // A dialog procedure returns this brush directly, not through DWLP_MSGRESULT. System
            // colour brushes are not deleted.
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        default:
            return FALSE;
        }
    }

    class TextPage final : public PageContent {
    public:
        TextPage(std::u16string text, size_t limit)
            : m_text(std::move(text))
            , m_limit(limit)
        {
        }

        HWND create(HWND page, RECT area) override
        {
            // Leaves 2 pixels free on each side: an area 240 wide gives x = 2 and width 236.
            // ES_WANTRETURN makes Enter start a new line instead of pressing the default button.
            m_edit = CreateWindowExW(0, u"Edit", m_text.c_str(),
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, area.left + 2,
                area.top + 2, area.right - area.left - 4, area.bottom - area.top - 4, page, nullptr, nullptr,
                nullptr);
            // Limits what the user enters; initial text already longer is not cut.
            SendMessageW(m_edit, EM_LIMITTEXT, m_limit, 0);
            SendMessageW(m_edit, EM_SETEXTENDEDSTYLE, 0, ES_EX_FOCUSBORDERDISABLED);
            return m_edit;
        }

        std::optional<INT_PTR> command(HWND, int id) override
        {
            if (id == done) {
                // Read here while the edit still exists; it is destroyed with the page, before
                // run_text_page asks for text().
                m_text = Look::window_text(m_edit);
                return IDOK;
            }
            return IDCANCEL;
        }

        bool back_to_focus() const override { return true; }
        std::u16string const& text() const { return m_text; }

        static constexpr int done = IDOK;

    private:
        std::u16string m_text;
        size_t m_limit;
        HWND m_edit { nullptr };
    };

}

INT_PTR run_page(HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent& content)
{
    Controls::register_classes();
    PageRun run { caption, std::move(left), std::move(right), &content };
    // No items: the content makes its windows.
    auto bytes = User::DialogTemplateBuilder(
        WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 0, caption, {}, User::TemplateFont::None)
                     .build();
    // Both the template bytes and `run` stay alive through this call, which runs the page's
    // message loop.
    return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
        page_procedure, reinterpret_cast<LPARAM>(&run));
}

std::optional<std::u16string> run_text_page(
    HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit)
{
    TextPage page(text, limit);
    INT_PTR result = Shell::run_page(owner, caption, { u"Done", IDOK }, { u"Cancel", IDCANCEL }, page);
    // A page that could not be made (-1) also ends here, so the caller sees it as a cancel.
    if (result != IDOK)
        return std::nullopt;
    return page.text();
}

class ShellPageRunner final : public Controls::PageRunner {
public:
    INT_PTR run_page(
        HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent& content) override
    {
        // The qualifier is needed: a plain run_page would find this member and recurse without
        // end.
        return Shell::run_page(owner, caption, std::move(left), std::move(right), content);
    }
    std::optional<std::u16string> run_text_page(
        HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit) override
    {
        return Shell::run_text_page(owner, caption, text, limit);
    }
};

void install_page_runner()
{
    // Static because the controls are handed its address; repeated calls pass the same object.
    static ShellPageRunner runner;
    Controls::set_page_runner(&runner);
}

}
