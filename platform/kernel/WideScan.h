// The UTF-16 scanf engine behind swscanf, with the C library's rules: white
// space in the format skips any white space in the text, conversions other
// than %c %[ and %n skip leading white space, a number is the longest
// prefix that makes a number ("12abc" reads 12, "1e5x" 100000, "1ex" 1), and
// the result is the count of assigned conversions or EOF when the text ends
// before the first conversion.
//
// Targets: %d %i -> int*, %u %x %X %o -> unsigned*, with hh/h/l/ll (l is 32
// bits as on the device, ll and I64 64 bits); %f %e %g %a -> float*, %lf ->
// double*, %Lf -> long double*; %s %c %[ -> char16_t* (%hs %hc %S narrow
// char*, stored as UTF-8 bytes of each unit below 0x100); %n -> int*.
#pragma once

#include <cstdarg>

namespace Kernel {

int scan_wide(char16_t const* text, char16_t const* format, va_list);

}
