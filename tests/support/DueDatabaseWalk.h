// A walk over the program's due database, for tests that read the store
// back the way the program does. Header only, so that test programs which do
// not link the test-support library can use it too.
#pragma once

#include <windbase.h>
#include <windows.h>

#include "DueStore.h"
#include "Schema.h"

// Calls `visit(oid, values, count)` for each record of the due database in
// `order` until it returns false; `values` is freed once `visit` returns.
// False when the database cannot be opened.
template<typename Visit> bool forEachStoredDue(CEPROPID order, Visit visit)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, order, true);
    if (database == INVALID_HANDLE_VALUE)
        return false;
    if (store.seekFirst(database)) {
        for (;;) {
            WORD count = 0;
            LPBYTE buffer = nullptr;
            DWORD size = 0;
            CEOID oid = store.readRecord(database, &count, &buffer, &size);
            bool more = oid != 0 && visit(oid, reinterpret_cast<CEPROPVAL const*>(buffer), count);
            LocalFree(buffer);
            if (!more)
                break;
        }
    }
    store.closeDatabase(database);
    return true;
}
