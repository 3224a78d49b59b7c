// The device: idle means every input handled and everything painted; frames
// carry sequence numbers and the picture; the title bar shows the
// foreground caption; screen profiles change sizes and dialog units.
#include <SystemMessage.h>
#include <TestDevice.h>
#include <TitleBar.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using Device::DialogTemplateBuilder;
using Device::Key;
using Device::TestDevice;

namespace {

// Runs a small dialog program on a test device and checks what the device shows and reports. The
// dialog's one child window counts its messages, collects typed characters and paints the count as
// a shade of blue, so a test can compare the picture with the count. The window procedure changes
// the two globals on the GUI thread, and the tests read them there through on_gui. Both outlive a
// device, so the fixture resets them before each test starts its own.
int g_steps = 0;
std::u16string g_typed;

// Each Down starts a chain of 50 posted messages; each one counts and
// repaints. The colour shows how far the chain got.
LRESULT CALLBACK chain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // The dialog's keyboard handling asks for this before it acts on a key. Without these flags it
    // would take the arrows for moving the focus, and Down would not arrive here as WM_KEYDOWN.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        // Handling starts at wparam 49 and ends at 0, which posts nothing more: 50 steps for each
        // Down. Every other key is swallowed without a change.
        if (wparam == VK_DOWN)
            PostMessageW(hwnd, WM_USER, 49, 0);
        return 0;
    case WM_CHAR:
        g_typed += char16_t(wparam);
        return 0;
    case WM_USER:
        ++g_steps;
        // No erase is needed, as WM_PAINT fills the whole client area. Paint messages yield to
        // posted ones, so several steps may share one paint, but the last step is still followed
        // by one.
        InvalidateRect(hwnd, nullptr, FALSE);
        if (wparam > 0)
            PostMessageW(hwnd, WM_USER, wparam - 1, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT rect;
        GetClientRect(hwnd, &rect);
        // Blue is the low byte of the value pixel() returns, so the pixel equals the count itself:
        // 100 steps read back as 0x000064. Above 255 the colour stops changing.
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, std::min(255, g_steps)));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

INT_PTR CALLBACK plain_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
        // The 3 becomes the result of DialogBoxIndirectParamW and so the program's exit code,
        // which TheDeviceOutlivesItsProgram checks.
        EndDialog(dialog, 3);
        return TRUE;
    }
    return FALSE;
}

std::unique_ptr<TestDevice> start_chain_dialog(Device::TestDeviceOptions options = {})
{
    return TestDevice::start(
        [] {
            WNDCLASSW wc {};
            wc.lpfnWndProc = chain_proc;
            wc.lpszClassName = u"Chain";
            // The class must be registered before the dialog is created, because the template
            // names it for its only item. That item is the sole tab stop and gets the focus, since
            // plain_dialog answers WM_INITDIALOG with TRUE. Its id, 10, is how the tests find it.
            RegisterClassW(&wc);
            auto dialog_template = DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Chains")
                                       .item(u"Chain", u"", 10, WS_TABSTOP, 0, 0, 106, 73)
                                       .build();
            return int(DialogBoxIndirectParamW(nullptr,
                reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, plain_dialog, 0));
        },
        options);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_steps = 0;
        g_typed.clear();
    }
};

TEST_F(DeviceTest, IdleWaitsUntilEveryMessageIsHandledAndPainted)
{
    auto device = start_chain_dialog();
    for (int round = 1; round <= 3; ++round) {
        device->press(Key::Down);
        ASSERT_TRUE(device->wait_for_idle());
        // The point lies inside the child window, which starts at row 20. Three rounds give 50,
        // 100 and 150, all below the cap at 255, so a frame taken too early would show a smaller
        // number.
        EXPECT_EQ(device->on_gui([] { return g_steps; }), 50 * round);
        // The frame shows the state the chain ended in.
        EXPECT_EQ(device->pixel(10, 30), uint32_t(std::min(255, 50 * round))) << round;
    }
}

TEST_F(DeviceTest, FramesAreNumberedAndOnlyChangeWithThePicture)
{
    auto device = start_chain_dialog();
    auto first = device->frame();
    EXPECT_GT(first.sequence, 0u);
    EXPECT_EQ(first.width, 176);
    EXPECT_EQ(first.height, 220);
    device->press(Key::Left); // handled, changes nothing on the screen
    auto same = device->frame();
    EXPECT_EQ(same.sequence, first.sequence);
    device->press(Key::Down);
    auto changed = device->frame();
    EXPECT_GT(changed.sequence, first.sequence);
    EXPECT_NE(changed.pixels, first.pixels);

    // The title bar's clock moves the picture on the minute.
    device->clock().advance_seconds(60);
    device->device().wake();
    auto later = device->frame();
    EXPECT_GT(later.sequence, changed.sequence);

    // Drawing outside WM_PAINT reaches the frame too.
    device->on_gui([] {
        HWND chain = GetDlgItem(GetActiveWindow(), 10);
        // This DC has the child's own coordinates, so the rectangle's corner is screen pixel (0,
        // 20). Nothing is invalidated, so no WM_PAINT follows to cover the patch.
        HDC dc = GetDC(chain);
        RECT rect { 0, 0, 5, 5 };
        FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
        ReleaseDC(chain, dc);
    });
    EXPECT_EQ(device->pixel(0, 20), 0x003399u) << "the highlight colour, RGB(0, 51, 153)";
}

