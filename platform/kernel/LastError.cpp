// GetLastError / SetLastError: one value per thread, as on the device.
#include "LastError.h"

#include <winbase.h>

namespace Kernel {

static thread_local ErrorCode s_last_error = 0;

void set_last_error(ErrorCode code)
{
    s_last_error = code;
}
ErrorCode last_error()
{
    return s_last_error;
}

}

DWORD WINAPI GetLastError(void)
{
    return Kernel::last_error();
}
void WINAPI SetLastError(DWORD code)
{
    Kernel::set_last_error(code);
}
