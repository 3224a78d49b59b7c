// The UTF-16 printf engine. Integers and texts are formatted here; floating
// point goes through the C library's snprintf so numbers read exactly as
// the C library writes them.
#include "WideFormat.h"

#include "Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Kernel {

namespace {

    // Turns a UTF-16 printf format and its arguments into UTF-16 text. The main loop copies
    // literal runs, parses one directive at a time into a Directive, fetches the matching argument
    // from its own copy of the argument list and hands the value to a formatter. Integers,
    // characters and strings meet in emit_field, which settles the padding, while floating point
    // is padded by snprintf. Arguments are taken strictly in format order: a '*' width, a '*'
    // precision, then the value. The bounded variant formats the whole text first and cuts it
    // afterwards.
    enum class Size { Char, Short, Default, Long, LongLong, LongDouble, Wide, Narrow };

    // One parsed directive. A width of 0 means no minimum field; a precision of -1 means none was
    // given, which differs from 0: "%.0d" of zero prints nothing, "%d" prints 0.
    struct Directive {
        bool left { false };
        bool plus { false };
        bool space { false };
        bool zero { false };
        bool alternate { false };
        int width { 0 };
        int precision { -1 };
        Size size { Size::Default };
    };

    void pad(std::u16string& out, size_t count, char16_t c)
    {
        out.append(count, c);
    }

    // Places body (with its sign or prefix) in the field.
    void emit_field(std::u16string& out, Directive const& directive, std::u16string_view prefix,
        std::u16string_view body, bool zero_pad_allowed)
    {
        // The sizes are unsigned, so the width is compared before it is subtracted from; otherwise
        // a body longer than the field would wrap to a huge fill. "%5d" of -42 has length 3 and
        // fill 2.
        size_t length = prefix.size() + body.size();
        size_t fill
            = directive.width > 0 && size_t(directive.width) > length ? size_t(directive.width) - length : 0;
        // Left alignment is tested first, so '-' overrides '0', as in C.
        if (directive.left) {
            out += prefix;
            out += body;
            pad(out, fill, u' ');
        } else if (directive.zero && zero_pad_allowed) {
            // Zeros go between the sign and the digits: "%05d" of -42 gives "-0042", where the
            // space padding below gives "  -42".
            out += prefix;
            pad(out, fill, u'0');
            out += body;
        } else {
            pad(out, fill, u' ');
            out += prefix;
            out += body;
        }
    }

    // The sign arrives apart from the magnitude, so one digit loop serves signed and unsigned
    // values of every size.
    void format_integer(std::u16string& out, Directive const& directive, char16_t conversion,
        uint64_t magnitude, bool negative)
    {
        unsigned base = 10;
        char const* digits = "0123456789abcdef";
        if (conversion == u'x' || conversion == u'p')
            base = 16;
        else if (conversion == u'X') {
            base = 16;
            digits = "0123456789ABCDEF";
        } else if (conversion == u'o')
            base = 8;

        // Digits come out lowest first. The longest case, a 64-bit value in octal, takes 22 of the
        // 32 slots. Zero leaves n at 0 and gets its "0" from the minimum digit count below.
        char16_t buffer[32];
        size_t n = 0;
        while (magnitude) {
            buffer[n++] = char16_t(digits[magnitude % base]);
            magnitude /= base;
        }
        // A precision gives the minimum number of digits; ".0" with zero gives
        // no digits at all, as in C.
        size_t minimum_digits = directive.precision >= 0 ? size_t(directive.precision) : 1;
        std::u16string body;
        if (n < minimum_digits)
            body.append(minimum_digits - n, u'0');
        for (size_t i = n; i > 0; --i)
            body += buffer[i - 1];
        // '#' makes an octal number start with 0, but adds none where the precision already did:
        // "%#o" of 8 gives "010", and so does "%#.3o". An empty body, from "%#.0o" of zero,
        // becomes "0".
        if (conversion == u'o' && directive.alternate && (body.empty() || body[0] != u'0'))
            body.insert(body.begin(), u'0');

        std::u16string prefix;
        // Signs belong to the signed conversions alone; '+' and ' ' have no effect on u, x, X and
        // o. '+' wins over ' ' when both are given.
        if (conversion == u'd' || conversion == u'i') {
            if (negative)
                prefix = u"-";
            else if (directive.plus)
                prefix = u"+";
            else if (directive.space)
                prefix = u" ";
        }
        // n is 0 for the value zero, so "%#x" of 0 prints "0" without a prefix.
        if (directive.alternate && n > 0 && conversion == u'x')
            prefix = u"0x";
        if (directive.alternate && n > 0 && conversion == u'X')
            prefix = u"0X";
        // A given precision switches off the '0' flag, as in C: "%08.3d" of 5 is five spaces and
        // "005".
        emit_field(out, directive, prefix, body, directive.precision < 0);
    }

