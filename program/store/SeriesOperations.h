// The operations on a whole series, the dues that share one seriesId other
// than 0: a new identifier, deleting every member, and copying the shared
// fields (title, amount, Pay To, Account No) to every member. Each opens the
// due database by name and closes it before it returns. GUI thread only.
#pragma once

#include <windows.h>

#include "DueRecord.h"

// One more than the largest seriesId stored (1 when none is stored); when
// the largest is 0xFFFFFFFF, the smallest identifier above 0 that no stored
// due carries. 0 only when the database cannot be opened.
DWORD nextSeriesId();

// Deletes every due of the series with deleteDue and clears its reminder.
void deleteSeries(DWORD seriesId);

// Copies title, amount, payTo and accountNo of record to every stored due
// whose seriesId equals record.seriesId; each member keeps its own date,
// flags and notes, and its reminder is set again from what it now holds
// (or cleared, as its flags say). Stops at the first failed write.
void updateSeries(DueRecord record);
