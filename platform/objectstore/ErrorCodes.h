// The GetLastError code of each of the store's errors.
#pragma once

#include "Result.h"

#include <cstdint>

namespace ObjectStore {

uint32_t win32_error(ErrorKind);

}
