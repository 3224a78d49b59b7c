// The program on a headless test device, for scenario tests: a state folder
// of the test's own that can be seeded with dues before the program starts,
// a fixed clock (14 May 2005 10:30 local, UTC), and helpers that read the
// main screen on the GUI thread.
#pragma once

#include <aygshell.h>
#include <commctrl.h>
#include <notify.h>
#include <windbase.h>
#include <windows.h>

#include <DueBuilders.h>
#include <DueDatabaseWalk.h>
#include <MenuKeys.h>
#include <PhoneSession.h>
#include <ProgramResources.h>
#include <ProgramRestart.h>
#include <TestDevice.h>

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include "DueList.h"
#include "DueOperations.h"
#include "DueStore.h"
#include "ProgramState.h"
#include "ReminderScheduler.h"
#include "Schema.h"
#include "resource.h"

#include <TemporaryFolder.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Device::Key;

inline SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour = 9, WORD minute = 0)
{
    SYSTEMTIME time {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    return time;
}

// The main screen and its list (GUI thread).
inline HWND mainWindow()
{
    return FindWindowW(u"KestrioClass", u"Vantrel");
}
inline HWND mainList()
{
    return GetDlgItem(mainWindow(), IDC_DUE_LIST);
}

inline constexpr char16_t programPath[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

class ProgramScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
    }

    void TearDown() override
    {
        m_device.reset();
        m_session.reset();
    }

    // Ends the device and empties the state folder, for a test that starts
    // afresh more than once.
    void wipe()
    {
        m_device.reset();
        m_session.reset();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }

    // Stores dues (with their reminders) before the program starts, as a
    // previous run of the program would have left them.
    std::vector<CEOID> seed(std::vector<DueRecord> const& dues)
    {
        // The store is the device's while it runs; seed between runs only.
        m_device.reset();
        Kernel::set_state_folder(m_folder);
        std::filesystem::create_directories(m_folder / "My Documents");
        ObjectStore::open(ObjectStore::store_file_in(m_folder));
        auto resources = program_resources();
        void* instance = Kernel::register_module(
            { programPath, std::basic_string_view<std::byte>(resources.data(), resources.size()) });
        reminderScheduler.setUp((HINSTANCE)instance);
        ensureDatabase();
        std::vector<CEOID> oids;
        for (DueRecord const& record : dues)
            oids.push_back(addDue(record));
        ObjectStore::commit();
        ObjectStore::close();
        Kernel::unregister_module(instance);
        return oids;
    }

    void start(User::ScreenProfile profile = Device::default_screen_profile(),
        char const* localTime = "2005-05-14T10:30:00", std::string const& locale = "en-US")
    {
        Device::TestDeviceOptions options;
        options.profile = profile;
        options.local_time = localTime;
        options.locale = locale;
        options.state_folder = m_folder;
        // The phone's "My Documents" folder, where backups go.
        std::filesystem::create_directories(m_folder / "My Documents");
        // One device at a time: the previous one ends before the next starts.
        m_device.reset();
        m_device = Device::TestDevice::start_program(options);
    }

    // The program inside the whole phone (its home screen and reminder
    // presenter around it), with the regional settings of a locale.
    void startPhone(
        User::ScreenProfile profile, std::string const& locale, char const* localTime = "2005-05-14T10:30:00")
    {
        Device::TestDeviceOptions options;
        options.profile = profile;
        options.local_time = localTime;
        options.locale = locale;
        options.state_folder = m_folder;
        std::filesystem::create_directories(m_folder / "My Documents");
        m_device.reset();
        m_session.reset();
        m_device = Device::TestDevice::start_phone(m_session, options);
    }
    Device::PhoneSession& session() { return *m_session; }

    Device::TestDevice& device() { return *m_device; }
    void press(Key key, int count = 1)
    {
        m_device->press(key, count);
        m_device->wait_for_idle();
    }

    // ---- Reading the program (GUI thread) ------------------------------

    int rowCount()
    {
        return m_device->on_gui([] { return (int)SendMessageW(mainList(), LVM_GETITEMCOUNT, 0, 0); });
    }
    int selectionMark()
    {
        return m_device->on_gui([] { return (int)SendMessageW(mainList(), LVM_GETSELECTIONMARK, 0, 0); });
    }
    int selectedRow()
    {
        return m_device->on_gui(
            [] { return (int)SendMessageW(mainList(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); });
    }
    std::vector<std::u16string> rowTitles()
    {
        return m_device->on_gui([] {
            std::vector<std::u16string> titles;
            int count = (int)SendMessageW(mainList(), LVM_GETITEMCOUNT, 0, 0);
            for (int row = 0; row < count; ++row) {
                DueListItem* item = rowDataAt(mainList(), row);
                titles.push_back(item ? item->title : u"<none>");
            }
            return titles;
        });
    }
    std::string labelText(int id)
    {
        return m_device->on_gui([id] {
            WCHAR text[256] = {};
            GetDlgItemTextW(mainWindow(), id, text, 256);
            return narrow(text);
        });
    }
    // The foreground top-level window's caption and the text of a child.
    std::string windowText(HWND window)
    {
        return m_device->on_gui([window] {
            WCHAR text[512] = {};
            GetWindowTextW(window, text, 512);
            return narrow(text);
        });
    }

    // Moves the list's selection to the row with Up and Down.
    void selectRow(int row)
    {
        if (selectedRow() < 0)
            press(Key::Down);
        if (selectedRow() < 0)
            press(Key::Up);
        for (int step = 0; step < 50 && selectedRow() != row; ++step)
            press(selectedRow() < row ? Key::Down : Key::Up);
        ASSERT_EQ(selectedRow(), row);
        ASSERT_EQ(selectionMark(), row);
    }

    // Every stored due, in PROP_OID order.
    std::vector<DueRecord> storedDues()
    {
        return m_device->on_gui([] {
            std::vector<DueRecord> dues;
            // One walk, each record read as loadDue reads it.
            forEachStoredDue(PROP_OID, [&](CEOID, CEPROPVAL const* values, WORD count) {
                DueRecord record;
                resetDue(record);
                fillDueFromProps(record, values, count);
                dues.push_back(record);
                return true;
            });
            return dues;
        });
    }

    // The oids (as argument texts) of every registered notification.
    std::vector<std::u16string> reminderArguments()
    {
        return m_device->on_gui([] {
            std::vector<std::u16string> arguments;
            DWORD needed = 0;
            CeGetUserNotificationHandles(nullptr, 0, &needed);
            std::vector<HANDLE> handles(needed + 1);
            DWORD count = 0;
            if (!CeGetUserNotificationHandles(handles.data(), (DWORD)handles.size(), &count))
                return arguments;
            for (DWORD i = 0; i < count; ++i) {
                DWORD size = 0;
                CeGetUserNotification(handles[i], 0, &size, nullptr);
                std::vector<BYTE> buffer(size + 16);
                if (!CeGetUserNotification(handles[i], (DWORD)buffer.size(), &size, buffer.data()))
                    continue;
                auto const* header = (CE_NOTIFICATION_INFO_HEADER const*)buffer.data();
                if (header->pcent && header->pcent->lpszArguments)
                    arguments.push_back(header->pcent->lpszArguments);
            }
            return arguments;
        });
    }
    bool hasReminder(CEOID oid)
    {
        std::u16string text;
        for (char c : std::to_string(oid))
            text += (char16_t)c;
        for (auto const& argument : reminderArguments()) {
            if (argument == text)
                return true;
        }
        return false;
    }

    // The pop-up menu a soft key of the topmost soft-key bar opens.
    static HMENU softKeyMenu(Key softKey) { return ::softKeyMenu(softKey == Key::Soft1); }

    // Opens the soft key's menu and chooses the command by its number, going
    // into the sub-menu that holds it, as a user does with the keypad.
    void choose(Key softKey, int command)
    {
        std::vector<unsigned> digits;
        bool found = m_device->on_gui([&] { return digitsFor(softKeyMenu(softKey), command, digits); });
        ASSERT_TRUE(found) << "command " << command << " is not in the soft key's menu";
        press(softKey);
        for (unsigned digit : digits) {
            m_device->press(digit);
            m_device->wait_for_idle();
        }
    }

    // The check marks of "Paid" and "UnPaid" in the main screen's Options
    // pop-up, read without opening it.
    std::pair<bool, bool> statusMarks()
    {
        return m_device->on_gui([] {
            HWND bar = FindWindowW(u"SoftKeyBar", nullptr);
            HMENU options = (HMENU)SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDM_OPTIONS);
            return std::make_pair((GetMenuState(options, IDM_PAID, MF_BYCOMMAND) & MF_CHECKED) != 0,
                (GetMenuState(options, IDM_UNPAID, MF_BYCOMMAND) & MF_CHECKED) != 0);
        });
    }

    // The class of the topmost window that is not a soft-key bar.
    std::string topWindowClass()
    {
        for (auto const& window : m_device->tree().windows) {
            if (window.class_name != "SoftKeyBar")
                return window.class_name;
        }
        return {};
    }
    // A message box (the platform's dialog class with its message text).
    bool questionShown()
    {
        for (auto const& window : m_device->tree().windows) {
            if (window.class_name == "SoftKeyBar")
                continue;
            return window.class_name == "#32770" && window.text == "Vantrel" && !window.children.empty()
                && window.children.front().class_name == "MessageText";
        }
        return false;
    }
    // The text of the message box on top, empty when none is.
    std::string messageBoxText()
    {
        for (auto const& window : m_device->tree().windows) {
            if (window.class_name == "SoftKeyBar")
                continue;
            if (window.class_name == "#32770" && !window.children.empty()
                && window.children.front().class_name == "MessageText")
                return window.children.front().text;
            return {};
        }
        return {};
    }
    int topLevelWindowCount() { return (int)m_device->tree().windows.size(); }

    std::filesystem::path const& folder() const { return m_folder; }
    std::filesystem::path backupFile() const { return m_folder / "My Documents" / "Vantrel.dat"; }

    // Writes the screen as a PNG into the folder VANTREL_SHOTS names, when
    // it is set (to look at the screens; nothing is compared).
    void screenshot(char const* name)
    {
        char const* folder = getenv("VANTREL_SHOTS");
        if (!folder || !*folder)
            return;
        std::filesystem::create_directories(folder);
        Device::write_png(m_device->frame(), std::filesystem::path(folder) / name);
    }

private:
    TemporaryFolder m_temporary { "scenario" };
    std::filesystem::path m_folder;
    std::unique_ptr<Device::PhoneSession> m_session;
    std::unique_ptr<Device::TestDevice> m_device;
};
