// The edit control ("Edit"), single-line and multi-line: caret, typed
// characters, keypad letters (multi-tap) or digits by input mode, Back from
// SHSendBackToFocusWindow (press deletes before the caret; holding clears a
// field with ES_EX_CLEARONBACKPRESSHOLD, or keeps deleting in any other),
// EM_LIMITTEXT, EM_SETSEL, EM_SETINPUTMODE, EM_SETEXTENDEDSTYLE, the EN_
// notifications, and Action opening the expanded page of an edit whose
// up-down buddy has UDS_EXPANDABLE.
#include "ControlSupport.h"
#include "Controls.h"
#include "EditBuffer.h"

#include "FullScreenPages.h"

#include <algorithm>
#include <vector>

namespace Controls {

namespace {

    // Timer ids within one edit window. Calling SetTimer again with the same id replaces the
    // running timer, which restarts the multi-tap wait and changes the pace of Back.
    constexpr UINT_PTR multitap_timer = 1;
    constexpr UINT_PTR back_hold_timer = 2;
    constexpr UINT multitap_delay_ms = 1000;
    constexpr UINT back_hold_delay_ms = 800;
    constexpr UINT back_repeat_ms = 100;
    // EM_SETEXTENDEDSTYLE drops bits outside this set, so EM_GETEXTENDEDSTYLE reports only styles
    // the edit acts on.
    constexpr DWORD known_extended_styles = ES_EX_CLEARONBACKPRESSHOLD | ES_EX_FOCUSBORDERDISABLED;

    // What one edit window remembers between messages. The buffer owns text, caret, selection and
    // limit; the rest is input state and scroll position. Read-only, password and digits-only are
    // not copied here but read from the window style on each use.
    struct EditState {
        EditState()
            : buffer(LineMode::Single)
        {
        }
        EditBuffer buffer;
        HFONT font { nullptr };
        InputMode mode { InputMode::Spell };
        // The EIM_ value the program asked for, kept beside mode because several values share one
        // behaviour: EIM_TEXT works as Spell, yet EM_GETINPUTMODE must still answer EIM_TEXT.
        // Change the two together.
        LPARAM mode_value { EIM_SPELL };
        DWORD extended_style { 0 };
        char16_t swallow_char { 0 };
        // True from the press of Back until its release or the loss of focus. The hold timer
        // checks it before it deletes anything.
        bool back_held { false };
        bool modified { false };
        // Set while the buffer is newer than the window manager's copy of the text; the next paint
        // clears it.
        bool text_unsynced { false };
        // A window handle set by message_set_expander and not owned here. Its caption becomes the
        // title of the expanded page, and null means the field has none.
        HWND expander { nullptr };
        // Pixels hidden at the left, and below it the first drawn line. Painting adjusts both to
        // keep the caret in view, so code that moves the caret only has to ask for a redraw.
        int scroll_x { 0 };
        int first_line { 0 };
    };

    WindowStates<EditState> states;

    // A half-open range of the drawn text, without its line break.
    struct VisualLine {
        size_t start;
        size_t end;
    };

