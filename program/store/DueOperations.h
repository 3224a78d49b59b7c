// The operations on one due: add, load, update and delete. Each opens the
// due database by name, closes it before it returns, and keeps the due's
// reminder in line with its "Remind Me" and "Paid" flags. They show nothing;
// failures show only in their results. GUI thread only.
#pragma once

#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"

// Stores record as a new due (its oid is ignored) in two writes: first with
// PROP_OID 0, then the full rewrite with the new identifier through
// updateDue, which also sets or clears the reminder. Returns the new CEOID,
// 0 when nothing was stored.
CEOID addDue(DueRecord record);

// The stored due with that identifier; on any failure a record as resetDue
// leaves it (oid 0, current UTC time).
DueRecord loadDue(CEOID oid);

// Rewrites all ten properties of the due named by record.oid. Whatever the
// write did, the due's reminder is then set (remind 1, paid 0) or cleared.
// True when the write succeeded.
bool updateDue(DueRecord record);

// Deletes the due and clears its reminder; does nothing at all when the
// database cannot be opened.
void deleteDue(CEOID oid);

// Sets the due's reminder from its date, amount and title (remind 1, paid
// 0), replacing the one it has, or clears it otherwise. Writes nothing to
// the database.
void alignReminder(const DueRecord& record);

// The text of a due's reminder: its title, " - ", the amount as currency
// text, a line feed and the due's date and time.
#define REMINDER_TEXT_CHARS 256

// Writes "title - amountText\ndateText" into text (REMINDER_TEXT_CHARS wide
// characters, terminator included). When the whole would not fit, the title
// is shortened so the amount and the date, which the user needs most, stay
// whole; a text is never cut between the two halves of a surrogate pair.
// At most 99 characters of the title and of the date are used, so reading
// never goes past a 100-character field; the amount may take what the date
// leaves of the text.
void buildReminderText(LPCWSTR title, LPCWSTR amountText, LPCWSTR dateText, WCHAR* text);
