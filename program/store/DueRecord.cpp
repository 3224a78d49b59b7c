// resetDue: the values a due starts from.
#include "DueRecord.h"

void resetDue(DueRecord& record)
{
    record.oid = 0;
    record.title[0] = 0;
    GetSystemTime(&record.dueDate);
    record.remind = 0;
    record.amount = 0.0;
    record.payTo[0] = 0;
    record.accountNo[0] = 0;
    record.paid = 0;
    record.notes[0] = 0;
    record.seriesId = 0;
}
