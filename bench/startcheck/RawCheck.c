/* SQLite's integrity check by hand: see RawCheck.h. */
#include "RawCheck.h"

#include <sqlite3.h>
#include <string.h>

int raw_check(const char* path, const char* pragma)
{
    sqlite3* db = NULL;
    sqlite3_stmt* check = NULL;
    int sound = 0;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    /* The page cache the object store gives itself, so both read the same way. */
    sqlite3_exec(db, "PRAGMA cache_size=-65536", NULL, NULL, NULL);
    if (sqlite3_prepare_v2(db, pragma, -1, &check, NULL) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
        const unsigned char* verdict = sqlite3_column_text(check, 0);
        sound = verdict && strcmp((const char*)verdict, "ok") == 0;
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return sound;
}