    // Lines as drawn: logical lines, wrapped at words to the width unless the
    // edit scrolls horizontally.
    std::vector<VisualLine> layout_lines(HDC hdc, std::u16string const& text, bool wrap, int width)
    {
        // Always ends with at least one line, even for empty text, so painting can index the
        // caret's line. "ab\r\ncd" gives {0, 2} and {4, 6}, and a text that ends in a line feed
        // gets an empty last line.
        std::vector<VisualLine> lines;
        size_t start = 0;
        while (true) {
            size_t end = text.find(u'\n', start);
            size_t logical_end = end == std::u16string::npos ? text.size() : end;
            size_t content_end
                = logical_end > start && text[logical_end - 1] == u'\r' ? logical_end - 1 : logical_end;
            size_t line_start = start;
            while (wrap && line_start < content_end
                && text_width(hdc, std::u16string_view(text).substr(line_start, content_end - line_start))
                    > width) {
                // Starts one character on, so a character wider than the whole edit still takes a
                // line and the loop moves forward.
                size_t fit = line_start + 1;
                while (fit < content_end
                    && text_width(hdc, std::u16string_view(text).substr(line_start, fit + 1 - line_start))
                        <= width)
                    ++fit;
                // Breaks after the last space that fits, which stays on the upper line. If "one
                // tw" of "one two" fits, fit is 6, the space is at 3 and the lines are {0, 4} and
                // {4, 7}. A space exactly at fit means a word ends there, so the cut stays at fit,
                // as it does for a word longer than the line.
                size_t space = text.rfind(u' ', fit);
                size_t cut
                    = (space != std::u16string::npos && space > line_start && space < fit) ? space + 1 : fit;
                lines.push_back({ line_start, cut });
                line_start = cut;
            }
            lines.push_back({ line_start, content_end });
            if (end == std::u16string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }

    size_t line_of_caret(std::vector<VisualLine> const& lines, size_t caret)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            bool last = i + 1 == lines.size();
            if (caret >= lines[i].start && (caret < (last ? SIZE_MAX : lines[i + 1].start)))
                return i;
        }
        return lines.empty() ? 0 : lines.size() - 1;
    }

    // Declared early because painting needs it before its definition.
    void sync_text(HWND hwnd, EditState& state);

    // The input-mode indicator a focused, writable single-line field shows;
    // empty where none shows.
    // FIXME: a multi-line field shows no indicator; it would cover its text.
    std::u16string indicator(HWND hwnd, EditState const& state)
    {
        LONG style = style_of(hwnd);
        if (!is_focused(hwnd) || state.buffer.line_mode() == LineMode::Multi || (style & ES_READONLY))
            return {};
        // ES_NUMBER overrides the mode, because such a field accepts digits whatever the mode
        // says. Every mode other than Numbers shows as letters.
        return state.mode == InputMode::Numbers || (style & ES_NUMBER) ? u"123" : u"abc";
    }

