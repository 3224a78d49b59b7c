// The seam through which a control opens a full-screen page (the expanded
// edit, the date-time picker's month and value pages) without calling up
// into the shell: the shell installs its page runner when it registers, and
// the controls only ever see this interface.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Controls {

struct PageKey {
    std::u16string label;
    int command { 0 }; // 0: no key on that side
};

class PageContent {
public:
    virtual ~PageContent() = default;
    // Creates the content windows inside `area` (client coordinates of the
    // page) and returns the window that gets the focus, or nullptr.
    virtual HWND create(HWND page, RECT area) = 0;
    // A soft key's command, or IDCANCEL for Back: the page's result to end
    // with, or nullopt to stay open.
    virtual std::optional<INT_PTR> command(HWND page, int id) = 0;
    // Whether Back goes to the focused control (an edit deletes with it)
    // instead of cancelling the page.
    virtual bool back_to_focus() const { return false; }
};

class PageRunner {
public:
    virtual ~PageRunner() = default;
    // Runs the page modally over `owner` (disabled meanwhile); returns what
    // the content's command gave, or -1 when the page could not be made.
    virtual INT_PTR run_page(
        HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent&)
        = 0;
    // The expanded edit: the text in a full-screen multi-line field; the new
    // text after Done, nullopt after Cancel.
    virtual std::optional<std::u16string> run_text_page(
        HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit)
        = 0;
};

// Installs the runner every control's pages go through (the shell does, with
// a runner that lives as long as the process); nullptr removes it. GUI
// thread only.
void set_page_runner(PageRunner*);

// What the controls call. With no runner installed no page can be made: -1
// and nullopt, as when the page's window could not be created.
INT_PTR run_page(HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent&);
std::optional<std::u16string> run_text_page(
    HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit);

}
