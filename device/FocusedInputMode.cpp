// The focused edit field's mode, asked with EM_GETINPUTMODE.
#include "FocusedInputMode.h"

#include <windows.h>
#include <winuserm.h>

namespace Device {

// Narrows the focus window down to a writable Edit, its class name matched in any letter case, and
// reports every mode except EIM_NUMBERS as "abc".
std::string focused_input_mode()
{
    HWND focus = GetFocus();
    if (!focus)
        return {};
    WCHAR name[16] {};
    if (!GetClassNameW(focus, name, 16) || lstrcmpiW(name, u"Edit") != 0)
        return {};
    if (GetWindowLongW(focus, GWL_STYLE) & ES_READONLY)
        return {};
    return SendMessageW(focus, EM_GETINPUTMODE, 0, 0) == EIM_NUMBERS ? "123" : "abc";
}

}