    void paint_edit(HWND hwnd, EditState& state)
    {
        if (state.text_unsynced) {
            state.text_unsynced = false;
            sync_text(hwnd, state);
        }
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        bool enabled = IsWindowEnabled(hwnd);
        bool focused = is_focused(hwnd);
        LONG style = style_of(hwnd);
        bool focus_border = focused && !(state.extended_style & ES_EX_FOCUSBORDERDISABLED);
        paint_field_box(hdc, client, enabled && !(style & ES_READONLY), focus_border);

        HGDIOBJ old_font = SelectObject(hdc, state.font ? state.font : default_font());
        int line_height = std::max(font_height(hdc), 1);
        RECT inner { client.left + 3, client.top + 2, client.right - 3, client.bottom - 2 };
        int inner_width = std::max<int>(inner.right - inner.left, 1);
        auto const& text = state.buffer.text();
        std::u16string shown = text;
        if (style & ES_PASSWORD)
            shown.assign(text.size(), u'*');
        COLORREF color = enabled ? Look::text : Look::grey_text;

        bool multi = state.buffer.line_mode() == LineMode::Multi;
        // ES_AUTOHSCROLL makes a multi-line edit scroll sideways instead of wrapping. Wrapped
        // lines never need scroll_x, which is forced to zero for them below.
        bool wrap = multi && !(style & ES_AUTOHSCROLL);
        auto lines = multi ? layout_lines(hdc, shown, wrap, inner_width)
                           : std::vector<VisualLine> { { 0, shown.size() } };
        size_t caret = state.buffer.caret();
        size_t caret_line = line_of_caret(lines, caret);
        int visible_lines = std::max(1, static_cast<int>((inner.bottom - inner.top) / line_height));
        if (static_cast<int>(caret_line) < state.first_line)
            state.first_line = static_cast<int>(caret_line);
        if (static_cast<int>(caret_line) >= state.first_line + visible_lines)
            state.first_line = static_cast<int>(caret_line) - visible_lines + 1;

        // A caret inside a line break is drawn at the end of its line, hence the smaller of the
        // caret and the line's end.
        int caret_x = text_width(hdc,
            std::u16string_view(shown).substr(
                lines[caret_line].start, std::min(caret, lines[caret_line].end) - lines[caret_line].start));
        if (!wrap) {
            // Going right, the caret lands on the last inner pixel: at 130 in a width of 100,
            // scroll_x becomes 31. Going left past the edge, it jumps so that a third of the width
            // shows before the caret: a caret at 200 with scroll_x 250 gives 200 - 33 = 167.
            if (caret_x - state.scroll_x > inner_width - 1)
                state.scroll_x = caret_x - inner_width + 1;
            if (caret_x < state.scroll_x)
                state.scroll_x = std::max(0, caret_x - inner_width / 3);
        } else {
            state.scroll_x = 0;
        }

        int top = multi ? inner.top : client.top + (client.bottom - client.top - line_height) / 2;
        for (int i = state.first_line;
             i < static_cast<int>(lines.size()) && i < state.first_line + visible_lines + (multi ? 0 : 1);
             ++i) {
            auto const& line = lines[static_cast<size_t>(i)];
            int y = top + (i - state.first_line) * line_height;
            // The row begins scroll_x pixels further left and extends far beyond the right edge,
            // to leave room for a long line that is scrolled.
            RECT row { inner.left - state.scroll_x, y, inner.right + 4000, y + line_height };
            draw_text(hdc, std::u16string_view(shown).substr(line.start, line.end - line.start), row,
                DT_SINGLELINE | DT_LEFT | DT_TOP, color);
        }
        // The caret is a bar drawn as part of the picture, so a move becomes visible only after
        // the window is invalidated.
        if (focused) {
            int x = inner.left + caret_x - state.scroll_x;
            int y = top + (static_cast<int>(caret_line) - state.first_line) * line_height;
            fill_rect(hdc, { x, y, x + 1, y + line_height }, Look::text);
        }
        // An expandable field shows a small arrow: Action opens it full screen.
        if (state.expander) {
            int x = client.right - 7;
            int y = (client.top + client.bottom) / 2;
            // Three columns of 7, 5 and 3 pixels form a triangle that points right.
            for (int d = 0; d < 3; ++d)
                fill_rect(hdc, { x + d, y - 3 + d, x + d + 1, y + 4 - d },
                    enabled ? Look::focus_border : Look::grey_text);
        }
        // The input mode shows at the right end of the focused field.
        auto indicator_text = indicator(hwnd, state);
        if (!indicator_text.empty()) {
            char16_t const* indicator = indicator_text.c_str();
            HGDIOBJ previous = SelectObject(hdc, default_font());
            int width = text_width(hdc, indicator) + 4;
            // As tall as the indicator's own face, centred in the field.
            TEXTMETRICW badge_metrics {};
            GetTextMetricsW(hdc, &badge_metrics);
            int badge_height = std::min<int>(badge_metrics.tmHeight, client.bottom - client.top);
            int badge_top = client.top + (client.bottom - client.top - badge_height) / 2;
            RECT badge { client.right - width - 2, badge_top, client.right - 2, badge_top + badge_height };
            // The badge is left out when it would come within four pixels of the caret, so it
            // can't hide the place where the user types.
            if (badge.left > caret_x + inner.left - state.scroll_x + 4) {
                fill_rect(hdc, badge, Look::focus_band);
                draw_text(hdc, indicator, badge, DT_SINGLELINE | DT_CENTER | DT_VCENTER, Look::focus_border);
            }
            SelectObject(hdc, previous);
        }
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    // Keeps the window manager's copy of the text in step, so GetWindowTextW
    // sees what the buffer holds whichever way it reads it.
    void sync_text(HWND hwnd, EditState& state)
    {
        // Calls DefWindowProcW directly. Sending WM_SETTEXT to the window would enter
        // edit_procedure again, reset the scroll position and notify the parent.
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.buffer.text().c_str()));
    }

    // Every edit by key, timer or expanded page ends here once the buffer holds the new text. The
    // parent's handlers run inside the two notifications, EN_UPDATE before EN_CHANGE.
    void changed(HWND hwnd, EditState& state)
    {
        state.modified = true;
        // Copying the whole text on every typed character would make typing
        // quadratic; the copy is brought up to date once, when the change is
        // painted (GetWindowTextW asks the buffer itself).
        state.text_unsynced = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        command_parent(hwnd, EN_UPDATE);
        command_parent(hwnd, EN_CHANGE);
    }

