// The open store's SQLite connection itself, for tests and benchmarks that
// look underneath the store (filling the disk, counting rows, checking the
// file's integrity). Modules never use it: their tables go through the store.
#pragma once

#include <sqlite3.h>

namespace ObjectStore {

// Opens the state folder's store when none is open; null when it cannot be
// opened.
sqlite3* raw_connection();

}
