// The fuzz targets' check: a failed condition names itself and its line on
// stderr, then aborts so that the fuzzer records the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define require(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition);                          \
            abort();                                                                                         \
        }                                                                                                    \
    } while (0)