    // The common way in for typed text. A digits-only field keeps the digits and drops the rest,
    // so "a1b2" enters as "12". If nothing remains the parent hears nothing; EN_MAXTEXT is sent
    // only when the buffer refuses text that passed the filter.
    void type_text(HWND hwnd, EditState& state, std::u16string_view text)
    {
        if (style_of(hwnd) & ES_READONLY)
            return;
        std::u16string filtered;
        bool numbers_only = style_of(hwnd) & ES_NUMBER;
        for (char16_t c : text) {
            if (numbers_only && (c < u'0' || c > u'9'))
                continue;
            filtered.push_back(c);
        }
        if (filtered.empty())
            return;
        if (state.buffer.insert(filtered))
            changed(hwnd, state);
        else
            command_parent(hwnd, EN_MAXTEXT);
    }

    // The letter being tapped is settled first, so Back removes it like any other character. The
    // hold timer starts even if nothing was deleted; back_held stops it for a read-only field.
    void back_press(HWND hwnd, EditState& state)
    {
        KillTimer(hwnd, multitap_timer);
        state.buffer.end_multitap();
        if (!(style_of(hwnd) & ES_READONLY) && state.buffer.delete_before_caret())
            changed(hwnd, state);
        state.back_held = true;
        SetTimer(hwnd, back_hold_timer, back_hold_delay_ms, nullptr);
    }

    void back_release(HWND hwnd, EditState& state)
    {
        state.back_held = false;
        KillTimer(hwnd, back_hold_timer);
    }

    // Runs on each tick of the hold timer. The first comes 800 ms after the press and later ones
    // every 100 ms, so Back held for just over a second deletes at about 0, 800, 900 and 1000 ms.
    void back_held(HWND hwnd, EditState& state)
    {
        if (!state.back_held || (style_of(hwnd) & ES_READONLY)) {
            KillTimer(hwnd, back_hold_timer);
            return;
        }
        // A field that asks for it clears at once; every other one keeps
        // deleting while Back is held.
        if (state.extended_style & ES_EX_CLEARONBACKPRESSHOLD) {
            // Stopped before clearing, so one hold clears the field once and does not go on to
            // delete what follows.
            KillTimer(hwnd, back_hold_timer);
            if (state.buffer.clear())
                changed(hwnd, state);
            return;
        }
        if (state.buffer.delete_before_caret())
            changed(hwnd, state);
        // Same timer id, shorter delay: this turns the long first wait into the repeat rate.
        SetTimer(hwnd, back_hold_timer, back_repeat_ms, nullptr);
    }

    void open_expanded_page(HWND hwnd, EditState& state)
    {
        auto caption = window_text(state.expander);
        if (caption.empty())
            caption = u"Edit";
        // The page works on the text and limit passed to it and returns nothing on cancel. Only a
        // differing result replaces the buffer's text, so confirming the page unchanged sends no
        // EN_CHANGE. Focus returns to the field either way.
        auto result = run_text_page(GetParent(hwnd), caption, state.buffer.text(), state.buffer.limit());
        if (result && *result != state.buffer.text()) {
            state.buffer.set_text(*result);
            changed(hwnd, state);
        }
        SetFocus(hwnd);
    }

