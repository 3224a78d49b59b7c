// The edit control's text model: see EditBuffer.h.
#include "EditBuffer.h"

#include <algorithm>

namespace Controls {

// Holds the text as UTF-16 units with a caret and an anchor; the selection is what lies between
// them, and equal positions mean none. Edits and moves normally set both to the same place, while
// select() may set them apart. Multi-tap rests on the remembered key and its place in the cycle:
// moves and deletions forget the key, so the next press starts a new letter. Lines are found by
// searching for LF, with a CR before it counted as part of the break.
static bool is_high_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

static bool is_low_surrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void EditBuffer::set_text(std::u16string_view text)
{
    // A single line is cut at the first break here, while insert() drops breaks and keeps what
    // follows them: "a\nb" is set as "a" but typed as "ab".
    if (m_mode == LineMode::Single) {
        auto end = text.find_first_of(u"\r\n");
        if (end != std::u16string_view::npos)
            text = text.substr(0, end);
    }
    m_text.assign(text);
    m_caret = m_anchor = m_text.size();
    m_tap_key = 0;
}

bool EditBuffer::insert(std::u16string_view typed)
{
    std::u16string accepted;
    for (char16_t c : typed) {
        if (m_mode == LineMode::Single && (c == u'\r' || c == u'\n'))
            continue;
        accepted.push_back(c);
    }
    size_t start = selection_start();
    size_t removed = selection_end() - start;
    // Units under selection are about to go, so they count as free. With a limit of 5 and 2 of 4
    // units selected, room is 5 - 2 = 3. Text set beyond the limit gives 0, as the test comes
    // before the unsigned subtraction.
    size_t room = m_limit > m_text.size() - removed ? m_limit - (m_text.size() - removed) : 0;
    if (accepted.size() > room)
        accepted.resize(room);
    // The limit never keeps half of a surrogate pair: a first half that
    // would fill it is refused, and so is a second half that arrives alone
    // after its first was (characters typed one unit at a time).
    if (!accepted.empty() && accepted.size() == room && is_high_surrogate(accepted.back()))
        accepted.pop_back();
    if (!accepted.empty() && is_low_surrogate(accepted.front())
        && (start == 0 || !is_high_surrogate(m_text[start - 1])))
        accepted.erase(0, 1);
    if (accepted.empty() && removed == 0)
        return false;
    // A selection is removed even when nothing typed was accepted; the result is then false
    // although the text has changed.
    m_text.replace(start, removed, accepted);
    m_caret = m_anchor = start + accepted.size();
    return !accepted.empty();
}

bool EditBuffer::delete_before_caret()
{
    m_tap_key = 0;
    if (has_selection()) {
        size_t start = selection_start();
        m_text.erase(start, selection_end() - start);
        m_caret = m_anchor = start;
        return true;
    }
    if (m_caret == 0)
        return false;
    size_t count = 1;
    // A line break typed as CR LF goes as one.
    if (m_caret >= 2 && m_text[m_caret - 1] == u'\n' && m_text[m_caret - 2] == u'\r')
        count = 2;
    m_text.erase(m_caret - count, count);
    m_caret -= count;
    m_anchor = m_caret;
    return true;
}

bool EditBuffer::clear()
{
    m_tap_key = 0;
    if (m_text.empty())
        return false;
    m_text.clear();
    m_caret = m_anchor = 0;
    return true;
}

// The start becomes the anchor and the end becomes the caret, so a start beyond the end gives a
// selection with the caret at its front. An end of -1 becomes the largest size_t and is cut to the
// text's length.
void EditBuffer::select(size_t start, size_t end)
{
    // EM_SETSEL: -1 as start removes the selection; an end beyond the text
    // means its end.
    if (start == static_cast<size_t>(-1)) {
        m_anchor = m_caret;
        return;
    }
    m_anchor = std::min(start, m_text.size());
    m_caret = std::min(end, m_text.size());
    m_tap_key = 0;
}

bool EditBuffer::move_left()
{
    m_tap_key = 0;
    if (has_selection()) {
        m_caret = m_anchor = selection_start();
        return true;
    }
    if (m_caret == 0)
        return false;
    --m_caret;
    // CR LF counts as one step, so the caret does not stop between the two.
    if (m_caret > 0 && m_text[m_caret] == u'\n' && m_text[m_caret - 1] == u'\r')
        --m_caret;
    m_anchor = m_caret;
    return true;
}

bool EditBuffer::move_right()
{
    m_tap_key = 0;
    if (has_selection()) {
        m_caret = m_anchor = selection_end();
        return true;
    }
    if (m_caret >= m_text.size())
        return false;
    ++m_caret;
    if (m_caret < m_text.size() && m_text[m_caret - 1] == u'\r' && m_text[m_caret] == u'\n')
        ++m_caret;
    m_anchor = m_caret;
    return true;
}

bool EditBuffer::move_home()
{
    m_tap_key = 0;
    size_t to = line_start(m_caret);
    bool moved = to != m_caret || has_selection();
    m_caret = m_anchor = to;
    return moved;
}

bool EditBuffer::move_end()
{
    m_tap_key = 0;
    size_t to = line_end(m_caret);
    bool moved = to != m_caret || has_selection();
    m_caret = m_anchor = to;
    return moved;
}

size_t EditBuffer::line_start(size_t position) const
{
    if (position == 0)
        return 0;
    // The search starts one unit before the position, so a caret standing on a line's own LF still
    // belongs to that line.
    auto found = m_text.rfind(u'\n', position - 1);
    return found == std::u16string::npos ? 0 : found + 1;
}

size_t EditBuffer::line_end(size_t position) const
{
    auto found = m_text.find(u'\n', position);
    if (found == std::u16string::npos)
        return m_text.size();
    // The line ends before the CR, which keeps End and the vertical moves out of the middle of a
    // break.
    if (found > 0 && m_text[found - 1] == u'\r')
        return found - 1;
    return found;
}

bool EditBuffer::move_up()
{
    m_tap_key = 0;
    size_t start = line_start(m_caret);
    if (start == 0)
        return false;
    size_t column = m_caret - start;
    // start - 1 is the LF that ends the line above. In "abcd\r\nef" with the caret at 8, the
    // column is 2, the line above runs from 0 to 4, and the caret goes to 2.
    size_t previous_start = line_start(start - 1);
    size_t previous_end = line_end(previous_start);
    m_caret = m_anchor = std::min(previous_start + column, previous_end);
    return true;
}

bool EditBuffer::move_down()
{
    m_tap_key = 0;
    size_t start = line_start(m_caret);
    auto next_break = m_text.find(u'\n', m_caret);
    if (next_break == std::u16string::npos)
        return false;
    size_t column = m_caret - start;
    size_t next_start = next_break + 1;
    // A shorter next line stops the caret at its end: in "abcd\nef" from position 4, 5 + 4 = 9 is
    // cut to 7.
    m_caret = m_anchor = std::min(next_start + column, line_end(next_start));
    return true;
}

size_t EditBuffer::line_count() const
{
    return static_cast<size_t>(std::count(m_text.begin(), m_text.end(), u'\n')) + 1;
}

size_t EditBuffer::line_of(size_t position) const
{
    position = std::min(position, m_text.size());
    return static_cast<size_t>(
        std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(position), u'\n'));
}

