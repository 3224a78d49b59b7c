// A device state folder of its own for each test (the store opens there on
// first use), and a clock fixed at 1 June 2005 12:00 UTC with the device two
// hours ahead.
#pragma once

#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"
#include "DueStore.h"
#include "FixedTestClock.h"
#include "Schema.h"
#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        Kernel::set_clock(&m_clock);
        ObjectStore::close();
    }
    void TearDown() override
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
    }

    // Writes raw values as one new record of the due database.
    CEOID writeValues(CEPROPVAL* values, WORD count)
    {
        DueStore store;
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        EXPECT_NE(database, INVALID_HANDLE_VALUE);
        CEOID oid = store.writeNewRecord(database, count, values);
        store.closeDatabase(database);
        return oid;
    }

    // Reads a record by identifier into `record` the way every reader does.
    CEOID readInto(CEOID oid, DueRecord& record)
    {
        DueStore store;
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        EXPECT_NE(database, INVALID_HANDLE_VALUE);
        CEOID found = 0;
        if (store.seekToOid(database, oid)) {
            WORD count = 0;
            LPBYTE buffer = NULL;
            DWORD size = 0;
            found = store.readRecord(database, &count, &buffer, &size);
            if (found != 0)
                fillDueFromProps(record, (const CEPROPVAL*)buffer, count);
            LocalFree(buffer);
        }
        store.closeDatabase(database);
        return found;
    }

private:
    TemporaryFolder m_temporary { "store" };
    std::filesystem::path m_folder;
    FixedTestClock m_clock;
};

inline SYSTEMTIME dateOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}