    // Returns true when the key was used, and false to leave it to DefWindowProcW.
    bool handle_key(HWND hwnd, EditState& state, WPARAM key)
    {
        LONG style = style_of(hwnd);
        bool multi = state.buffer.line_mode() == LineMode::Multi;
        state.swallow_char = 0;
        // Reports the key as used even when the caret could not move, so a key at the end of the
        // text isn't passed on. It redraws only after a real move.
        auto moved = [&](bool did) {
            if (did)
                InvalidateRect(hwnd, nullptr, TRUE);
            return true;
        };
        if (key >= '0' && key <= '9') {
            state.swallow_char = static_cast<char16_t>(key);
            // A read-only field still uses up the digit, and swallow_char is already set, so its
            // WM_CHAR goes nowhere either.
            if (style & ES_READONLY)
                return true;
            if (state.mode == InputMode::Numbers || (style & ES_NUMBER)) {
                char16_t digit = static_cast<char16_t>(key);
                type_text(hwnd, state, std::u16string_view(&digit, 1));
                return true;
            }
            // Each accepted tap restarts the one-second wait. When it runs out the letter is
            // settled, and the next press of the same key starts a new one.
            if (state.buffer.multitap(static_cast<char>(key))) {
                changed(hwnd, state);
                SetTimer(hwnd, multitap_timer, multitap_delay_ms, nullptr);
            }
            return true;
        }
        // Any other key settles the letter being tapped before it acts. Left and Right handle the
        // timer in their own cases.
        if (key != VK_LEFT && key != VK_RIGHT) {
            KillTimer(hwnd, multitap_timer);
            state.buffer.end_multitap();
        }
        switch (key) {
        case VK_LEFT:
            KillTimer(hwnd, multitap_timer);
            return moved(state.buffer.move_left());
        case VK_RIGHT:
            KillTimer(hwnd, multitap_timer);
            state.buffer.end_multitap();
            return moved(state.buffer.move_right());
        case VK_UP:
            // A single-line field has no use for Up and Down and passes them on.
            return multi ? moved(state.buffer.move_up()) : false;
        case VK_DOWN:
            return multi ? moved(state.buffer.move_down()) : false;
        case VK_HOME:
            return moved(state.buffer.move_home());
        case VK_END:
            return moved(state.buffer.move_end());
        case VK_DELETE:
            // Deletes forward by stepping over the next character and then deleting back. With
            // "abc" and the caret at 1, it moves to 2, removes b and leaves "ac" with the caret at
            // 1. At the end of the text move_right fails and nothing is lost.
            if (!(style & ES_READONLY) && state.buffer.move_right() && state.buffer.delete_before_caret())
                changed(hwnd, state);
            return true;
        case VK_RETURN:
            state.swallow_char = u'\r';
            // The expanded page takes precedence over a line break, even in a multi-line field
            // with ES_WANTRETURN. Without either, Return is used up with no effect.
            if (state.expander) {
                open_expanded_page(hwnd, state);
                return true;
            }
            if (multi && (style & ES_WANTRETURN))
                type_text(hwnd, state, u"\r\n");
            return true;
        case VK_TSTAR:
            // The star key cycles the input modes, as the indicator shows.
            state.swallow_char = u'*';
            // Anything other than Numbers goes to Numbers, and Numbers goes to Spell. A field set
            // to EIM_AMBIG therefore leaves that mode at the first star, and more presses don't
            // bring it back.
            state.mode = state.mode == InputMode::Numbers ? InputMode::Spell : InputMode::Numbers;
            state.mode_value = state.mode == InputMode::Numbers ? EIM_NUMBERS : EIM_SPELL;
            InvalidateRect(hwnd, nullptr, TRUE);
            return true;
        case VK_TPOUND:
            state.swallow_char = u'#';
            // Types a space in the letter modes. A field with ES_NUMBER gets neither character,
            // because type_text filters both out.
            type_text(hwnd, state, state.mode == InputMode::Numbers ? u"#" : u" ");
            return true;
        default:
            return false;
        }
    }

