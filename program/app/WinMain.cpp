// The program's entry: refuses a second copy, sets up the shared fonts and
// the shown month, and runs the main screen modally; its result is the exit
// code.
#include <commctrl.h>
#include <windows.h>

#include "Backup.h"
#include "MainScreen.h"
#include "ProgramState.h"
#include "ReminderScheduler.h"
#include "RunDialog.h"
#include "WinMain.h"
#include "resource.h"

static WCHAR productName[80];

// Points converted to pixels at the screen's vertical resolution, the
// quotient truncated toward zero as integer division does.
static HFONT createSemiBoldFont(int points, int pixelsPerInch)
{
    LOGFONTW font;
    ZeroMemory(&font, sizeof(font));
    font.lfHeight = (-points * pixelsPerInch) / 72;
    font.lfWeight = FW_SEMIBOLD;
    return CreateFontIndirectW(&font);
}

// The main screen's template names this class, so the running copy's window
// is found by class and title. It behaves exactly as the platform's dialog
// class: the dialog manager's procedure with the dialog's extra bytes.
static void registerMainScreenClass()
{
    WNDCLASSW windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = moduleInstance;
    windowClass.lpszClassName = mainWindowClass;
    RegisterClassW(&windowClass);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    LoadStringW(instance, IDS_APP_NAME, productName, 80);

    HWND running = FindWindowW(mainWindowClass, productName);
    if (running) {
        SetForegroundWindow(running);
        return 0;
    }

    moduleInstance = instance;
    reminderScheduler.setUp(moduleInstance);
    // Only the first copy gets here, so no backup of this program is under
    // way: a temporary file left by one that was cut off is rubbish.
    removeInterruptedBackup();

    InitCommonControls();
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = 8;
    controls.dwICC = ICC_DATE_CLASSES;
    InitCommonControlsEx(&controls);

    HDC screen = GetDC(NULL);
    int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    labelFont = createSemiBoldFont(11, pixelsPerInch);
    listFont = createSemiBoldFont(8, pixelsPerInch);

    GetLocalTime(&listMonth);

    registerMainScreenClass();
    return (int)runDialog(NULL, IDD_MAIN, mainDialogProc);
}
