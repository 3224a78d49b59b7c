// The text and caret of an edit control: typing, deleting before the caret,
// caret moves by character and by line, the selection that EM_SETSEL makes,
// the text limit and the phone's multi-tap letters. No window here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace Controls {

enum class LineMode {
    Single,
    Multi,
};

enum class InputMode {
    Spell, // multi-tap letters on the keypad
    Ambig, // predictive; taken as multi-tap here
    Numbers, // keypad digits are digits
};

class EditBuffer {
public:
    // Before EM_LIMITTEXT a user may type 32,767 characters, as the API
    // documents; EM_LIMITTEXT with 0 lifts the limit to its largest value.
    static constexpr size_t default_limit = 32767;
    static constexpr size_t largest_limit = 0x7FFFFFFE;

    explicit EditBuffer(LineMode mode)
        : m_mode(mode)
    {
    }

    std::u16string const& text() const { return m_text; }
    size_t caret() const { return m_caret; }
    size_t selection_start() const { return std::min(m_anchor, m_caret); }
    size_t selection_end() const { return std::max(m_anchor, m_caret); }
    bool has_selection() const { return m_anchor != m_caret; }
    LineMode line_mode() const { return m_mode; }

    // WM_SETTEXT: replaces the whole text (the limit does not apply, as with
    // the API) and puts the caret at the end. A single-line buffer keeps
    // everything up to the first line break.
    void set_text(std::u16string_view);
    // Typed text replaces the selection; false when nothing fitted under the
    // limit. A single-line buffer drops line breaks.
    bool insert(std::u16string_view);
    // Back: deletes the selection, else the character before the caret.
    bool delete_before_caret();
    bool clear();

    void set_limit(size_t limit) { m_limit = limit == 0 ? largest_limit : limit; }
    size_t limit() const { return m_limit; }

    void select(size_t start, size_t end);
    bool move_left();
    bool move_right();
    bool move_home();
    bool move_end();
    // Multi-line caret moves keep the column where the next line is long
    // enough; false at the first or last line.
    bool move_up();
    bool move_down();
    size_t line_count() const;
    size_t line_of(size_t position) const;

    // Multi-tap: a keypad digit pressed again within the cycle replaces the
    // letter it typed with the next one; end_multitap() fixes the letter.
    bool multitap(char digit);
    void end_multitap() { m_tap_key = 0; }
    bool in_multitap() const { return m_tap_key != 0; }

    // The letters a keypad key types in the text modes, in cycle order.
    static std::u16string_view letters_of(char digit);

private:
    size_t line_start(size_t position) const;
    size_t line_end(size_t position) const;

    LineMode m_mode;
    std::u16string m_text;
    size_t m_caret { 0 };
    size_t m_anchor { 0 };
    size_t m_limit { default_limit };
    char m_tap_key { 0 };
    size_t m_tap_index { 0 };
};

}
