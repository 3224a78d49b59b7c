// Definitions of the process-wide values, in the order static
// initialisation must build them: the reminder scheduler first, then the
// reset currentDue; and the reset that gives a later run the same start.
#include "ProgramState.h"

#include "ReminderScheduler.h"

const WCHAR mainWindowClass[] = TEXT("KestrioClass");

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

LONG lockDueDate = 0;
LONG seriesMonthCount = 0;
LONG seriesEndYear = 0;

// A scheduler exactly as static initialisation leaves one: static storage is
// zeroed before its (empty) constructor runs, which a temporary is not.
static const ReminderScheduler initialScheduler;

void resetProgramState()
{
    if (labelFont)
        DeleteObject(labelFont);
    if (listFont)
        DeleteObject(listFont);
    UnregisterClassW(mainWindowClass, moduleInstance);

    // A new scheduler as static initialisation builds it; the old one's
    // registered notifications stay, as at process exit.
    reminderScheduler = initialScheduler;
    resetDue(currentDue);
    moduleInstance = NULL;
    labelFont = NULL;
    listFont = NULL;
    ZeroMemory(&listMonth, sizeof(listMonth));
    lockDueDate = 0;
    seriesMonthCount = 0;
    seriesEndYear = 0;
}