    // The dialog asks this before it handles a key itself. What is claimed here reaches
    // WM_KEYDOWN; the rest stays with the dialog for moving focus or pressing its default button.
    // The answers must match what handle_key uses.
    LRESULT dialog_code(HWND hwnd, EditState& state, LPARAM lParam)
    {
        LRESULT code = DLGC_WANTCHARS;
        auto* msg = reinterpret_cast<MSG*>(lParam);
        bool multi = state.buffer.line_mode() == LineMode::Multi;
        // Without a message the question is a general one, so the answer can't depend on a key or
        // the caret.
        if (!msg)
            return code | (multi ? DLGC_WANTARROWS : 0);
        if (msg->message != WM_KEYDOWN)
            return code;
        switch (msg->wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            return code | DLGC_WANTARROWS;
        case VK_UP:
            // A multi-line field keeps Up and Down while its caret can move.
            return code | (multi && state.buffer.line_of(state.buffer.caret()) > 0 ? DLGC_WANTARROWS : 0);
        case VK_DOWN:
            return code
                | (multi && state.buffer.line_of(state.buffer.caret()) + 1 < state.buffer.line_count()
                        ? DLGC_WANTARROWS
                        : 0);
        case VK_RETURN:
            // Return is claimed only if it would open the page or insert a line break; otherwise
            // the dialog can use it for its default button.
            return code
                | ((state.expander || (multi && (style_of(hwnd) & ES_WANTRETURN))) ? DLGC_WANTALLKEYS : 0);
        default:
            return code;
        }
    }

