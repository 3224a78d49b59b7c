// ensureDatabase and the due database's sort orders.
#include "Schema.h"

#include "DueStore.h"

// Creates the due database on first use: an open by name serves as the existence test, and its
// failure leads to creation with these three sort orders.
SORTORDERSPEC dueSortOrders[DUE_SORT_ORDER_COUNT] = {
    { PROP_OID, CEDB_SORT_DESCENDING },
    { PROP_SERIES_ID, CEDB_SORT_DESCENDING },
    { PROP_DUE_DATE, 0 },
};

void ensureDatabase()
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    if (database != INVALID_HANDLE_VALUE) {
        store.closeDatabase(database);
        return;
    }
    store.createDatabase(DUE_DATABASE_NAME, DUE_SORT_ORDER_COUNT, dueSortOrders);
}