    // Rebuilds the directive as a narrow format for snprintf. Width and precision are passed as
    // '*' arguments, so the format has a small bounded length whatever their values: "%-8.2f"
    // becomes "%-*.*f" with 8 and 2.
    void format_float(std::u16string& out, Directive const& directive, char16_t conversion, long double value,
        bool is_long_double)
    {
        char format[32];
        size_t n = 0;
        format[n++] = '%';
        if (directive.left)
            format[n++] = '-';
        if (directive.plus)
            format[n++] = '+';
        if (directive.space)
            format[n++] = ' ';
        if (directive.zero)
            format[n++] = '0';
        if (directive.alternate)
            format[n++] = '#';
        format[n++] = '*';
        format[n++] = '.';
        format[n++] = '*';
        if (is_long_double)
            format[n++] = 'L';
        format[n++] = char(conversion);
        format[n] = 0;

        // A negative precision means none was given, and C's default for that is 6 digits.
        int precision = directive.precision >= 0 ? directive.precision : 6;
        char small[128];
        int length = is_long_double
            ? std::snprintf(small, sizeof small, format, directive.width, precision, value)
            : std::snprintf(small, sizeof small, format, directive.width, precision, double(value));
        // A negative length is snprintf's error result; nothing is appended then.
        if (length < 0)
            return;
        // snprintf returns the length the whole text needs, without the terminator, so a result of
        // 128 or more means small holds a cut text and the call is repeated with room for length +
        // 1.
        if (size_t(length) < sizeof small) {
            out.append(small, small + length);
            return;
        }
        // Large numbers ("%f" of 1e300) need more room.
        std::string big(size_t(length) + 1, '\0');
        if (is_long_double)
            std::snprintf(big.data(), big.size(), format, directive.width, precision, value);
        else
            std::snprintf(big.data(), big.size(), format, directive.width, precision, double(value));
        out.append(big.begin(), big.begin() + length);
    }

    void format_text(std::u16string& out, Directive const& directive, std::u16string_view text)
    {
        // The precision is a maximum here, not a minimum as for integers: "%5.2s" of "abcd" gives
        // three spaces and "ab".
        if (directive.precision >= 0 && text.size() > size_t(directive.precision))
            text = text.substr(0, size_t(directive.precision));
        emit_field(out, directive, {}, text, false);
    }

    // Arguments narrower than int are promoted when passed through "...", so they are read as int
    // and then cut back: 255 read for %hhd gives -1.
    int64_t signed_argument(va_list& args, Size size)
    {
        switch (size) {
        case Size::Char:
            return static_cast<signed char>(va_arg(args, int));
        case Size::Short:
            return static_cast<short>(va_arg(args, int));
        case Size::LongLong:
            return va_arg(args, long long);
        default:
            // long is 32 bits on the device: a LONG passed for %ld is an int.
            return va_arg(args, int);
        }
    }

    uint64_t unsigned_argument(va_list& args, Size size)
    {
        switch (size) {
        case Size::Char:
            return static_cast<unsigned char>(va_arg(args, unsigned));
        case Size::Short:
            return static_cast<unsigned short>(va_arg(args, unsigned));
        case Size::LongLong:
            return va_arg(args, unsigned long long);
        default:
            return va_arg(args, unsigned);
        }
    }

}

