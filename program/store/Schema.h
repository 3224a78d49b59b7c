// The due database: its name, the ten properties of a stored due, its three
// sort orders, and ensureDatabase, which creates it on first use.
#pragma once

#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"

#define DUE_DATABASE_NAME TEXT("Orlowen_Vantrel_DB")
#define DUE_DATABASE_TYPE 0

// Property identifiers: the number in the high word, the CE type in the low.
#define PROP_OID 0x00C90013 // 201, CEVT_UI4
#define PROP_TITLE 0x00CA001F // 202, CEVT_LPWSTR
#define PROP_DUE_DATE 0x00CB0040 // 203, CEVT_FILETIME
#define PROP_REMIND 0x00CC0003 // 204, CEVT_I4
#define PROP_AMOUNT 0x00CD0005 // 205, CEVT_R8
#define PROP_PAY_TO 0x00CE001F // 206, CEVT_LPWSTR
#define PROP_ACCOUNT_NO 0x00CF001F // 207, CEVT_LPWSTR
#define PROP_PAID 0x00D00003 // 208, CEVT_I4
#define PROP_NOTES 0x00D1001F // 209, CEVT_LPWSTR
#define PROP_SERIES_ID 0x00D20013 // 210, CEVT_UI4

#define DUE_PROP_COUNT 10
#define DUE_FIRST_PROPERTY_NUMBER 201
#define DUE_LAST_PROPERTY_NUMBER 210

// The sort orders, in the order the database is created with: PROP_OID
// descending, PROP_SERIES_ID descending, PROP_DUE_DATE ascending.
#define DUE_SORT_ORDER_COUNT 3
extern SORTORDERSPEC dueSortOrders[DUE_SORT_ORDER_COUNT];

// Fills values[0..9] with PROP_OID to PROP_SERIES_ID in ascending order
// (wLenData and wFlags 0). Text values point into record, which must outlive
// the write. dueDate is stored as SystemTimeToFileTime of the local time;
// when it is not a valid date the function returns FALSE (and puts a zero
// FILETIME in values) so that the caller can refuse to write it.
BOOL buildDueProps(const DueRecord& record, CEPROPVAL values[DUE_PROP_COUNT]);

// Assigns each value to its field by property number (201 to 210), whatever
// its type word; other numbers are skipped and a field without a value keeps
// what it had. Texts are cut to their field and always terminated; a text
// property that does not hold a string is skipped rather than followed.
void fillDueFromProps(DueRecord& record, const CEPROPVAL* values, WORD count);

// Creates the due database unless it exists. Reports nothing: when the
// creation fails, each later operation fails at its own open.
void ensureDatabase();
