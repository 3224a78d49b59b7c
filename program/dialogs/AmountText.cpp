// The amount reader of the due editor: see AmountText.h.
#include "AmountText.h"

#include <stdio.h>
#include <strsafe.h>

// A number of more digits than this is no amount; a longer text is not
// read in the user's format (the point reading still sees it).
#define MAX_AMOUNT_DIGITS 400

void userAmountFormat(AmountFormat& format)
{
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, format.decimalSeparator, 8) == 0)
        StringCchCopyW(format.decimalSeparator, 8, TEXT("."));
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, format.groupSeparator, 8) == 0)
        StringCchCopyW(format.groupSeparator, 8, TEXT(","));

    WCHAR grouping[32];
    format.groupCount = 0;
    format.lastGroupRepeats = FALSE;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, 32) == 0)
        StringCchCopyW(grouping, 32, TEXT("3;0"));
    // "3;2;0": sizes separated by ';', a final 0 repeats the size before it.
    int size = 0;
    for (const WCHAR* c = grouping;; ++c) {
        if (*c >= '0' && *c <= '9') {
            size = size * 10 + (*c - '0');
            continue;
        }
        if (size == 0 && format.groupCount > 0)
            format.lastGroupRepeats = TRUE;
        else if (size > 0 && format.groupCount < 8)
            format.groupSizes[format.groupCount++] = size;
        size = 0;
        if (*c == 0)
            break;
    }
}

static BOOL isSpace(WCHAR c)
{
    return c == 0x20 || c == 0xA0 || c == 0x202F || c == '\t';
}

static BOOL isDigit(WCHAR c)
{
    return c >= '0' && c <= '9';
}

// The length of the separator at text, 0 when it is not there. Where the
// user's group separator is a space, any of the spaces people type counts.
static int separatorAt(LPCWSTR text, LPCWSTR separator)
{
    int length = lstrlenW(separator);
    if (length == 0)
        return 0;
    if (length == 1 && isSpace(separator[0]))
        return isSpace(text[0]) ? 1 : 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != separator[i])
            return 0;
    }
    return length;
}

// The size the group at this place from the right must have; 0 where the
// grouping has ended and the leftmost digits may be as many as they are.
static int groupSizeAt(const AmountFormat& format, int fromRight)
{
    if (fromRight < format.groupCount)
        return format.groupSizes[fromRight];
    if (format.lastGroupRepeats && format.groupCount > 0)
        return format.groupSizes[format.groupCount - 1];
    return 0;
}

// Whether runs of digits joined by group separators stand at group
// positions: every run but the leftmost has its group's size, and the
// leftmost is no longer than its group.
static BOOL groupsFit(const int* runs, int count, const AmountFormat& format)
{
    for (int i = 1; i < count; ++i) {
        int size = groupSizeAt(format, count - 1 - i);
        if (size == 0 || runs[i] != size)
            return FALSE;
    }
    int leftmost = groupSizeAt(format, count - 1);
    return count == 1 || leftmost == 0 || (runs[0] >= 1 && runs[0] <= leftmost);
}

// The user's-format reading: the length of text it takes (0 for none) and
// the number written plainly with a point into plain.
static int readInUserFormat(LPCWSTR text, const AmountFormat& format, WCHAR* plain, int plainSize)
{
    int at = 0;
    int out = 0;
    while (isSpace(text[at]))
        ++at;
    if (text[at] == '-' || text[at] == '+')
        plain[out++] = text[at++];

    // Runs of digits separated by single group separators; the first one
    // that breaks the grouping ends the number before its separator.
    int runs[MAX_AMOUNT_DIGITS];
    int runEnds[MAX_AMOUNT_DIGITS];
    int runCount = 0;
    int scan = at;
    int digits = 0;
    while (runCount < MAX_AMOUNT_DIGITS) {
        int start = scan;
        while (isDigit(text[scan]))
            ++scan;
        if (scan == start)
            break;
        digits += scan - start;
        if (digits > MAX_AMOUNT_DIGITS)
            return 0;
        runs[runCount] = scan - start;
        runEnds[runCount] = scan;
        ++runCount;
        int separator = separatorAt(text + scan, format.groupSeparator);
        if (separator == 0 || !isDigit(text[scan + separator]))
            break;
        scan += separator;
    }
    int taken = runCount;
    while (taken > 1 && !groupsFit(runs, taken, format))
        --taken;

    int end = taken > 0 ? runEnds[taken - 1] : at;
    for (int i = at; i < end; ++i) {
        if (isDigit(text[i]))
            plain[out++] = text[i];
    }
    int integerDigits = out;

    // The decimal part follows only a number whose every group was taken.
    int separator = taken == runCount ? separatorAt(text + end, format.decimalSeparator) : 0;
    if (separator > 0) {
        int fraction = end + separator;
        if (isDigit(text[fraction]) || taken > 0) {
            plain[out++] = '.';
            end = fraction;
            while (isDigit(text[end]) && out < plainSize - 1)
                plain[out++] = text[end++];
            if (isDigit(text[end]))
                return 0;
        }
    }
    plain[out] = 0;
    BOOL anyDigit = taken > 0 || out > integerDigits + 1;
    return anyDigit ? end : 0;
}

BOOL readAmountText(LPCWSTR text, const AmountFormat& format, double& amount)
{
    double pointValue = 0.0;
    int pointTaken = 0;
    if (swscanf(text, TEXT("%lf%n"), &pointValue, &pointTaken) != 1)
        pointTaken = 0;

    WCHAR plain[MAX_AMOUNT_DIGITS + 8];
    double userValue = 0.0;
    int userTaken = readInUserFormat(text, format, plain, MAX_AMOUNT_DIGITS + 8);
    if (userTaken > 0 && swscanf(plain, TEXT("%lf"), &userValue) != 1)
        userTaken = 0;

    if (userTaken == 0 && pointTaken == 0)
        return FALSE;
    double value = userTaken >= pointTaken ? userValue : pointValue;
    // "nan", "inf" or "1e999" would turn every total into nonsense. A finite
    // number minus itself is 0; NaN and the infinities are not.
    if (value - value != 0.0)
        return FALSE;
    amount = value;
    return TRUE;
}
