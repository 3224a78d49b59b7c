// The C library's stdio with the device's wide-path additions: _wfopen opens
// a device path ("\My Documents\x") inside the device's state folder, and a
// UTF-16 swscanf reads numbers and words the way the C library's does.
// These carry char16_t text, so they never clash with glibc's wchar_t calls.
#pragma once

#ifndef RC_INVOKED

#include_next <stdio.h>

#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Modes "r", "w", "a", each with optional "b", "t" and "+" (text and binary
// are the same). Returns NULL with GetLastError (and errno) set when the
// path would leave the device, names a folder or a link, or cannot be
// opened. New files are private to the user. The FILE is an ordinary
// stream: fread, fwrite, fseek, ferror and fclose work on it.
FILE* _wfopen(const char16_t* path, const char16_t* mode);

#ifdef __cplusplus
}

// Conversions %d %i %u %x %o %ld %lu %f %lf %e %g %s %c %[...] %n and %%,
// with widths and '*' suppression; %s, %c and %[ store UTF-16 text. Returns
// the conversions assigned, or EOF when the text ends before the first
// conversion (so "" gives EOF and "abc" 0 for "%lf").
int swscanf(const char16_t* text, const char16_t* format, ...);

// UTF-16 printf into a buffer, with the conversions of wsprintfW plus
// floating point. swprintf is the device's two-argument form (the buffer
// is assumed large enough); _snwprintf writes at most count characters,
// without a terminator when the text fills them, and returns -1 then.
int swprintf(char16_t* buffer, const char16_t* format, ...);
int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
#endif

#endif // RC_INVOKED