void format_wide_append(std::u16string& out, char16_t const* format, va_list incoming)
{
    if (!format)
        return;
    // A va_list parameter may decay to a pointer, which could not bind to the va_list& of the
    // argument helpers; the local copy can. It also keeps the caller's list from being advanced
    // here.
    va_list args;
    va_copy(args, incoming);
    char16_t const* p = format;
    while (*p) {
        if (*p != u'%') {
            char16_t const* run = p;
            while (*p && *p != u'%')
                ++p;
            out.append(run, p);
            continue;
        }
        // Remembers the '%', so that a directive that turns out unknown or unfinished can be
        // copied out whole.
        char16_t const* start = p++;
        Directive directive;
        // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so "%010d"
        // has the zero flag and width 10.
        for (;; ++p) {
            if (*p == u'-')
                directive.left = true;
            else if (*p == u'+')
                directive.plus = true;
            else if (*p == u' ')
                directive.space = true;
            else if (*p == u'0')
                directive.zero = true;
            else if (*p == u'#')
                directive.alternate = true;
            else
                break;
        }
        if (*p == u'*') {
            int width = va_arg(args, int);
            // A negative '*' width means left alignment, so -8 acts as "-8". INT32_MIN has no
            // positive counterpart in int, hence the special case.
            if (width < 0) {
                directive.left = true;
                width = width == INT32_MIN ? INT32_MAX : -width;
            }
            directive.width = width;
            ++p;
        } else {
            // Capping at 1 << 20 after each digit keeps the next multiplication by 10 well within
            // int, however many digits follow.
            while (*p >= u'0' && *p <= u'9')
                directive.width = std::min(directive.width * 10 + (*p++ - u'0'), 1 << 20);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                int precision = va_arg(args, int);
                directive.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                // A '.' without digits counts as precision 0, while a negative '*' precision above
                // counts as none given.
                directive.precision = 0;
                while (*p >= u'0' && *p <= u'9')
                    directive.precision = std::min(directive.precision * 10 + (*p++ - u'0'), 1 << 20);
            }
        }
        // Longer prefixes are tested before their own beginnings: "hh" before 'h', "I64" before a
        // lone 'I'. The && chains stop at the first mismatch, so nothing past the terminator is
        // read.
        if (p[0] == u'h' && p[1] == u'h') {
            directive.size = Size::Char;
            p += 2;
        } else if (p[0] == u'h') {
            directive.size = Size::Short;
            ++p;
        } else if (p[0] == u'l' && p[1] == u'l') {
            directive.size = Size::LongLong;
            p += 2;
        } else if (p[0] == u'l') {
            directive.size = Size::Long;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            directive.size = Size::LongLong;
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            directive.size = Size::Default;
            p += 3;
        } else if (p[0] == u'I' || p[0] == u'j' || p[0] == u'z' || p[0] == u't') {
            directive.size = Size::LongLong;
            ++p;
        } else if (p[0] == u'L') {
            directive.size = Size::LongDouble;
            ++p;
        } else if (p[0] == u'w') {
            directive.size = Size::Wide;
            ++p;
        }

        char16_t conversion = *p;
        if (!conversion) {
            // A lone '%' at the end is copied as it stands.
            out.append(start, p);
            break;
        }
        ++p;
        switch (conversion) {
        case u'%':
            out += u'%';
            break;
        case u'd':
        case u'i': {
            int64_t value = signed_argument(args, directive.size);
            // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude, 2^63,
            // does not fit int64_t.
            uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
            format_integer(out, directive, conversion, magnitude, value < 0);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            format_integer(out, directive, conversion, unsigned_argument(args, directive.size), false);
            break;
        case u'p': {
            // Pointers as the device prints them: fixed-width upper-case hex.
            Directive pointer = directive;
            // Two digits per byte: with 8-byte pointers, 0x1234 prints as 0000000000001234. This
            // replaces a precision given in the format and, through it, disables the '0' flag.
            pointer.precision = int(2 * sizeof(void*));
            format_integer(out, pointer, u'X', reinterpret_cast<uintptr_t>(va_arg(args, void*)), false);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // The type read must match the type passed, or the later arguments are misread. A
            // float arrives as a double.
            if (directive.size == Size::LongDouble)
                format_float(out, directive, conversion, va_arg(args, long double), true);
            else
                format_float(out, directive, conversion, va_arg(args, double), false);
            break;
        case u'c':
        case u'C': {
            bool narrow = conversion == u'C' ? directive.size != Size::Long && directive.size != Size::Wide
                                             : directive.size == Size::Short;
            int value = va_arg(args, int);
            // Going through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, not
            // U+FFE9. The one-unit view below has an explicit length, so a zero character is
            // output too.
            char16_t c = narrow ? char16_t(static_cast<unsigned char>(value)) : char16_t(value);
            emit_field(out, directive, {}, std::u16string_view(&c, 1), false);
            break;
        }
        case u's':
        case u'S': {
            bool narrow = conversion == u'S' ? directive.size != Size::Long && directive.size != Size::Wide
                                             : directive.size == Size::Short;
            if (narrow) {
                char const* text = va_arg(args, char const*);
                if (!text) {
                    format_text(out, directive, u"(null)");
                } else {
                    // Read no further than the precision allows: the text
                    // may not be terminated.
                    size_t length = directive.precision >= 0 ? strnlen(text, size_t(directive.precision))
                                                             : strlen(text);
                    // For narrow text the precision bounds the bytes read, while the width counts
                    // UTF-16 units after conversion.
                    format_text(out, directive, utf16_from_utf8(std::string_view(text, length)));
                }
            } else {
                char16_t const* text = va_arg(args, char16_t const*);
                if (!text) {
                    format_text(out, directive, u"(null)");
                } else {
                    size_t length = directive.precision >= 0
                        ? wide_length_within(text, size_t(directive.precision))
                        : wide_length(text);
                    format_text(out, directive, std::u16string_view(text, length));
                }
            }
            break;
        }
        default:
            // Unknown conversions (and %n, which writes memory) are copied.
            out.append(start, p);
            break;
        }
    }
    va_end(args);
}

std::u16string format_wide(char16_t const* format, va_list args)
{
    std::u16string out;
    format_wide_append(out, format, args);
    return out;
}

// The length returned is what was stored, not what the whole text needed as with snprintf:
// "abcdef" into a capacity of 5 stores "abcd" and returns 4 with truncated set.
BoundedFormat format_wide_into(char16_t* buffer, size_t capacity, char16_t const* format, va_list args)
{
    std::u16string text = format_wide(format, args);
    // Must come before capacity - 1, which would wrap for 0. The buffer is not touched here.
    if (capacity == 0)
        return { 0, !text.empty() };
    size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return { length, length < text.size() };
}

}
