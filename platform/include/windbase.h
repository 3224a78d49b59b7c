// The property database of the object store: databases of records, each
// record a set of typed properties, read and walked through sort orders.
// Calls: CeCreateDatabase, CeCreateDatabaseEx, CeDeleteDatabase,
// CeOpenDatabase, CeSeekDatabase, CeReadRecordProps, CeWriteRecordProps,
// CeDeleteRecord, CeOidGetInfo, CeFindFirstDatabase, CeFindNextDatabase.
// Handles are closed with CloseHandle.
#pragma once
#include <windef.h>

// Value types of a property: the low word of its CEPROPID.
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_R8 5
#define CEVT_BOOL 11
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65

#define TypeFromPropID(propid) LOWORD(propid)
#define PropIdFromPropID(propid) HIWORD(propid)

#define CEDB_MAXDBASENAMELEN 32
#define CEDB_MAXSORTORDER 4
#define CEDB_MAXDATABLOCKSIZE 4092
#define CEDB_MAXPROPDATASIZE (CEDB_MAXDATABLOCKSIZE * 16)
#define CEDB_MAXRECORDSIZE (128 * 1024)

// SORTORDERSPEC.dwFlags
#define CEDB_SORT_DESCENDING 0x00000001
#define CEDB_SORT_CASEINSENSITIVE 0x00000002
#define CEDB_SORT_UNKNOWNFIRST 0x00000004
#define CEDB_SORT_GENERICORDER 0x00000008

// CEDBASEINFO.dwFlags: which members are valid
#define CEDB_VALIDNAME 0x0001
#define CEDB_VALIDTYPE 0x0002
#define CEDB_VALIDSORTSPEC 0x0004
#define CEDB_VALIDMODTIME 0x0008
#define CEDB_VALIDDBFLAGS 0x0010
#define CEDB_VALIDCREATE (CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS)
#define CEDB_NOCOMPRESS 0x00010000

// CeOpenDatabase flags
#define CEDB_AUTOINCREMENT 0x00000001

// CeReadRecordProps flags
#define CEDB_ALLOWREALLOC 0x00000001

// CeSeekDatabase seek types
#define CEDB_SEEK_CEOID 0x00000001
#define CEDB_SEEK_BEGINNING 0x00000002
#define CEDB_SEEK_END 0x00000004
#define CEDB_SEEK_CURRENT 0x00000008
#define CEDB_SEEK_VALUESMALLER 0x00000010
#define CEDB_SEEK_VALUEFIRSTEQUAL 0x00000020
#define CEDB_SEEK_VALUEGREATER 0x00000040
#define CEDB_SEEK_VALUENEXTEQUAL 0x00000080

// CEPROPVAL.wFlags
#define CEDB_PROPNOTFOUND 0x0100
#define CEDB_PROPDELETE 0x0200

// CEOIDINFO.wObjType
#define OBJTYPE_INVALID 0
#define OBJTYPE_FILE 1
#define OBJTYPE_DIRECTORY 2
#define OBJTYPE_DATABASE 3
#define OBJTYPE_RECORD 4

#ifndef RC_INVOKED

typedef DWORD CEOID;
typedef CEOID* PCEOID;
typedef DWORD CEPROPID;
typedef CEPROPID* PCEPROPID;

typedef struct _CEBLOB {
    DWORD dwCount;
    LPBYTE lpb;
} CEBLOB;

// LONG and ULONG are 32-bit here, as on the device.
typedef union _CEVALUNION {
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
    CEBLOB blob;
    BOOL boolVal;
    double dblVal;
} CEVALUNION;

typedef struct _CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
} CEPROPVAL, *PCEPROPVAL;

typedef struct _SORTORDERSPEC {
    CEPROPID propid;
    DWORD dwFlags;
} SORTORDERSPEC;

typedef struct _CEFILEINFO {
    DWORD dwAttributes;
    CEOID oidParent;
    WCHAR szFileName[MAX_PATH];
    FILETIME ftLastChanged;
    DWORD dwLength;
} CEFILEINFO;

typedef struct _CEDIRINFO {
    DWORD dwAttributes;
    CEOID oidParent;
    WCHAR szDirName[MAX_PATH];
} CEDIRINFO;

typedef struct _CERECORDINFO {
    CEOID oidParent;
} CERECORDINFO;

