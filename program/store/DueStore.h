// DueStore: the stateless accessor of the property database. Each method is
// one platform call (countRecords a few); the caller owns every handle and
// every read buffer (release it with LocalFree).
#pragma once

#include <windbase.h>
#include <windows.h>

class DueStore {
public:
    DueStore() { }
    virtual ~DueStore() { }

    // CEOID of the new database (type 0); 0 on failure.
    CEOID createDatabase(LPCWSTR name, WORD sortOrderCount, SORTORDERSPEC* sortOrders);
    // Opens by name; sortProperty 0 for none. INVALID_HANDLE_VALUE on failure.
    HANDLE openDatabase(LPCWSTR name, CEPROPID sortProperty, bool autoIncrement);
    BOOL closeDatabase(HANDLE database);
    // CEOID of the first record in the handle's sort order; 0 when none.
    CEOID seekFirst(HANDLE database);
    bool seekToOid(HANDLE database, CEOID oid);
    // value names the handle's sort property; the same value serves a walk.
    CEOID seekFirstEqual(HANDLE database, CEPROPVAL* value);
    CEOID seekNextEqual(HANDLE database, CEPROPVAL* value);
    // Reads every property of the current record into *buffer (allocated or
    // grown as needed). CEOID of the record; 0 on failure.
    CEOID readRecord(HANDLE database, WORD* propertyCount, LPBYTE* buffer, DWORD* bufferSize);
    CEOID writeNewRecord(HANDLE database, WORD valueCount, CEPROPVAL* values);
    CEOID writeRecord(HANDLE database, CEOID oid, WORD valueCount, CEPROPVAL* values);
    BOOL deleteRecord(HANDLE database, CEOID oid);
    // Number of records of the named database; 0 when it cannot be opened.
    WORD countRecords(LPCWSTR name);
};
