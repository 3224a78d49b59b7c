// A DueRecord as the ten property values of a stored due, and back: the
// conversions every reader and writer of dues shares.
#include "Schema.h"

#include <strsafe.h>

// Converts between a DueRecord and an array of property values. buildDueProps fills the array
// through setText and setNumber, and its texts still point into the record, which must therefore
// outlive the write. fillDueFromProps goes the other way and copies texts through copyText, so the
// read buffer may be freed afterwards. A property that is not found leaves its field alone, which
// is why loadDue and refillDueList call resetDue before the first fill.
static void copyText(WCHAR* field, int fieldLength, const CEPROPVAL& value)
{
    if (TypeFromPropID(value.propid) != CEVT_LPWSTR || value.val.lpwstr == NULL)
        return;
    // Copies up to the terminator or until the field is full, and always
    // terminates: a text longer than the field is cut, as before.
    StringCchCopyW(field, fieldLength, value.val.lpwstr);
}

// Stores the pointer, not a copy; the cast is there because lpwstr is not const.
static void setText(CEPROPVAL& value, CEPROPID propid, const WCHAR* text)
{
    value.propid = propid;
    value.wLenData = 0;
    value.wFlags = 0;
    value.val.lpwstr = const_cast<LPWSTR>(text);
}

// Leaves val unset: the caller must fill the union member that fits the property, which may also
// be a FILETIME or a double.
static void setNumber(CEPROPVAL& value, CEPROPID propid)
{
    value.propid = propid;
    value.wLenData = 0;
    value.wFlags = 0;
}

BOOL buildDueProps(const DueRecord& record, CEPROPVAL values[DUE_PROP_COUNT])
{
    setNumber(values[0], PROP_OID);
    values[0].val.ulVal = record.oid;
    setText(values[1], PROP_TITLE, record.title);
    setNumber(values[2], PROP_DUE_DATE);
    BOOL dateValid = SystemTimeToFileTime(&record.dueDate, &values[2].val.filetime);
    // The array gets a defined value even for an impossible date such as 31 February, but the
    // result is FALSE and addDue and updateDue then write nothing.
    if (!dateValid) {
        values[2].val.filetime.dwLowDateTime = 0;
        values[2].val.filetime.dwHighDateTime = 0;
    }
    setNumber(values[3], PROP_REMIND);
    values[3].val.lVal = record.remind;
    setNumber(values[4], PROP_AMOUNT);
    values[4].val.dblVal = record.amount;
    setText(values[5], PROP_PAY_TO, record.payTo);
    setText(values[6], PROP_ACCOUNT_NO, record.accountNo);
    setNumber(values[7], PROP_PAID);
    values[7].val.lVal = record.paid;
    setText(values[8], PROP_NOTES, record.notes);
    setNumber(values[9], PROP_SERIES_ID);
    values[9].val.ulVal = record.seriesId;
    return dateValid;
}

void fillDueFromProps(DueRecord& record, const CEPROPVAL* values, WORD count)
{
    for (WORD i = 0; i < count; i++) {
        const CEPROPVAL& value = values[i];
        if (value.wFlags & CEDB_PROPNOTFOUND)
            continue;
        // The high word of a property id is its number, the low word its type, which copyText
        // checks for the texts.
        switch (HIWORD(value.propid)) {
        case 201:
            record.oid = value.val.ulVal;
            break;
        case 202:
            copyText(record.title, DUE_TITLE_LENGTH, value);
            break;
        case 203: {
            SYSTEMTIME dueDate;
            // Converted into a local first, so a FILETIME that cannot be converted leaves the
            // record's date as it was.
            if (FileTimeToSystemTime(&value.val.filetime, &dueDate))
                record.dueDate = dueDate;
            break;
        }
        case 204:
            record.remind = value.val.lVal;
            break;
        case 205:
            record.amount = value.val.dblVal;
            break;
        case 206:
            copyText(record.payTo, DUE_PAY_TO_LENGTH, value);
            break;
        case 207:
            copyText(record.accountNo, DUE_ACCOUNT_NO_LENGTH, value);
            break;
        case 208:
            record.paid = value.val.lVal;
            break;
        case 209:
            copyText(record.notes, DUE_NOTES_LENGTH, value);
            break;
        case 210:
            record.seriesId = value.val.ulVal;
            break;
        default:
            break;
        }
    }
}
