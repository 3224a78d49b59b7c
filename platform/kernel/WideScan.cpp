// The UTF-16 scanf engine.
#include "WideScan.h"

#include <stdio.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Kernel {

namespace {

    // Reads values out of UTF-16 text as a scanf format directs. The main loop walks the format,
    // matching white space and literals directly; for a conversion it parses the options, sets the
    // width limit on the shared Input cursor, scans, lifts the limit again and stores through the
    // next pointer argument. Integers are accumulated here, while floating-point text is collected
    // as narrow characters for the strtod family. Scanning stops at the first failure, and the
    // finish lambda turns the state so far into the result.
    enum class Size { Char, Short, Default, Long, LongLong, LongDouble };

    // Tab to carriage return also covers line feed, vertical tab and form feed. Other Unicode
    // spaces, such as U+00A0, are not white space here.
    bool is_space(char16_t c)
    {
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    }

    // Letters count up to 35 for 'z', whatever the base; callers compare the result with their
    // base. The 99 fails each such test, so the 0 that peek gives at the end stops digit loops
    // too.
    int digit_value(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'z')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'Z')
            return c - u'A' + 10;
        return 99;
    }

    // The letter must be a lower-case ASCII one: subtracting 32 gives its upper-case form.
    bool equals_ignoring_case(char16_t c, char letter)
    {
        return c == char16_t(letter) || c == char16_t(letter - 32);
    }

    // The input: text with a per-conversion width limit.
    class Input {
    public:
        explicit Input(char16_t const* text)
            : m_text(text)
        {
        }
        // The limit is an absolute position, not a countdown, so it stays right across rewind_to.
        // It must be lifted after the conversion, or later peeks would see the end of the text
        // there.
        void limit(size_t width) { m_limit = m_position + width; }
        void unlimit() { m_limit = SIZE_MAX; }
        // Returns 0 both at the terminator and at the width limit, so the scanners need a single
        // stop test. The units before the one asked for are checked too, since looking ahead could
        // otherwise jump over the terminator.
        char16_t peek(size_t ahead = 0) const
        {
            // Never read past the terminator or the width.
            for (size_t i = 0; i <= ahead; ++i) {
                if (m_position + i >= m_limit || !m_text[m_position + i])
                    return 0;
            }
            return m_text[m_position + ahead];
        }
        // Does no check of its own: callers advance after seeing a unit at the current position.
        void advance() { ++m_position; }
        void rewind_to(size_t position) { m_position = position; }
        // Looks at the text alone and ignores the width limit, unlike peek.
        bool at_end() const { return !m_text[m_position]; }
        size_t position() const { return m_position; }
        void skip_space()
        {
            while (m_text[m_position] && is_space(m_text[m_position]))
                ++m_position;
        }

    private:
        char16_t const* m_text;
        size_t m_position { 0 };
        size_t m_limit { SIZE_MAX };
    };

    // Reads the longest prefix that may start an integer in the base (0: as
    // strtol decides from the prefix). False on a matching failure.
    bool scan_integer(Input& in, int base, bool& negative, uint64_t& magnitude)
    {
        negative = false;
        magnitude = 0;
        if (in.peek() == u'+' || in.peek() == u'-') {
            negative = in.peek() == u'-';
            in.advance();
        }
        bool any = false;
        // "0x" is taken as a prefix only when a hex digit follows within the width. "0xg"
        // therefore reads 0 and leaves "xg", and "%2x" on "0x1F" reads 0 and leaves "x1F".
        if ((base == 0 || base == 16) && in.peek() == u'0' && equals_ignoring_case(in.peek(1), 'x')
            && digit_value(in.peek(2)) < 16) {
            in.advance();
            in.advance();
            base = 16;
        } else if (base == 0) {
            // The 0 is not consumed, so a lone "0" still counts as a digit. "010" reads as 8.
            base = in.peek() == u'0' ? 8 : 10;
        }
        bool overflow = false;
        while (digit_value(in.peek()) < base) {
            uint64_t next = magnitude * uint64_t(base) + uint64_t(digit_value(in.peek()));
            // If the multiplication wrapped, dividing back does not give the old magnitude. The
            // flag then stays set: the remaining digits are consumed but the value holds at
            // UINT64_MAX.
            if (next / uint64_t(base) != magnitude && !overflow)
                overflow = true;
            magnitude = overflow ? UINT64_MAX : next;
            any = true;
            in.advance();
        }
        return any;
    }

    // Reads the longest prefix of a floating-point number into digits (narrow,
    // for strtod). False on a matching failure, as for "1e" or ".".
    bool scan_float(Input& in, std::string& number)
    {
        auto take = [&] {
            number += char(in.peek());
            in.advance();
        };
        if (in.peek() == u'+' || in.peek() == u'-')
            take();
        // inf, infinity, nan
        if (equals_ignoring_case(in.peek(), 'i') || equals_ignoring_case(in.peek(), 'n')) {
            char const* word = equals_ignoring_case(in.peek(), 'i') ? "infinity" : "nan";
            size_t matched = 0;
            while (word[matched] && equals_ignoring_case(in.peek(), word[matched])) {
                take();
                ++matched;
            }
            // Accepts "inf" or "nan" (3 letters) and "infinity" (8). A partial word such as
            // "infin" fails, while "info" matches "inf" and leaves the 'o'.
            return matched == 3 || matched == 8;
        }
        bool hex = false;
        if (in.peek() == u'0' && equals_ignoring_case(in.peek(1), 'x')) {
            hex = true;
            take();
            take();
        }
        int base = hex ? 16 : 10;
        bool digits = false;
        while (digit_value(in.peek()) < base) {
            take();
            digits = true;
        }
        if (in.peek() == u'.') {
            take();
            while (digit_value(in.peek()) < base) {
                take();
                digits = true;
            }
        }
        if (!digits)
            return hex; // "0x" alone is C's matching failure too, but strtod reads the 0
        // A hex number marks its exponent with 'p', because 'e' is one of its digits. The
        // exponent's own digits are decimal in both forms.
        if (equals_ignoring_case(in.peek(), hex ? 'p' : 'e')) {
            // An exponent mark without digits is not part of the number: the
            // C library reads "1e" and "100ergs" as 1 and 100.
            size_t mark = in.position();
            size_t kept = number.size();
            take();
            if (in.peek() == u'+' || in.peek() == u'-')
                take();
            bool exponent = false;
            while (digit_value(in.peek()) < 10) {
                take();
                exponent = true;
            }
            if (!exponent) {
                // Both the cursor and the collected text go back to before the mark. For "100ergs"
                // number returns to "100" and the next format item sees "ergs".
                in.rewind_to(mark);
                number.resize(kept);
            }
        }
        return true;
    }

    // Serves the unsigned conversions too, since the bits are the same: 4294967295 for %u is
    // stored as an int32_t of -1, which an unsigned target reads as 4294967295. The default case
    // includes 'l', 32 bits wide here.
    void store_signed(va_list& args, Size size, int64_t value)
    {
        switch (size) {
        case Size::Char:
            *va_arg(args, signed char*) = static_cast<signed char>(value);
            break;
        case Size::Short:
            *va_arg(args, short*) = static_cast<short>(value);
            break;
        case Size::LongLong:
            *va_arg(args, long long*) = value;
            break;
        default:
            *va_arg(args, int32_t*) = static_cast<int32_t>(value);
            break;
        }
    }

    // Parses a scanset after '[' (p points past it); returns the position after ']'.
    char16_t const* parse_scanset(char16_t const* p, std::u16string& set, bool& inverted)
    {
        inverted = false;
        if (*p == u'^') {
            inverted = true;
            ++p;
        }
        // A ']' in first place, also after '^', is a member and does not close the set: "[^]]"
        // matches everything but ']'.
        if (*p == u']') {
            set += u']';
            ++p;
        }
        while (*p && *p != u']') {
            // A '-' makes a range only between two members: "a-c" adds a, b and c, while in "[a-]"
            // it is a plain member. A reversed range such as "z-a" adds nothing.
            if (p[1] == u'-' && p[2] && p[2] != u']') {
                for (char16_t c = p[0]; c <= p[2]; ++c) {
                    set += c;
                    // Without this stop, c would wrap from 0xFFFF to 0 and the loop would not end.
                    if (c == 0xFFFF)
                        break;
                }
                p += 3;
            } else {
                set += *p++;
            }
        }
        // An unclosed set leaves p on the terminator, so the format loop ends after this
        // conversion.
        return *p == u']' ? p + 1 : p;
    }

}

