// InitCommonControls / InitCommonControlsEx and the registration of every
// control class the platform provides.
#include "ControlTree.h"
#include "Controls.h"

#include <commctrl.h>

namespace Controls {

static void register_one(char16_t const* name, WNDPROC procedure)
{
    WNDCLASSW existing;
    if (GetClassInfoW(nullptr, name, &existing))
        return;
    WNDCLASSW wc {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

void register_classes()
{
    register_one(u"Static", static_window_procedure());
    register_one(u"Button", button_window_procedure());
    register_one(u"Edit", edit_window_procedure());
    register_one(WC_LISTVIEWW, list_view_window_procedure());
    register_one(DATETIMEPICK_CLASSW, date_time_window_procedure());
    register_one(UPDOWN_CLASSW, up_down_window_procedure());
    register_one(month_page_class, month_page_window_procedure());
    register_one(value_page_class, value_page_window_procedure());
    install_control_tree();
}

}

void WINAPI InitCommonControls(void)
{
    Controls::register_classes();
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    // Every class comes with any flag set: registering them all costs
    // nothing and a program that forgets a flag still gets its controls.
    Controls::register_classes();
    return TRUE;
}
