// Seeds a phone's state folder with COUNT unpaid dues with "Remind Me", the
// first tomorrow at 9:00 and one every six hours after it, added as the
// program adds them, so each has its registered reminder still to come.
#include "DueSamples.h"
#include "PhoneSeed.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_seed_reminders FOLDER COUNT\n");
        return 2;
    }
    int count = std::atoi(argv[2]);
    SYSTEMTIME today;
    GetLocalTime(&today);
    today.wHour = 9;
    today.wMinute = today.wSecond = today.wMilliseconds = 0;
    FILETIME start;
    SystemTimeToFileTime(&today, &start);
    ULONGLONG first
        = (((ULONGLONG)start.dwHighDateTime << 32) | start.dwLowDateTime) + 24ULL * 3600 * 10000000;
    std::vector<DueRecord> dues;
    for (int i = 0; i < count; ++i) {
        DueRecord due = sampleDue(i, count);
        ULONGLONG ticks = first + (ULONGLONG)i * 6 * 3600 * 10000000;
        FILETIME when { (DWORD)ticks, (DWORD)(ticks >> 32) };
        FileTimeToSystemTime(&when, &due.dueDate);
        due.remind = 1;
        due.paid = 0;
        dues.push_back(due);
    }
    seedPhone(argv[1], dues);
    return 0;
}