int scan_wide(char16_t const* text, char16_t const* format, va_list incoming)
{
    if (!text || !format)
        return EOF;
    va_list args;
    // The local copy can bind to the va_list& of store_signed, which a decayed parameter may not.
    // From here on each return goes through finish, which ends the copy.
    va_copy(args, incoming);
    Input in(text);
    int assigned = 0;
    bool converted_any = false;
    char16_t const* p = format;

    // converted_any also counts suppressed conversions: "%*d %d" on "5" returns 0, not EOF, though
    // nothing was assigned.
    auto finish = [&](bool input_failure) {
        va_end(args);
        // EOF only when the text ran out before the first conversion.
        return input_failure && !converted_any ? EOF : assigned;
    };

    while (*p) {
        if (is_space(*p)) {
            while (is_space(*p))
                ++p;
            in.skip_space();
            continue;
        }
        if (*p != u'%' || p[1] == u'%') {
            if (*p == u'%') {
                ++p;
                // "%%" skips white space in the text before matching, unlike other literal
                // characters.
                in.skip_space();
            }
            if (in.at_end())
                return finish(true);
            if (in.peek() != *p)
                return finish(false);
            in.advance();
            ++p;
            continue;
        }
        ++p;
        bool suppress = false;
        if (*p == u'*') {
            suppress = true;
            ++p;
        }
        // 0 stands for no width given; the text is then unlimited, except that %c takes one unit.
        size_t width = 0;
        while (*p >= u'0' && *p <= u'9')
            width = width * 10 + size_t(*p++ - u'0');
        Size size = Size::Default;
        bool narrow = false;
        if (p[0] == u'h' && p[1] == u'h') {
            size = Size::Char;
            p += 2;
        } else if (p[0] == u'h') {
            size = Size::Short;
            // 'h' means short for integers and narrow for text. Both are recorded, as the
            // conversion letter is not known yet.
            narrow = true;
            ++p;
        } else if (p[0] == u'l' && p[1] == u'l') {
            size = Size::LongLong;
            p += 2;
        } else if (p[0] == u'l' || p[0] == u'w') {
            size = Size::Long;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            size = Size::LongLong;
            p += 3;
        } else if (p[0] == u'L') {
            size = Size::LongDouble;
            ++p;
        } else if (p[0] == u'j' || p[0] == u'z' || p[0] == u't') {
            size = Size::LongLong;
            ++p;
        }
        char16_t conversion = *p;
        if (!conversion)
            return finish(false);
        ++p;
        if (conversion == u'S' || conversion == u'C') {
            // %S and %C are narrow unless 'l' or 'w' is given. They are then renamed, so one case
            // below handles both forms.
            narrow = size != Size::Long;
            conversion = conversion == u'S' ? u's' : u'c';
        } else if (size == Size::Long) {
            narrow = false;
        }

        // Comes before the end-of-text check, so "%d%n" on "42" still stores 2. It consumes no
        // text and does not add to the result.
        if (conversion == u'n') {
            if (!suppress)
                *va_arg(args, int*) = int(in.position());
            continue;
        }
        if (conversion != u'c' && conversion != u'[')
            in.skip_space();
        if (in.at_end())
            return finish(true);
        // Set after the white space is skipped, which therefore does not use up the width: "%2d%d"
        // on "  123" reads 12 and 3.
        if (width)
            in.limit(width);

        switch (conversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            int base = conversion == u'd' || conversion == u'u' ? 10
                : conversion == u'i'                            ? 0
                : conversion == u'o'                            ? 8
                                                                : 16;
            bool negative;
            uint64_t magnitude;
            if (!scan_integer(in, base, negative, magnitude)) {
                in.unlimit();
                return finish(false);
            }
            in.unlimit();
            converted_any = true;
            if (!suppress) {
                // Out-of-range values saturate as strtol does for signed
                // conversions and wrap as strtoul does for unsigned ones.
                int64_t value;
                // The magnitude is compared before converting, as int64_t cannot hold values above
                // its range. The negative side reaches one further, to 2^63, which converts to
                // INT64_MIN.
                if (conversion == u'd' || conversion == u'i') {
                    if (!negative && magnitude > uint64_t(INT64_MAX))
                        value = INT64_MAX;
                    else if (negative && magnitude > uint64_t(INT64_MAX) + 1)
                        value = INT64_MIN;
                    else
                        value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
                } else {
                    // "-1" for %u becomes 2^64 - 1, and its low 32 bits store 4294967295.
                    value = int64_t(negative ? 0 - magnitude : magnitude);
                }
                store_signed(args, size, value);
                ++assigned;
            }
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            std::string number;
            if (!scan_float(in, number)) {
                in.unlimit();
                return finish(false);
            }
            in.unlimit();
            converted_any = true;
            if (!suppress) {
                // The target is a float without a prefix, unlike in printf, where a float arrives
                // as a double; 'l' selects double and 'L' long double.
                if (size == Size::LongDouble)
                    *va_arg(args, long double*) = std::strtold(number.c_str(), nullptr);
                else if (size == Size::Long || size == Size::LongLong)
                    *va_arg(args, double*) = std::strtod(number.c_str(), nullptr);
                else
                    *va_arg(args, float*) = std::strtof(number.c_str(), nullptr);
                ++assigned;
            }
            break;
        }
        case u's':
        case u'c':
        case u'[': {
            std::u16string set;
            bool inverted = false;
            if (conversion == u'[')
                p = parse_scanset(p, set, inverted);
            if (conversion == u'c' && !width)
                in.limit(1);
            // Both pointers stay null for a suppressed conversion: the loop still consumes the
            // text but stores nothing and takes no argument.
            char16_t* wide_out = nullptr;
            char* narrow_out = nullptr;
            if (!suppress) {
                if (narrow)
                    narrow_out = va_arg(args, char*);
                else
                    wide_out = va_arg(args, char16_t*);
            }
            size_t count = 0;
            for (char16_t c; (c = in.peek());) {
                if (conversion == u's' && is_space(c))
                    break;
                // Stops at a unit outside a plain set or inside an inverted one: "%[0-9]" on
                // "12ab" takes "12", and "%[^,]" on "ab,c" takes "ab".
                if (conversion == u'[' && (set.find(c) != std::u16string::npos) == inverted)
                    break;
                if (wide_out)
                    wide_out[count] = c;
                // A unit below 0x100 is stored as the byte of the same value, so U+00E9 gives
                // 0xE9; higher ones, such as U+20AC, become '?'.
                if (narrow_out)
                    narrow_out[count] = c < 0x100 ? char(c) : '?';
                ++count;
                in.advance();
            }
            in.unlimit();
            if (count == 0)
                return finish(false);
            // %c needs its full width. peek stops short of it only at the end of the text, so
            // "%5c" on "abc" is an input failure, though three units are already stored.
            if (conversion == u'c' && width && count < width)
                return finish(true);
            converted_any = true;
            // %c stores bare characters; %s and %[ add a terminator, so their targets need one
            // unit more than the width.
            if (conversion != u'c') {
                if (wide_out)
                    wide_out[count] = 0;
                if (narrow_out)
                    narrow_out[count] = 0;
            }
            if (!suppress)
                ++assigned;
            break;
        }
        default:
            in.unlimit();
            return finish(false);
        }
    }
    return finish(false);
}

}

// Takes char16_t whatever the host's wchar_t is. "10 20" with "%d %d" returns 2. scan_wide ends
// its own copy of the list, and this function ends the one it started.
int swscanf(char16_t const* text, char16_t const* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = Kernel::scan_wide(text, format, args);
    va_end(args);
    return result;
}
