// DueStore: one platform database call per method.
#include "DueStore.h"

// Hands each request to the Windows CE property database and returns the platform's result. The
// current record belongs to the handle, not to this class: a seek sets it, and readRecord then
// reads from there, so open, seek, read and close must come in that order.
CEOID DueStore::createDatabase(LPCWSTR name, WORD sortOrderCount, SORTORDERSPEC* sortOrders)
{
    return CeCreateDatabase(const_cast<LPWSTR>(name), 0, sortOrderCount, sortOrders);
}

HANDLE DueStore::openDatabase(LPCWSTR name, CEPROPID sortProperty, bool autoIncrement)
{
    // An oid of 0 makes the platform find the database by name; the identifier it writes back is
    // not used here.
    CEOID oid = 0;
    return CeOpenDatabase(
        &oid, const_cast<LPWSTR>(name), sortProperty, autoIncrement ? CEDB_AUTOINCREMENT : 0, NULL);
}

BOOL DueStore::closeDatabase(HANDLE database)
{
    return CloseHandle(database);
}

CEOID DueStore::seekFirst(HANDLE database)
{
    DWORD index = 0;
    return CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, &index);
}

bool DueStore::seekToOid(HANDLE database, CEOID oid)
{
    DWORD index = 0;
    return CeSeekDatabase(database, CEDB_SEEK_CEOID, oid, &index) != 0;
}

CEOID DueStore::seekFirstEqual(HANDLE database, CEPROPVAL* value)
{
    DWORD index = 0;
    return CeSeekDatabase(database, CEDB_SEEK_VALUEFIRSTEQUAL, (DWORD_PTR)value, &index);
}

// Moves one record on in sort order and gives 0 if that one's value differs, so seekFirstEqual has
// to come first on the same handle.
CEOID DueStore::seekNextEqual(HANDLE database, CEPROPVAL* value)
{
    DWORD index = 0;
    return CeSeekDatabase(database, CEDB_SEEK_VALUENEXTEQUAL, (DWORD_PTR)value, &index);
}

CEOID DueStore::readRecord(HANDLE database, WORD* propertyCount, LPBYTE* buffer, DWORD* bufferSize)
{
    // The NULL property list asks for all properties, and CEDB_ALLOWREALLOC lets the platform
    // replace *buffer, so use the pointer as it stands after the call.
    return CeReadRecordProps(database, CEDB_ALLOWREALLOC, propertyCount, NULL, buffer, bufferSize);
}

CEOID DueStore::writeNewRecord(HANDLE database, WORD valueCount, CEPROPVAL* values)
{
    // Record identifier 0 makes the platform create a record instead of changing one.
    return CeWriteRecordProps(database, 0, valueCount, values);
}

CEOID DueStore::writeRecord(HANDLE database, CEOID oid, WORD valueCount, CEPROPVAL* values)
{
    return CeWriteRecordProps(database, oid, valueCount, values);
}

BOOL DueStore::deleteRecord(HANDLE database, CEOID oid)
{
    return CeDeleteRecord(database, oid);
}

WORD DueStore::countRecords(LPCWSTR name)
{
    // Opening with sort property 0 has the platform write the database's
    // own CEOID into oid.
    CEOID oid = 0;
    HANDLE database = CeOpenDatabase(&oid, const_cast<LPWSTR>(name), 0, 0, NULL);
    if (database == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(database);
    CEOIDINFO info;
    // The type is checked before infDatabase is read because the info members share a union.
    if (!CeOidGetInfo(oid, &info) || info.wObjType != OBJTYPE_DATABASE)
        return 0;
    return info.infDatabase.wNumRecords;
}
