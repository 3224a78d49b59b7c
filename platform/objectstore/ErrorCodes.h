// The GetLastError code of each of the store's errors.
#pragma once

#include "Result.h"

#include <cstdint>

namespace ObjectStore {

uint32_t win32_error(ErrorKind);
// The same for an SQLite result code (extended or primary): the private
// tables' failures read as the database calls' do.
uint32_t error_code_for_sqlite_result(int result_code);

}
