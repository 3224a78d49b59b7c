// Adding the members of a monthly or yearly series, earliest first, each
// day limited to its month; only the first member keeps the editor's Paid.
#include "SeriesFlows.h"

#include "DueFlows.h"
#include "DueOperations.h"
#include "MainList.h"
#include "NotStoredMessage.h"
#include "ProgramState.h"
#include "SeriesDates.h"
#include "SeriesOperations.h"
#include "SeriesPages.h"
#include "resource.h"

// Turns one edited due into a stored series, using the global currentDue as the working record.
// The page leaves the first member's date there and the range in seriesMonthCount or
// seriesEndYear; each flow then stores currentDue, moves its date on and repeats. Storing stops at
// the first addDue that returns 0, and members already stored stay. The list is refilled before a
// shortfall is reported.
void monthlySeriesFlow(HWND mainWindow)
{
    resetDue(currentDue);
    if (runMonthlyPage(mainWindow) == IDM_SAVE) {
        DWORD seriesId = nextSeriesId();
        currentDue.seriesId = seriesId;
        // The page counts the steps between the months, so the first month is added here: January
        // to March is 2 steps but 3 dues. The loop counts this global down, hence the copy in
        // asked.
        seriesMonthCount += 1;
        LONG asked = seriesMonthCount;
        LONG stored = 0;
        WORD seriesDay = currentDue.dueDate.wDay;
        do {
            if (addDue(currentDue) == 0)
                break;
            ++stored;
            seriesMonthCount -= 1;
            advanceOneMonth(currentDue.dueDate, seriesDay);
            currentDue.paid = 0;
            currentDue.seriesId = seriesId;
        } while (seriesMonthCount > 0);
        refillMainScreenList(mainWindow);
        if (stored < asked)
            showNotStoredMessage(mainWindow, stored, asked);
    } else {
        refillMainScreenList(mainWindow);
    }
    resetDue(currentDue);
}

void yearlySeriesFlow(HWND mainWindow)
{
    resetDue(currentDue);
    if (runYearlyPage(mainWindow) == IDM_SAVE) {
        DWORD seriesId = nextSeriesId();
        currentDue.seriesId = seriesId;
        // Kept apart because dueDate.wDay is cut in short years: a series from 29 February 2024
        // falls on the 28th in 2025 and on the 29th again in 2028.
        WORD seriesDay = currentDue.dueDate.wDay;
        // Both end years count, so 2024 to 2027 asks for 4. The loop stores before it tests, so
        // the least that can be asked for is 1.
        LONG asked = seriesEndYear >= (LONG)currentDue.dueDate.wYear
            ? seriesEndYear - (LONG)currentDue.dueDate.wYear + 1
            : 1;
        LONG stored = 0;
        do {
            if (addDue(currentDue) == 0)
                break;
            ++stored;
            currentDue.dueDate.wYear++;
            currentDue.dueDate.wDay
                = dayLimitedToMonth(seriesDay, currentDue.dueDate.wYear, currentDue.dueDate.wMonth);
            currentDue.seriesId = seriesId;
            currentDue.paid = 0;
        } while ((LONG)currentDue.dueDate.wYear <= seriesEndYear);
        refillMainScreenList(mainWindow);
        if (stored < asked)
            showNotStoredMessage(mainWindow, stored, asked);
    } else {
        refillMainScreenList(mainWindow);
    }
    // Has to come before the reset, because it takes the oid from currentDue.
    reselectDue(mainScreenList(mainWindow), currentDue.oid);
    resetDue(currentDue);
}
