// A headless platform for the screens' base (the main list's functions and
// the program's fresh start): a fresh state folder with its own object
// store, a fixed clock (1 June 2005 12:00 UTC, device at UTC+2), the en-US
// locale, the program's module and a main list with its two total labels,
// created as plain windows.
#pragma once

#include <commctrl.h>
#include <windbase.h>
#include <windows.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "DueBuilders.h"
#include "DueList.h"
#include "DueOperations.h"
#include "FixedTestClock.h"
#include "ProgramState.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <TemporaryFolder.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Prepares the process-wide state that the screen functions read and gives each test the three
// windows that refillDueList fills. SetUp runs from the folder and clock through the store and
// locale to the module and scheduler, and creates the windows last. A test then adds dues, calls
// refill and reads the rows through the helpers. TearDown frees the row data while the list still
// exists, then closes the store and takes back the module and clock.
inline SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0)
{
    SYSTEMTIME time {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    return time;
}

inline std::u16string windowText(HWND window)
{
    // Holds 255 characters and the terminator; a longer text is cut. The zero fill makes the
    // result an empty string when the window has no text.
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class ScreenSupportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        Kernel::set_clock(&m_clock);
        std::string reason;
        ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder), &reason)) << reason;
        ASSERT_TRUE(Nls::set_device_locale("en-US"));
        Nls::clear_device_overrides();
        m_instance = Kernel::register_module({ u"\\Program Files\\Vantrel\\Vantrel.exe", {} });
        // The global has to be set first, since the scheduler's set-up on the next line is given
        // it.
        moduleInstance = (HINSTANCE)m_instance;
        reminderScheduler.setUp(moduleInstance);
        ensureDatabase();

        // Registers the list view's window class, without which creating the SysListView32 window
        // below would fail.
        InitCommonControls();
        m_list = CreateWindowW(u"SysListView32", u"List1",
            WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 0, 0,
            176, 148, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_list, nullptr);
        // A list view in report style shows its items in columns, so it needs one even with the
        // header hidden.
        LVCOLUMNW column {};
        column.mask = LVCF_WIDTH;
        column.cx = 165;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
        m_total
            = CreateWindowW(u"static", u"", WS_POPUP, 0, 150, 176, 12, nullptr, nullptr, nullptr, nullptr);
        m_unpaid
            = CreateWindowW(u"static", u"", WS_POPUP, 0, 164, 176, 12, nullptr, nullptr, nullptr, nullptr);
        // The day lies in mid-month; the list goes by the month and year alone.
        listMonth = at(2005, 5, 17);
    }

    void TearDown() override
    {
        // The data blocks are reached through the list's rows, so they must be released before the
        // window is destroyed.
        releaseRowData(m_list);
        DestroyWindow(m_list);
        DestroyWindow(m_total);
        DestroyWindow(m_unpaid);
        ObjectStore::close();
        Kernel::unregister_module(m_instance);
        // The clock is a member of this fixture, so the platform must let go of the pointer before
        // the object is destroyed.
        Kernel::set_clock(nullptr);
    }

    void refill() { refillDueList(m_list, m_total, m_unpaid); }
    int rowCount() const { return (int)SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0); }
    int selectionMark() const { return (int)SendMessageW(m_list, LVM_GETSELECTIONMARK, 0, 0); }
    std::u16string rowTitle(int row) const
    {
        // A missing row gives a marker text instead of a null dereference, so a wrong row count
        // shows up as a readable mismatch.
        DueListItem* item = rowDataAt(m_list, row);
        return item ? std::u16string(item->title) : std::u16string(u"<none>");
    }

    HWND m_list { nullptr };
    HWND m_total { nullptr };
    HWND m_unpaid { nullptr };

private:
    TemporaryFolder m_temporary { "app" };
    std::filesystem::path m_folder;
    FixedTestClock m_clock;
    void* m_instance { nullptr };
};