std::u16string_view EditBuffer::letters_of(char digit)
{
    switch (digit) {
    case '1':
        return u".,?!-'@:1";
    case '2':
        return u"abc2";
    case '3':
        return u"def3";
    case '4':
        return u"ghi4";
    case '5':
        return u"jkl5";
    case '6':
        return u"mno6";
    case '7':
        return u"pqrs7";
    case '8':
        return u"tuv8";
    case '9':
        return u"wxyz9";
    case '0':
        return u" 0";
    default:
        return {};
    }
}

bool EditBuffer::multitap(char digit)
{
    auto letters = letters_of(digit);
    if (letters.empty())
        return false;
    // A repeated press swaps the letter before the caret, so the length and the limit are
    // untouched. Key 2 gives a, b, c, 2 and then a again.
    if (m_tap_key == digit && m_caret > 0 && !has_selection()) {
        m_tap_index = (m_tap_index + 1) % letters.size();
        m_text[m_caret - 1] = letters[m_tap_index];
        return true;
    }
    // The key is noted after the insertion has succeeded. If nothing fits, a further press tries
    // to insert again instead of replacing an older character.
    m_tap_key = 0;
    if (!insert(letters.substr(0, 1)))
        return false;
    m_tap_key = digit;
    m_tap_index = 0;
    return true;
}

}
