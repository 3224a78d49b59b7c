/* What the raw anchors share: running a statement with its error said, and
   the length of a UTF-16 text. */
#pragma once

#include <sqlite3.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when `sql` ran; else 0, with the error on stderr after `who`. */
int tuned_exec(sqlite3* db, const char* who, const char* sql);
/* Units before the terminator (0 for NULL). */
int tuned_units(const uint16_t* text);

#ifdef __cplusplus
}
#endif