TEST_F(DeviceTest, KeysAndTextFromOtherThreadsArriveInOrder)
{
    auto device = start_chain_dialog();
    std::thread typist([&] { device->type(u"ab"); });
    // Joining first fixes the order: both letters are sent before this thread sends its own. With
    // the two threads running side by side, no single result could be expected.
    typist.join();
    device->type(u"c\u00e9");
    device->wait_for_idle();
    EXPECT_EQ(device->on_gui([] { return g_typed; }), u"abc\u00e9");
}

TEST_F(DeviceTest, TitleBarShowsTheForegroundCaption)
{
    auto device = start_chain_dialog();
    EXPECT_EQ(device->on_gui([] { return Device::title_bar_caption(); }), u"Chains");
    EXPECT_EQ(device->pixel(1, 1), 0x003399u) << "the title bar's own colour";
    EXPECT_FALSE(device->on_gui([] { return Device::title_bar_time(); }).empty());
}

TEST_F(DeviceTest, TheLargerProfileScalesTheScreenAndDialogUnits)
{
    Device::TestDeviceOptions options;
    options.profile = *Device::screen_profile("240x320");
    auto device = start_chain_dialog(options);
    auto frame = device->frame();
    EXPECT_EQ(frame.width, 240);
    EXPECT_EQ(frame.height, 320);
    auto area = device->on_gui([] {
        RECT rect;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
        return rect;
    });
    // The bars take 27 pixels at the top and 320 - 293 = 27 at the bottom; on the 176x220 screen
    // they take 20 each.
    EXPECT_EQ(area.top, 27);
    EXPECT_EQ(area.bottom, 293);
    auto tree = device->tree();
    auto const* chain = User::find_node(tree, [](auto const& n) { return n.id == 10; });
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->rect.width(), 240) << "106 units span the wider screen too";
}

TEST_F(DeviceTest, SystemMessageCoversTheProgramUntilDismissed)
{
    auto device = start_chain_dialog();
    device->on_gui([] { Device::show_system_message(u"Your last change could not be saved.", "disk full"); });
    auto tree = device->tree();
    // An assertion that stops the test, because the next lines index the first window.
    ASSERT_FALSE(tree.windows.empty());
    EXPECT_EQ(tree.windows[0].class_name, "VantrelSystemMessage");
    EXPECT_TRUE(tree.windows[0].active);
    device->press(Key::Down);
    // The count is still 0, so the Down never reached chain_proc.
    EXPECT_EQ(device->on_gui([] { return g_steps; }), 0) << "keys go to the message, not the program";
    device->press(Key::Action);
    tree = device->tree();
    ASSERT_FALSE(tree.windows.empty());
    EXPECT_EQ(tree.windows[0].text, "Chains");
    EXPECT_TRUE(tree.windows[0].active) << "the program's screen takes over again";
}

TEST_F(DeviceTest, AStoreThatCannotBeUsedIsToldAndKept)
{
    // A text file where the object store should be: the phone starts, says
    // so on its screen, and leaves the user's file as it was.
    TemporaryFolder temporary { "bad-store" };
    auto const& folder = temporary.path();
    // An SQLite file begins with a fixed header text, which a run of x lacks, so this cannot be
    // opened as a store.
    std::string junk(4096, 'x');
    {
        // The inner block closes the stream, so all 4096 bytes are on disk before the device
        // starts.
        std::ofstream out(folder / "objectstore.db", std::ios::binary);
        out << junk;
    }
    Device::TestDeviceOptions options;
    options.state_folder = folder;
    {
        // The device lives only in this block. It is shut down before the file is read back, so
        // the comparison also covers whatever is written on the way out.
        auto device = start_chain_dialog(options);
        ASSERT_TRUE(device->device().store_problem().has_value());
        device->device().tell_store_problem();
        auto tree = device->tree();
        ASSERT_FALSE(tree.windows.empty());
        EXPECT_EQ(tree.windows[0].class_name, "VantrelSystemMessage");
        device->press(Key::Action);
        EXPECT_EQ(device->tree().windows[0].text, "Chains");
    }
    std::ifstream in(folder / "objectstore.db", std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, junk);
}

TEST_F(DeviceTest, TheDeviceOutlivesItsProgram)
{
    auto device = start_chain_dialog();
    device->press(Key::Back);
    ASSERT_TRUE(device->wait_for_idle());
    // plain_dialog ends with 3 only for IDCANCEL, so this shows that Back arrived as a cancel. The
    // device still answers the calls below after the program has returned.
    EXPECT_EQ(device->exit_code(), 3);
    EXPECT_TRUE(device->tree().windows.empty());
    EXPECT_FALSE(device->device().program_running());
}

}
