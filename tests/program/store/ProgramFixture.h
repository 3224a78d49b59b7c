// A headless device for the program's store tests: a fresh state folder with
// its own object store and "My Documents", a fixed clock two hours ahead of
// UTC, the en-US locale, the program registered as a module and the reminder
// scheduler set up for it. Helpers read dues and reminders back.
#pragma once

#include <notify.h>
#include <windbase.h>
#include <windows.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "DueBuilders.h"
#include "DueDatabaseWalk.h"
#include "DueOperations.h"
#include "DueStore.h"
#include "FixedTestClock.h"
#include "ProgramNotifications.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <TemporaryFolder.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline SYSTEMTIME makeTime(
    WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD milliseconds = 0)
{
    SYSTEMTIME time;
    ZeroMemory(&time, sizeof(time));
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

inline bool sameWallClock(SYSTEMTIME const& a, SYSTEMTIME const& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour
        && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// A due with every field set; texts given as UTF-16.
inline DueRecord makeDue(char16_t const* title, SYSTEMTIME date, LONG remind = 0, LONG paid = 0,
    double amount = 0.0, DWORD seriesId = 0, char16_t const* payTo = u"", char16_t const* accountNo = u"",
    char16_t const* notes = u"")
{
    DueRecord due;
    resetDue(due);
    lstrcpynW(due.title, title, DUE_TITLE_LENGTH);
    lstrcpynW(due.payTo, payTo, DUE_PAY_TO_LENGTH);
    lstrcpynW(due.accountNo, accountNo, DUE_ACCOUNT_NO_LENGTH);
    lstrcpynW(due.notes, notes, DUE_NOTES_LENGTH);
    due.dueDate = date;
    due.remind = remind;
    due.paid = paid;
    due.amount = amount;
    due.seriesId = seriesId;
    return due;
}

// One registered notification of the program, as the system keeps it.
struct Reminder {
    HANDLE handle { nullptr };
    std::u16string arguments;
    std::u16string text;
    std::u16string title;
    SYSTEMTIME start {};
    SYSTEMTIME end {};
};

inline constexpr char16_t fixtureProgramPath[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

// Every notification registered for the program's executable.
inline std::vector<Reminder> programReminders()
{
    std::vector<Reminder> reminders;
    forEachProgramNotification(fixtureProgramPath, [&](CE_NOTIFICATION_INFO_HEADER const& header) {
        Reminder reminder;
        reminder.handle = header.hNotification;
        if (header.pcent->lpszArguments)
            reminder.arguments = header.pcent->lpszArguments;
        reminder.start = header.pcent->stStartTime;
        reminder.end = header.pcent->stEndTime;
        if (header.pceun && header.pceun->pwszDialogText)
            reminder.text = header.pceun->pwszDialogText;
        if (header.pceun && header.pceun->pwszDialogTitle)
            reminder.title = header.pceun->pwszDialogTitle;
        reminders.push_back(reminder);
    });
    return reminders;
}

// The reminders registered for one due (its oid as the arguments).
inline std::vector<Reminder> remindersOf(CEOID oid)
{
    std::u16string arguments;
    for (char c : std::to_string(oid))
        arguments += static_cast<char16_t>(c);
    std::vector<Reminder> found;
    for (auto const& reminder : programReminders()) {
        if (reminder.arguments == arguments)
            found.push_back(reminder);
    }
    return found;
}

// Every stored due in PROP_OID order, read through the program's loadDue.
inline std::vector<DueRecord> storedDues()
{
    std::vector<DueRecord> dues;
    std::vector<CEOID> oids;
    forEachStoredDue(PROP_OID, [&](CEOID oid, CEPROPVAL const*, WORD) {
        oids.push_back(oid);
        return true;
    });
    for (CEOID oid : oids)
        dues.push_back(loadDue(oid));
    return dues;
}

inline WORD storedCount()
{
    DueStore store;
    return store.countRecords(DUE_DATABASE_NAME);
}

class ProgramFixture : public ::testing::Test {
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
        ASSERT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
        m_instance = Kernel::register_module({ fixtureProgramPath, {} });
        reminderScheduler.setUp(static_cast<HINSTANCE>(m_instance));
        ensureDatabase();
    }

    void TearDown() override
    {
        ObjectStore::close();
        Kernel::unregister_module(m_instance);
        Kernel::set_clock(nullptr);
    }

    std::filesystem::path const& folder() const { return m_folder; }
    std::filesystem::path documents() const { return m_folder / "My Documents"; }

    // The reset date: GetSystemTime, UTC, not the device's local time.
    static SYSTEMTIME utcNow()
    {
        SYSTEMTIME now;
        GetSystemTime(&now);
        return now;
    }

private:
    TemporaryFolder m_temporary { "program" };
    std::filesystem::path m_folder;
    FixedTestClock m_clock;
    void* m_instance { nullptr };
};
