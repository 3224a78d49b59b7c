/* What the raw anchors share: see TunedExec.h. */
#include "TunedExec.h"

#include <stdio.h>

/* Runs SQL and measures UTF-16 texts for the raw anchors; sqlite3_exec stops at the first failing
   statement, and earlier ones keep their effect. */
int tuned_exec(sqlite3* db, const char* who, const char* sql)
{
    char* error = NULL;
    if (sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "%s: %s: %s\n", who, sql, error ? error : "?");
        sqlite3_free(error);
        return 0;
    }
    return 1;
}

int tuned_units(const uint16_t* text)
{
    int length = 0;
    while (text && text[length])
        ++length;
    return length;
}
