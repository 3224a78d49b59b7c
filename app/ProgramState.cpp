// Definitions of the process-wide values, in the order static
// initialisation must build them: the reminder scheduler first, then the
// reset currentDue.
#include "ProgramState.h"

#include "../reminders/ReminderScheduler.h"

HINSTANCE moduleInstance;
HFONT labelFont;
HFONT listFont;
SYSTEMTIME listMonth;

static DueRecord resetDueValue()
{
    DueRecord due;
    resetDue(due);
    return due;
}

DueRecord currentDue = resetDueValue();
