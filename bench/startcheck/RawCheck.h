/* The anchor of the start check: SQLite's own integrity check on a store
 * file, opened, checked and closed by hand in C, as a program that does
 * only this would. */
#ifndef VANTREL_BENCH_RAW_CHECK_H
#define VANTREL_BENCH_RAW_CHECK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens `path` read-write (as a start does), runs `pragma` (for example
 * "PRAGMA integrity_check(1)") and closes it. Returns 1 when the check
 * said "ok". */
int raw_check(const char* path, const char* pragma);

#ifdef __cplusplus
}
#endif

#endif
