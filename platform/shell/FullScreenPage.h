// The platform's full-screen pages: a modal page with a caption in the title
// bar and its own two soft keys, built on DialogBoxIndirectParamW with an
// in-memory template. Message boxes, the expanded edit and the date-time
// picker's page are pages.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Shell {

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

// Runs the page modally over `owner` (disabled meanwhile); returns what the
// content's command gave, or -1 when the page could not be made.
INT_PTR run_page(HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent&);

// The expanded edit: the text in a full-screen multi-line field with Done /
// Cancel; the new text after Done, nullopt after Cancel.
std::optional<std::u16string> run_text_page(HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit);

}
