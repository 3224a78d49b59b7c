// The controls' side of the full-screen page seam: see FullScreenPages.h.
#include "FullScreenPages.h"

namespace Controls {

// Passes page requests from the controls to the PageRunner set last, which is kept as a plain
// pointer and not deleted here. With none set, run_page answers -1 and run_text_page an empty
// optional.
static PageRunner* g_runner = nullptr;

void set_page_runner(PageRunner* runner)
{
    g_runner = runner;
}

INT_PTR run_page(HWND owner, std::u16string const& caption, PageKey left, PageKey right, PageContent& content)
{
    if (!g_runner)
        return -1;
    return g_runner->run_page(owner, caption, std::move(left), std::move(right), content);
}

std::optional<std::u16string> run_text_page(
    HWND owner, std::u16string const& caption, std::u16string const& text, size_t limit)
{
    if (!g_runner)
        return std::nullopt;
    return g_runner->run_text_page(owner, caption, text, limit);
}

}