    LRESULT CALLBACK edit_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto opened = open_message(states, hwnd, message, wParam, lParam, paint_edit,
            [](EditState& created, CREATESTRUCTW const& create) {
                // The line mode is fixed here from the creation style; later style changes don't
                // alter it. The buffer is replaced before the initial text goes in, and a name
                // that is really a resource number is not read as a string.
                created.buffer
                    = EditBuffer((create.style & ES_MULTILINE) ? LineMode::Multi : LineMode::Single);
                if (create.lpszName && !IS_INTRESOURCE(create.lpszName))
                    created.buffer.set_text(create.lpszName);
            });
        if (opened.answer)
            return *opened.answer;
        auto* state = opened.state;
        switch (message) {
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // Null counts as empty text. The scroll position goes back to the start because it
            // belonged to the old text, and the window manager's copy is updated at once and not
            // at the next paint.
            state->buffer.set_text(text ? std::u16string_view(text) : std::u16string_view());
            state->scroll_x = 0;
            state->first_line = 0;
            sync_text(hwnd, *state);
            InvalidateRect(hwnd, nullptr, TRUE);
            // A multi-line edit sends no EN_UPDATE or EN_CHANGE for text set by WM_SETTEXT, in
            // keeping with the standard edit control.
            if (state->buffer.line_mode() == LineMode::Single) {
                command_parent(hwnd, EN_UPDATE);
                command_parent(hwnd, EN_CHANGE);
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto capacity = static_cast<size_t>(wParam);
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (capacity == 0 || !buffer)
                return 0;
            auto const& text = state->buffer.text();
            // The capacity includes the terminating zero: "hello" with a capacity of 4 yields
            // "hel", and the answer is 3. Reading the buffer gives the current text even while
            // text_unsynced is set.
            size_t count = std::min(text.size(), capacity - 1);
            std::copy_n(text.data(), count, buffer);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(state->buffer.text().size());
        case WM_KEYDOWN:
            // A disabled field uses up its keys without acting on them.
            if (!IsWindowEnabled(hwnd))
                return 0;
            if (handle_key(hwnd, *state, wParam))
                return 0;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_CHAR: {
            auto c = static_cast<char16_t>(wParam);
            if (take_swallowed_char(state->swallow_char, c))
                return 0;
            if (c == 0x08) {
                if (!(style_of(hwnd) & ES_READONLY) && state->buffer.delete_before_caret())
                    changed(hwnd, *state);
                return 0;
            }
            // Other control characters are dropped, Tab excepted. A line break enters through
            // VK_RETURN instead.
            if (c < 0x20 && c != u'\t')
                return 0;
            // A character from elsewhere settles the letter being tapped, so the new text goes in
            // after it and doesn't take its place.
            KillTimer(hwnd, multitap_timer);
            state->buffer.end_multitap();
            type_text(hwnd, *state, std::u16string_view(&c, 1));
            return 0;
        }
        case WM_HOTKEY:
            // Back passed on by SHSendBackToFocusWindow.
            if (HIWORD(lParam) == VK_TBACK) {
                // The low word holds the modifiers and the high word the key. MOD_KEYUP marks the
                // release, which has to stop the repeat that the press began.
                if (LOWORD(lParam) & MOD_KEYUP)
                    back_release(hwnd, *state);
                else
                    back_press(hwnd, *state);
            }
            return 0;
        case WM_TIMER:
            if (wParam == multitap_timer) {
                // Windows timers repeat until killed, and this one is meant to fire once.
                KillTimer(hwnd, multitap_timer);
                state->buffer.end_multitap();
            } else if (wParam == back_hold_timer) {
                back_held(hwnd, *state);
            }
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            command_parent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            KillTimer(hwnd, multitap_timer);
            // The release of Back may go to another window once focus is gone, so the hold ends
            // here; otherwise the field would go on deleting.
            back_release(hwnd, *state);
            state->buffer.end_multitap();
            InvalidateRect(hwnd, nullptr, TRUE);
            command_parent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return dialog_code(hwnd, *state, lParam);
        case EM_LIMITTEXT:
            state->buffer.set_limit(static_cast<size_t>(wParam));
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(state->buffer.limit());
        case EM_SETSEL: {
            auto start = static_cast<LONG>(wParam);
            auto end = static_cast<LONG>(lParam);
            size_t size = state->buffer.text().size();
            size_t from = start < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(start);
            // An end of -1 stands for the end of the text, so the usual 0, -1 on "hello" selects
            // from 0 to 5.
            size_t to = end < 0 ? size : static_cast<size_t>(end);
            state->buffer.select(from, to);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_GETSEL: {
            auto start = static_cast<DWORD>(state->buffer.selection_start());
            auto end = static_cast<DWORD>(state->buffer.selection_end());
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = end;
            // The packed answer has 16 bits for each position, so 70000 comes back as 4464. The
            // two optional pointers receive the full values.
            return MAKELRESULT(start, end);
        }
        case EM_REPLACESEL: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // Goes straight to the buffer, so the read-only and digits-only checks in type_text
            // don't apply to text the program inserts.
            if (text && state->buffer.insert(text))
                changed(hwnd, *state);
            return 0;
        }
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(state->buffer.line_count());
        case EM_GETMODIFY:
            return state->modified;
        case EM_SETMODIFY:
            state->modified = wParam != 0;
            return 0;
        case EM_SETREADONLY: {
            LONG style = style_of(hwnd);
            // The style bit is the only record of read-only, so changing it takes effect at the
            // next key or paint.
            SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_SETINPUTMODE:
            // Only the low word selects the mode. An unknown value answers FALSE before either
            // mode or mode_value has changed.
            switch (lParam & 0xFFFF) {
            case EIM_NUMBERS:
                state->mode = InputMode::Numbers;
                break;
            case EIM_AMBIG:
                state->mode = InputMode::Ambig;
                break;
            case EIM_SPELL:
            case EIM_TEXT:
                state->mode = InputMode::Spell;
                break;
            default:
                return FALSE;
            }
            state->mode_value = lParam & 0xFFFF;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case EM_GETINPUTMODE:
            return state->mode_value;
        case EM_SETEXTENDEDSTYLE: {
            DWORD previous = state->extended_style;
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
            DWORD bits = static_cast<DWORD>(lParam);
            // Bits outside the mask keep their old value, and a mask of zero means all bits. With
            // ES_EX_FOCUSBORDERDISABLED set, passing ES_EX_CLEARONBACKPRESSHOLD as both mask and
            // bits leaves both on; passing zero for both turns everything off.
            state->extended_style = ((previous & ~mask) | (bits & mask)) & known_extended_styles;
            InvalidateRect(hwnd, nullptr, TRUE);
            return previous;
        }
        case EM_GETEXTENDEDSTYLE:
            return state->extended_style;
        case message_set_expander:
            state->expander = reinterpret_cast<HWND>(wParam);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC edit_window_procedure()
{
    return edit_procedure;
}

// Follows the same rule as the painted badge, but doesn't know whether painting left it out for
// lack of room. A handle that is not an edit gives an empty string.
std::u16string edit_input_mode_indicator(HWND hwnd)
{
    auto* state = states.get(hwnd);
    return state ? indicator(hwnd, *state) : std::u16string();
}

}
