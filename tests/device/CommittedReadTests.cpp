// A read the host asks for while the phone is in the middle of an action
// (an export while a key's changes are not yet committed) runs only once
// those changes are committed: it never sees work the phone may still undo.
#include <TestDevice.h>

#include <gtest/gtest.h>

#include <objectstore/ObjectStore.h>
#include <objectstore/RawConnection.h>
#include <sqlite3.h>
#include <windbase.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

using Device::TestDevice;

namespace {

std::atomic<bool> g_in_action { false };
std::atomic<bool> g_read_asked { false };

LRESULT CALLBACK writer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_KEYDOWN && wparam == VK_UP) {
        // An action that changes the store and takes a while to finish.
        CEOID oid = 0;
        HANDLE database = CeOpenDatabase(&oid, const_cast<LPWSTR>(u"Reads"), 0, 0, nullptr);
        CEPROPVAL value {};
        value.propid = CEPROPID((1u << 16) | CEVT_UI4);
        value.val.ulVal = 7;
        CeWriteRecordProps(database, 0, 1, &value);
        CloseHandle(database);
        g_in_action = true;
        for (int i = 0; i < 500 && !g_read_asked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Long enough for a read queued as input to be waiting behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}

TEST(CommittedRead, AHostReadWaitsForTheActionsCommit)
{
    auto device = TestDevice::start([] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = writer_proc;
        wc.lpszClassName = u"Writer";
        RegisterClassW(&wc);
        CeCreateDatabase(const_cast<LPWSTR>(u"Reads"), 0, 0, nullptr);
        HWND window = CreateWindowW(
            u"Writer", u"Writer", WS_POPUP | WS_VISIBLE, 0, 0, 176, 220, nullptr, nullptr, nullptr, nullptr);
        SetFocus(window);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    });
    ASSERT_TRUE(device->wait_for_idle());
    device->device().key_down(VK_UP);
    while (!g_in_action)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    bool committed = false;
    long long records = -1;
    g_read_asked = true;
    device->device().run_after_commit([&] {
        committed = sqlite3_get_autocommit(ObjectStore::raw_connection()) != 0;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            ObjectStore::raw_connection(), "SELECT count(*) FROM records", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            records = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    });
    EXPECT_TRUE(committed) << "the read ran inside the action's open transaction";
    EXPECT_EQ(records, 1);
    device->device().key_up(VK_UP);
}