typedef struct _CEDBASEINFO {
    DWORD dwFlags;
    WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
    DWORD dwDbaseType;
    WORD wNumRecords;
    WORD wNumSortOrder;
    DWORD dwSize;
    FILETIME ftLastModified;
    SORTORDERSPEC rgSortSpecs[CEDB_MAXSORTORDER];
} CEDBASEINFO;

typedef struct _CEOIDINFO {
    WORD wObjType;
    WORD wPad;
    union {
        CEFILEINFO infFile;
        CEDIRINFO infDirectory;
        CEDBASEINFO infDatabase;
        CERECORDINFO infRecord;
    };
} CEOIDINFO;

WINAPI_BEGIN

// Creates a database with up to CEDB_MAXSORTORDER sort orders. Returns its
// CEOID, or 0 with ERROR_DUP_NAME (name taken), ERROR_INVALID_PARAMETER (bad
// name, too many sort orders, a BLOB sort key) or a store error.
CEOID WINAPI CeCreateDatabase(
    LPWSTR lpszName, DWORD dwDbaseType, WORD wNumSortOrder, SORTORDERSPEC* rgSortSpecs);
// The same from a CEDBASEINFO: CEDB_VALIDNAME is required, CEDB_VALIDTYPE and
// CEDB_VALIDSORTSPEC are used when set.
CEOID WINAPI CeCreateDatabaseEx(CEDBASEINFO* lpCEDBInfo);
// Deletes a database and all its records. Fails with ERROR_SHARING_VIOLATION
// while a handle on it is open.
BOOL WINAPI CeDeleteDatabase(CEOID oidDbase);

// Opens a database by name (lpszName not NULL; its CEOID is written to
// *poid when poid is not NULL) or by *poid. propid chooses the sort order (0:
// none, records in CEOID order). With CEDB_AUTOINCREMENT every successful
// read moves the position one record on. hwndNotify is accepted and ignored:
// this store sends no change notifications. Returns INVALID_HANDLE_VALUE on
// failure (ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER, a store error).
HANDLE WINAPI CeOpenDatabase(PCEOID poid, LPWSTR lpszName, CEPROPID propid, DWORD dwFlags, HWND hwndNotify);

// Moves the position of an open database. dwValue is a CEOID, a record count
// or a pointer to a CEPROPVAL, depending on the seek type; *lpdwIndex (when
// not NULL) receives the index of the record found in the sort order.
// Returns the CEOID found, or 0 (value seeks then leave the position at the
// end).
CEOID WINAPI CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, LPDWORD lpdwIndex);

// Reads the current record: every property when rgPropID is NULL (*lpcPropID
// receives the count), else the listed ones (missing ones come back with
// CEDB_PROPNOTFOUND). The buffer holds the CEPROPVAL array followed by the
// strings and blobs it points to. With CEDB_ALLOWREALLOC *lplpBuffer is a
// LocalAlloc block (or NULL) that the call may replace, even when it fails;
// the caller frees it with LocalFree. Returns the record's CEOID, or 0:
// ERROR_NO_MORE_ITEMS (no current record), ERROR_KEY_DELETED (the current
// record was deleted), ERROR_INSUFFICIENT_BUFFER (*lpcbBuffer then holds the
// size needed), ERROR_NO_DATA (none of the listed properties exists).
CEOID WINAPI CeReadRecordProps(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
    LPBYTE* lplpBuffer, LPDWORD lpcbBuffer);

// oidRecord 0 creates a record with the given properties; an existing record
// gets the given properties replaced or added, and those with
// CEDB_PROPDELETE removed. Does not move the position. Returns the record's
// CEOID, or 0 (ERROR_INVALID_PARAMETER, a store error); a failed write
// changes nothing.
CEOID WINAPI CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal);

// Removes a record of the open database.
BOOL WINAPI CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord);

// Describes a database (OBJTYPE_DATABASE with CEDBASEINFO) or a record
// (OBJTYPE_RECORD with its database). FALSE with ERROR_INVALID_HANDLE for an
// unknown CEOID.
BOOL WINAPI CeOidGetInfo(CEOID oid, CEOIDINFO* oidInfo);

// Enumerates the databases of one type (0: all). The handle is closed with
// CloseHandle; CeFindNextDatabase returns 0 with ERROR_NO_MORE_ITEMS at the
// end.
HANDLE WINAPI CeFindFirstDatabase(DWORD dwDbaseType);
CEOID WINAPI CeFindNextDatabase(HANDLE hEnum);

WINAPI_END

#endif // RC_INVOKED
