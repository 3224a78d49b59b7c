// The device's one store, as the database calls reach it: opened explicitly
// by the device, or on first use in the kernel's state folder.
#pragma once

#include "Store.h"
#include <mutex>

namespace ObjectStore {

// The database calls and the store's management take this lock, so that a
// test thread looking at the store while the device's GUI thread works never
// meets it half-changed.
std::unique_lock<std::recursive_mutex> lock_store();

// The open store, opening the state folder's store when none was opened.
Result<Store*> current_store();
// The open store as it is (null when none is open): for the private tables'
// statements within one call of a module, which asked for current_store()
// (and so followed the state folder) as the call began.
Store* store_if_open();
// The open store if it is still the opening `epoch` names, else null.
Store* store_if_current(uint64_t epoch);
// The same for a caller that holds lock_store() (every database call does).
Store* store_if_current_locked(uint64_t epoch);

}
