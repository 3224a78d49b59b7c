// The platform's full-screen pages: a modal page with a caption in the title
// bar and its own two soft keys, built on DialogBoxIndirectParamW with an
// in-memory template. Message boxes, the expanded edit and the date-time
// picker's page are pages.
#pragma once

#include <controls/FullScreenPages.h>

#include <windows.h>

#include <optional>
#include <string>

namespace Shell {

// The page types are the controls' seam's: the shell is the runner the
// controls' pages go through (installed by Shell::register_classes).
using Controls::PageContent;
using Controls::PageKey;

// Runs the page modally over `owner` (disabled meanwhile); returns what the
// content's command gave, or -1 when the page could not be made.
INT_PTR run_page(HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent&);

// The expanded edit: the text in a full-screen multi-line field with Done /
// Cancel; the new text after Done, nullopt after Cancel.
std::optional<std::u16string> run_text_page(
    HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit);

}

namespace Shell {

// Makes these pages the ones every control opens. Safe to call more than once.
void install_page_runner();

}
