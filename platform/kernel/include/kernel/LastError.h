// The calling thread's last error, for platform code that reports a failure
// at the API edge without including the SDK headers.
#pragma once

#include "Result.h"

namespace Kernel {

void set_last_error(ErrorCode);
ErrorCode last_error();

}
