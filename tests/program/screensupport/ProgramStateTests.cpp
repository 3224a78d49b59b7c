// The program's own fresh start between two runs in one process: what the
// last run held is let go (its fonts, its main window class) and every
// process-wide value is back to its static initialisation.
#include "ScreenSupportFixture.h"

namespace {

using ProgramState = ScreenSupportFixture;

TEST_F(ProgramState, ResetGivesTheNextRunTheStartOfANewProcess)
{
    LOGFONTW font {};
    font.lfHeight = -14;
    labelFont = CreateFontIndirectW(&font);
    listFont = CreateFontIndirectW(&font);
    HFONT oldLabel = labelFont;
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = moduleInstance;
    windowClass.lpszClassName = mainWindowClass;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    ASSERT_NE(reminderScheduler.modulePath[0], 0) << "set up by the fixture";
    lstrcpyW(currentDue.title, u"edited");
    currentDue.oid = 7;
    lockDueDate = 1;
    seriesMonthCount = 5;
    seriesEndYear = 2010;

    resetProgramState();

    EXPECT_EQ(moduleInstance, nullptr);
    EXPECT_EQ(labelFont, nullptr);
    EXPECT_EQ(listFont, nullptr);
    LOGFONTW read {};
    EXPECT_EQ(GetObjectW(oldLabel, sizeof(read), &read), 0) << "the last run's font was deleted";
    EXPECT_EQ(listMonth.wYear, 0);
    EXPECT_EQ(listMonth.wMonth, 0);
    EXPECT_EQ(lockDueDate, 0);
    EXPECT_EQ(seriesMonthCount, 0);
    EXPECT_EQ(seriesEndYear, 0);
    DueRecord fresh;
    resetDue(fresh);
    EXPECT_EQ(currentDue.oid, 0u);
    EXPECT_EQ(currentDue.title[0], 0);
    EXPECT_EQ(currentDue.remind, fresh.remind);
    EXPECT_EQ(reminderScheduler.modulePath[0], 0) << "the scheduler is as before its set-up";
    EXPECT_NE(RegisterClassW(&windowClass), 0) << "the class was unregistered";
    UnregisterClassW(mainWindowClass, windowClass.hInstance);
}

}
