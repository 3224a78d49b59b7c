/* The raw anchor of work that keeps one reminder per due: the due rows of
 * TunedSqlite.h (clustered by due date, with an index on the series, as a
 * program that deletes series by hand would keep them) beside a reminder
 * table keyed by (application, arguments), both UTF-16 blobs, with the
 * reminder's title, text and times, indexed by that key. Tuned as
 * TunedSqlite.h; every call is one transaction. Written in C. */
#ifndef VANTREL_BENCH_TUNED_REMINDERS_H
#define VANTREL_BENCH_TUNED_REMINDERS_H

#include "TunedSqlite.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TunedReminders TunedReminders;

/* A fresh, empty database in `path` (an existing file is replaced); the
 * reminders are keyed by `application`. Null on failure. */
TunedReminders* tuned_reminders_create(const char* path, const uint16_t* application);
/* Stores the dues and a reminder for each unpaid one with remind set, its
 * arguments the oid in decimal and its text the title. 0 on failure. */
int tuned_reminders_insert(TunedReminders*, const TunedDue* dues, size_t count);
/* Deletes every due of the series and the reminder of each. Returns the
 * dues deleted. */
size_t tuned_reminders_delete_series(TunedReminders*, uint32_t series_id);
/* Marks the due paid (its reminder removed) or unpaid (a reminder added
 * when it has remind set). 0 on failure. */
int tuned_reminders_set_paid(TunedReminders*, const TunedDue* due, int paid);
/* Reads every due in due-date order, as tuned_ordered_scan does. */
size_t tuned_reminders_scan(TunedReminders*, void (*visit)(const TunedRow*, void*), void* context);
void tuned_reminders_close(TunedReminders*);

#ifdef __cplusplus
}
#endif

#endif
