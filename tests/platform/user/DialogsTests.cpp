// Dialog manager conformance: templates to windows and their rectangles, the
// message order of dialog creation, modal nesting with owner disabling and
// EndDialog results, activation and focus messages, and the Smartphone
// keyboard rules (Up/Down between tab stops, WM_GETDLGCODE, Back as
// IDCANCEL, hot keys first, a dialog without focus).
#include "Recorder.h"

#include <TestDevice.h>

#include <kernel/Environment.h>

#include <gtest/gtest.h>

#include <windows.h>

using Device::DialogTemplateBuilder;
using Device::Key;
using Device::TestDevice;

namespace {

// What the test dialog procedures do, set by each test.
struct Script {
    // Makes test_proc answer an activation with SetFocus(nullptr) and TRUE, so the dialog is
    // active while no control has the focus.
    bool drop_focus_on_activate { false };
    bool end_in_init { false };
    bool destroy_in_init { false };
    // What test_proc passes to EndDialog on IDCANCEL. A test changes it when it must tell this
    // dialog's result from another one.
    INT_PTR cancel_result { IDCANCEL };
    // While this is empty, command 900 is not handled. The nested dialog is built straight from
    // these bytes, so they must be in place before the command is posted.
    std::vector<uint8_t> nested_template;
    // Starts at a value that is neither the nested dialog's 42 nor one of the failure results 0
    // and -1, so a nested run that has not returned is recognizable.
    INT_PTR nested_result { -100 };
    // Starts true, the opposite of what the test expects, so the check fails if nested_proc never
    // saw WM_INITDIALOG.
    bool owner_enabled_in_nested { true };
    int hot_key_vk { 0 };
};
// Shared by the tests and both dialog procedures. A test fills it before it starts the device,
// because WM_INITDIALOG reads it as soon as the dialog opens.
Script script;

// For a popup dialog GetParent gives the owner, so the owner's enabled state is sampled while the
// nested dialog is still opening. Back arrives here as IDCANCEL and ends the dialog with 42, which
// DialogBoxIndirectParamW returns to test_proc.
INT_PTR CALLBACK nested_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    Recorder::record(dialog, message, wparam, lparam);
    if (message == WM_INITDIALOG) {
        script.owner_enabled_in_nested = IsWindowEnabled(GetParent(dialog));
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 42);
        return TRUE;
    }
    return FALSE;
}

// Each message is recorded before it is acted on, so the log also holds those that end or destroy
// the dialog. TRUE tells the dialog manager that the message was handled, and FALSE leaves it to
// the default handling.
INT_PTR CALLBACK test_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    Recorder::record(dialog, message, wparam, lparam);
    switch (message) {
    case WM_INITDIALOG:
        // The id 7 and the empty modifiers show up again in the logged message: a press of
        // VK_ESCAPE is expected as WM_HOTKEY(7,0,27).
        if (script.hot_key_vk)
            RegisterHotKey(dialog, 7, 0, script.hot_key_vk);
        if (script.end_in_init)
            EndDialog(dialog, 55);
        if (script.destroy_in_init)
            DestroyWindow(dialog);
        return TRUE;
    case WM_ACTIVATE:
        // Deactivation is left to the default handling, since the dialog manager saves the focused
        // control at that point.
        if (script.drop_focus_on_activate && LOWORD(wparam) != WA_INACTIVE) {
            SetFocus(nullptr);
            return TRUE;
        }
        return FALSE;
    case WM_USER + 5:
        // A handled message's result is what the procedure stored.
        SetWindowLongW(dialog, DWL_MSGRESULT, 1234);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, script.cancel_result);
            return TRUE;
        }
        // The nested dialog runs its own message loop inside this handler. The call returns only
        // when that dialog has ended, so nested_result keeps its starting value for as long as it
        // is open.
        if (LOWORD(wparam) == 900 && !script.nested_template.empty()) {
            script.nested_result = DialogBoxIndirectParamW(nullptr,
                reinterpret_cast<LPCDLGTEMPLATEW>(script.nested_template.data()), dialog, nested_proc, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Runs the template as a modal dialog under test_proc, and the dialog's result becomes the
// device's exit code. The lambda shares ownership of the bytes, because it needs them after this
// function's own parameter is gone.
std::unique_ptr<TestDevice> run_dialog(std::vector<uint8_t> dialog_template)
{
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(dialog_template));
    return TestDevice::start([shared] {
        Recorder::register_class();
        return int(DialogBoxIndirectParamW(
            nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(shared->data()), nullptr, test_proc, 0));
    });
}

// Three tab stops (ids 11, 12, 13) and a label (14) that is not one.
std::vector<uint8_t> three_controls(uint32_t extra_style = 0, int height = 90)
{
    // The label stands between 12 and 13 in creation order, which is also the tab order, so a move
    // from 12 to 13 proves that a control without WS_TABSTOP is passed over.
    return DialogTemplateBuilder(WS_POPUP | WS_CAPTION | extra_style, 0, 0, 106, height, u"Main")
        .item(Recorder::class_name(), u"one", 11, WS_TABSTOP, 0, 0, 100, 12)
        .item(Recorder::class_name(), u"two", 12, WS_TABSTOP, 0, 20, 100, 12)
        .item(Recorder::class_name(), u"label", 14, 0, 0, 40, 100, 12)
        .item(Recorder::class_name(), u"three", 13, WS_TABSTOP, 0, 60, 100, 12)
        .build();
}

// A .res file holding one dialog template.
std::vector<uint8_t> res_file_with_dialog(uint16_t id, std::vector<uint8_t> const& data)
{
    // Values are written low byte first, as the format requires: 0x0409 becomes 09 04. A dword is
    // two words, the low one first.
    std::vector<uint8_t> out;
    auto word = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto dword = [&](uint32_t v) {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    };
    // The fields add up to the 32 bytes that the second dword states: two dwords, four words, a
    // dword, two words and two dwords. The 0xFFFF words mark the type and the name as numbers
    // instead of strings.
    auto header = [&](uint32_t size, uint16_t type, uint16_t name, uint16_t language) {
        dword(size);
        dword(32);
        word(0xFFFF);
        word(type);
        word(0xFFFF);
        word(name);
        dword(0);
        word(0);
        word(language);
        dword(0);
        dword(0);
    };
    // A 32-bit .res file opens with an empty entry, so the dialog is the second one. Type 5 is
    // RT_DIALOG.
    header(0, 0, 0, 0);
    header(uint32_t(data.size()), 5, id, 0x0409);
    out.insert(out.end(), data.begin(), data.end());
    // Entries are aligned to 4 bytes, but the padding is not counted in the header's size: 30
    // bytes of data make a file of 94 bytes, padded to 96, while the size field stays 30.
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

class DialogsTest : public ::testing::Test {
protected:
    // The recorder and the script outlive a test, so they are reset here. This runs once per test;
    // a test that starts several devices has to repeat it between them.
    void SetUp() override
    {
        Recorder::reset();
        script = Script {};
    }

    // Searches a fresh window tree for the focused node. -1 means that nothing has the focus and
    // differs from the ids the tests give their controls.
    int focused_id(TestDevice& device)
    {
        auto tree = device.tree();
        auto const* node = User::find_node(tree, [](auto const& n) { return n.focused; });
        return node ? node->id : -1;
    }
};

// Checks the conversion from dialog units to pixels on a whole layout. The list's 106 x 73 units
// become 176 x 154 pixels, so it ends at y 174 on the screen, and a label at x 4 starts at pixel
// 7.
TEST_F(DialogsTest, TemplateUnitsGiveThePhoneLayout)
{
    // The main screen's template: a 106 x 90 dialog whose list and two
    // labels must fit a 176 x 180 client area whole.
    auto device = run_dialog(DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Main")
                                 .item(Recorder::class_name(), u"List1", 1007, WS_TABSTOP, 0, 0, 106, 73)
                                 .item(Recorder::class_name(), u"Unpaid :", 1022, 0, 4, 70, 89, 8)
                                 .item(Recorder::class_name(), u"Total : ", 1021, 0, 4, 77, 89, 8)
                                 .build());
    auto tree = device->tree();
    struct Expected {
        int id;
        User::Rect rect; // screen coordinates: the work area starts at y 20
    } const expected[] = {
        { 1007, { 0, 20, 176, 174 } },
        { 1022, { 7, 168, 155, 185 } },
        { 1021, { 7, 183, 155, 200 } },
    };
    for (auto const& row : expected) {
        auto const* node = User::find_node(tree, [&](auto const& n) { return n.id == row.id; });
        ASSERT_TRUE(node) << row.id;
        EXPECT_EQ(node->rect, row.rect)
            << "control " << row.id << " at " << node->rect.left << "," << node->rect.top << " "
            << node->rect.right << "," << node->rect.bottom;
    }
    // Below the list once it is 148 pixels tall (176 x 180 less 32) and
    // inside the 180-pixel client area.
    auto const* unpaid = User::find_node(tree, [](auto const& n) { return n.id == 1022; });
    auto const* total = User::find_node(tree, [](auto const& n) { return n.id == 1021; });
    // Taking off the 20 pixels above the work area gives client coordinates. The expected
    // rectangles meet both limits exactly: 168 - 20 is 148 and 200 - 20 is 180.
    EXPECT_GE(unpaid->rect.top - 20, 148);
    EXPECT_LE(total->rect.bottom - 20, 180);
}

TEST_F(DialogsTest, CreationMessagesComeInTheDocumentedOrder)
{
    // Both controls measure 50 x 10 units, which is where the 83x21 in the expected WM_SIZE
    // entries comes from.
    auto device = run_dialog(DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Main")
                                 .item(Recorder::class_name(), u"a", 11, WS_TABSTOP, 0, 0, 50, 10)
                                 .item(Recorder::class_name(), u"b", 12, WS_TABSTOP, 0, 20, 50, 10)
                                 .build());
    // The dialog goes on to show, activate and set the focus after WM_INITDIALOG, so the log is
    // complete only once the device is idle.
    device->wait_for_idle();
    // WM_SETFONT to the dialog before its controls exist; each control is
    // created and given the font; WM_INITDIALOG; then the dialog shows,
    // activates and focuses the first tab stop.
    static std::vector<std::string> const expected = {
        "Main:WM_SETFONT",
        "c11:WM_NCCREATE",
        "c11:WM_CREATE",
        "c11:WM_SIZE(83x21)",
        "c11:WM_SHOWWINDOW(1)",
        "c11:WM_SETFONT",
        "c12:WM_NCCREATE",
        "c12:WM_CREATE",
        "c12:WM_SIZE(83x21)",
        "c12:WM_SHOWWINDOW(1)",
        "c12:WM_SETFONT",
        "Main:WM_INITDIALOG",
        "Main:WM_SHOWWINDOW(1)",
        "Main:WM_ACTIVATE(active)",
        "c11:WM_SETFOCUS",
    };
    auto log = device->on_gui([] { return Recorder::log; });
    EXPECT_EQ(log, expected) << "got:\n"
                             << Recorder::describe(log) << "expected:\n"
                             << Recorder::describe(expected);
}

// Covers the results a caller can get without any key press: the value given to EndDialog, -1 when
// the dialog cannot be made or is destroyed while opening, and 0 for an invalid owner. Every block
// starts a device of its own.
TEST_F(DialogsTest, EndDialogResultsAndFailures)
{
    {
        script.end_in_init = true;
        auto device = run_dialog(three_controls());
        EXPECT_EQ(device->exit_code(), 55) << "EndDialog during WM_INITDIALOG ends the run at once";
    }
    {
        // Clears end_in_init from the block before; otherwise EndDialog would run ahead of
        // DestroyWindow in the same message.
        script = {};
        script.destroy_in_init = true;
        auto device = run_dialog(three_controls());
        EXPECT_EQ(device->exit_code(), -1) << "a dialog that destroys itself while opening fails";
    }
    {
        // A template in the resources is read within the resource's bytes: a
        // cut one fails instead of being read past its end.
        std::vector<uint8_t> damaged = three_controls();
        // The resource header takes its size from this vector, so the entry itself is well formed
        // and says 30 bytes. It is the template inside that stops too early.
        damaged.resize(30);
        auto resources = std::make_shared<std::vector<uint8_t>>(res_file_with_dialog(1, damaged));
        auto device = TestDevice::start([resources] {
            Kernel::ModuleInfo module;
            module.device_path = u"\\Windows\\damaged.exe";
            // This points into the shared vector, which the lambda keeps alive until the module
            // has been unregistered.
            module.resources = { reinterpret_cast<std::byte const*>(resources->data()), resources->size() };
            auto instance = static_cast<HINSTANCE>(Kernel::register_module(std::move(module)));
            int result = int(DialogBoxParamW(instance, MAKEINTRESOURCEW(1), nullptr, test_proc, 0));
            Kernel::unregister_module(instance);
            return result;
        });
        EXPECT_EQ(device->exit_code(), -1) << "a damaged template fails";
    }
    {
        // The template is a good one here, so the owner handle is what makes the call fail. The
        // result is 0, unlike the -1 of the blocks around it.
        auto device = TestDevice::start([] {
            auto dialog_template = three_controls();
            return int(
                DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()),
                    reinterpret_cast<HWND>(0x1234), test_proc, 0));
        });
        EXPECT_EQ(device->exit_code(), 0) << "an owner that is not a window gives 0";
    }
    {
        // The template itself is well formed; the failure comes when its single control is
        // created, and it takes the whole dialog with it.
        auto device = TestDevice::start([] {
            auto dialog_template = DialogTemplateBuilder(WS_POPUP, 0, 0, 50, 50, u"x")
                                       .item(u"NoSuchClass", u"", 1, 0, 0, 0, 5, 5)
                                       .build();
            return int(DialogBoxIndirectParamW(
                nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, test_proc, 0));
        });
        EXPECT_EQ(device->exit_code(), -1) << "a control of an unknown class fails the dialog";
    }
}

TEST_F(DialogsTest, NestedModalDialogsDisableTheirOwnerAndReturnTheirResult)
{
    script.nested_template = DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Inner")
                                 .item(Recorder::class_name(), u"x", 21, WS_TABSTOP, 0, 0, 50, 10)
                                 .build();
    // Differs from the nested dialog's 42 and from IDCANCEL, so the exit code shows which dialog
    // ended and with which value.
    script.cancel_result = 7;
    auto device = run_dialog(three_controls());
    HWND outer = device->on_gui([] { return GetActiveWindow(); });
    // Posted, not sent: sending would run the nested dialog's loop inside this call, which could
    // not return before that dialog was closed.
    device->on_gui([outer] { PostMessageW(outer, WM_COMMAND, 900, 0); });
    device->wait_for_idle();
    EXPECT_FALSE(script.owner_enabled_in_nested);
    EXPECT_FALSE(device->on_gui([outer] { return bool(IsWindowEnabled(outer)); }));
    auto tree = device->tree();
    // Stops the test before windows[0] is read from a tree that lacks one of the two dialogs. The
    // inner dialog is expected first.
    ASSERT_GE(tree.windows.size(), 2u);
    EXPECT_EQ(tree.windows[0].text, "Inner");
    EXPECT_TRUE(tree.windows[0].active);

    // Drops the messages of opening, so that what follows holds just the switch back to the outer
    // dialog.
    device->on_gui([] { Recorder::log.clear(); });
    // Back becomes IDCANCEL for the active inner dialog. nested_proc ends it with 42, the call
    // waiting in test_proc returns, and nested_result is set.
    device->press(Key::Back);
    device->wait_for_idle();
    EXPECT_EQ(script.nested_result, 42);
    EXPECT_TRUE(device->on_gui([outer] { return bool(IsWindowEnabled(outer)); }));
    EXPECT_EQ(device->on_gui([] { return GetActiveWindow(); }), outer);
    // The inner dialog is deactivated and the outer one activated again, and
    // the focus returns to the control that had it.
    auto log = device->on_gui([] { return Recorder::log; });
    // Keeps the activations and WM_SETFOCUS in the order they came; other messages, WM_KILLFOCUS
    // among them, are left out of the comparison.
    std::vector<std::string> activations;
    for (auto const& entry : log) {
        if (entry.find("WM_ACTIVATE") != std::string::npos || entry.find("WM_SETFOCUS") != std::string::npos)
            activations.push_back(entry);
    }
    static std::vector<std::string> const expected
        = { "Inner:WM_ACTIVATE(inactive)", "Main:WM_ACTIVATE(active)", "c11:WM_SETFOCUS" };
    EXPECT_EQ(activations, expected) << Recorder::describe(activations);

    // The outer dialog is active again, so this second Back reaches test_proc and ends the run
    // with cancel_result.
    device->press(Key::Back);
    device->wait_for_idle();
    EXPECT_EQ(device->exit_code(), 7);
}

// The steps build on one another. From 11, Down goes to 12, then past the label to 13, then wraps
// to 11; Up wraps back to 13 and goes on to 12.
TEST_F(DialogsTest, UpAndDownMoveBetweenTabStopsAndWrap)
{
    auto device = run_dialog(three_controls());
    struct Step {
        Key key;
        int focused;
    } const steps[] = {
        { Key::Down, 12 },
        { Key::Down, 13 },
        { Key::Down, 11 },
        { Key::Up, 13 },
        { Key::Up, 12 },
    };
    EXPECT_EQ(focused_id(*device), 11);
    for (auto const& step : steps) {
        device->press(step.key);
        EXPECT_EQ(focused_id(*device), step.focused);
    }
}

TEST_F(DialogsTest, ControlsThatAskForArrowsKeepThem)
{
    // Set before the dialog starts, so that control 11 already gives this answer when the first
    // key is handled.
    Recorder::set_dialog_code(11, DLGC_WANTARROWS);
    auto device = run_dialog(three_controls());
    device->on_gui([] { Recorder::log.clear(); });
    device->press(Key::Down);
    EXPECT_EQ(focused_id(*device), 11);
    auto log = device->on_gui([] { return Recorder::log; });
    // 40 is VK_DOWN. An unchanged focus alone would also fit a key that got lost, so the log has
    // to show that the control received it.
    EXPECT_NE(std::find(log.begin(), log.end(), "c11:WM_KEYDOWN(40)"), log.end()) << Recorder::describe(log);
}

// Three devices show who gets Back first: a registered hot key, then a focused control that wants
// every key, and otherwise the dialog, as IDCANCEL.
TEST_F(DialogsTest, BackCancelsUnlessAHotKeyOrTheControlTakesIt)
{
    {
        auto device = run_dialog(three_controls());
        device->press(Key::Back);
        device->wait_for_idle();
        EXPECT_EQ(device->exit_code(), IDCANCEL);
    }
    {
        // Starts the second device from a clean state. The dialog code is set after the reset and
        // before the dialog opens.
        Recorder::reset();
        script = {};
        Recorder::set_dialog_code(11, DLGC_WANTALLKEYS);
        auto device = run_dialog(three_controls());
        device->press(Key::Back);
        device->wait_for_idle();
        // The exit code is empty while the dialog is still running, so this means that Back did
        // not close it.
        EXPECT_FALSE(device->exit_code().has_value()) << "the control wants every key";
        auto log = device->on_gui([] { return Recorder::log; });
        EXPECT_NE(std::find(log.begin(), log.end(), "c11:WM_KEYDOWN(27)"), log.end());
    }
    {
        Recorder::reset();
        script = {};
        // VK_ESCAPE is the key code Back arrives with, 27 in the log entries. test_proc registers
        // it during WM_INITDIALOG, before any key is pressed.
        script.hot_key_vk = VK_ESCAPE;
        auto device = run_dialog(three_controls());
        device->press(Key::Back);
        device->wait_for_idle();
        EXPECT_FALSE(device->exit_code().has_value()) << "a hot key takes Back before the dialog sees it";
        auto log = device->on_gui([] { return Recorder::log; });
        // The counts must be exactly one, so a hot key reported twice fails as well. 4096 is
        // MOD_KEYUP (0x1000), which sets the release apart from the press.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Main:WM_HOTKEY(7,0,27)"), 1) << Recorder::describe(log);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Main:WM_HOTKEY(7,4096,27)"), 1)
            << "the release carries MOD_KEYUP";
    }
}

TEST_F(DialogsTest, WithoutFocusNavigationKeysGoToTheFirstTabStop)
{
    // Control 11 asks for arrows, so this shows that the key is delivered after the focus has been
    // placed. Down gives 11 the focus and then reaches it as WM_KEYDOWN, without moving on to 12.
    script.drop_focus_on_activate = true;
    Recorder::set_dialog_code(11, DLGC_WANTARROWS);
    auto device = run_dialog(three_controls());
    EXPECT_EQ(focused_id(*device), -1);
    device->on_gui([] { Recorder::log.clear(); });
    device->press(Key::Down);
    EXPECT_EQ(focused_id(*device), 11);
    auto log = device->on_gui([] { return Recorder::log; });
    EXPECT_NE(std::find(log.begin(), log.end(), "c11:WM_KEYDOWN(40)"), log.end()) << Recorder::describe(log);
}

// A character typed while no control has the focus reaches the first tab
// stop when that control takes characters (a field opened without a focus
// still gets what the user types at once); a first tab stop that does not
// take characters leaves the focus where it was.
TEST_F(DialogsTest, WithoutFocusATypedCharacterGoesToAFirstTabStopThatTakesIt)
{
    struct Case {
        char const* name;
        // What control 11 answers to WM_GETDLGCODE. In the last row it wants arrows but no
        // characters, so a typed character must not give it the focus.
        LRESULT first_code;
        int focused_after;
        bool reaches_first;
    };
    static Case const cases[] = {
        { "a field", DLGC_WANTCHARS, 11, true },
        { "a control that wants every key", DLGC_WANTALLKEYS, 11, true },
        { "a control without characters", DLGC_WANTARROWS, -1, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has run only once for the whole test, so each row clears the previous row's log
        // and settings itself before it starts a device.
        Recorder::reset();
        script = Script {};
        script.drop_focus_on_activate = true;
        Recorder::set_dialog_code(11, c.first_code);
        auto device = run_dialog(three_controls());
        ASSERT_EQ(focused_id(*device), -1);
        device->on_gui([] { Recorder::log.clear(); });
        device->type(u"R");
        device->wait_for_idle();
        EXPECT_EQ(focused_id(*device), c.focused_after);
        auto log = device->on_gui([] { return Recorder::log; });
        // 82 is the character code of R. The log is checked besides the focus, because the
        // character could be lost while the focus moves.
        bool reached = std::find(log.begin(), log.end(), "c11:WM_CHAR(82)") != log.end();
        EXPECT_EQ(reached, c.reaches_first) << Recorder::describe(log);
    }
}

// A dialog activated again gets back the control it had when it lost the
// activation, as the dialog manager saves and restores the focus around
// WM_ACTIVATE, also when its procedure handles WM_ACTIVATE by dropping the
// focus (as a screen does that leaves the choice to the keypad). Another
// top-level window (a home screen) takes the activation in between.
TEST_F(DialogsTest, ReactivatedDialogGetsBackTheFocusItHad)
{
    for (bool drops_focus : { false, true }) {
        SCOPED_TRACE(drops_focus ? "procedure drops the focus" : "procedure leaves WM_ACTIVATE alone");
        Recorder::reset();
        script = Script {};
        script.drop_focus_on_activate = drops_focus;
        auto device = run_dialog(three_controls());
        device->press(Key::Down);
        device->press(Key::Down);
        int before = focused_id(*device);
        // Two presses of Down end on different controls. With the focus on 11 at the start they
        // lead to 12 and 13; with no focus the first press only reaches 11 and the second goes to
        // 12.
        ASSERT_EQ(before, drops_focus ? 12 : 13);
        HWND dialog = device->on_gui([] { return GetActiveWindow(); });
        // WS_VISIBLE makes the new window take the activation at once, which is when the dialog
        // has to remember its focused control.
        HWND other = device->on_gui([] {
            return CreateWindowW(Recorder::class_name(), u"Other", WS_POPUP | WS_VISIBLE, 0, 0, 176, 220,
                nullptr, nullptr, nullptr, nullptr);
        });
        ASSERT_EQ(device->on_gui([] { return GetActiveWindow(); }), other);
        EXPECT_EQ(device->on_gui([] { return GetFocus(); }), other) << "the focus went with the activation";

        // Clearing the log and switching happen in one call, so nothing can be recorded between
        // them and the log starts with the switch.
        device->on_gui([dialog] {
            Recorder::log.clear();
            SetForegroundWindow(dialog);
        });
        device->wait_for_idle();
        EXPECT_EQ(focused_id(*device), before);
        auto log = device->on_gui([] { return Recorder::log; });
        // Searching for FOCUS catches both WM_SETFOCUS and WM_KILLFOCUS, so a stop at another
        // control on the way would show as an extra entry.
        std::vector<std::string> focus_moves;
        for (auto const& entry : log) {
            if (entry.find("WM_ACTIVATE") != std::string::npos || entry.find("FOCUS") != std::string::npos)
                focus_moves.push_back(entry);
        }
        std::string const control = "c" + std::to_string(before);
        // The same list holds for both runs: a procedure that drops the focus on WM_ACTIVATE does
        // not prevent the saved control from getting it back. The other window is deactivated and
        // loses the focus before the dialog becomes active.
        std::vector<std::string> const expected = { "Other:WM_ACTIVATE(inactive)", "Other:WM_KILLFOCUS",
            "Main:WM_ACTIVATE(active)", control + ":WM_SETFOCUS" };
        EXPECT_EQ(focus_moves, expected) << Recorder::describe(focus_moves);
        device->on_gui([other] { DestroyWindow(other); });
    }
}

TEST_F(DialogsTest, ScrollingDialogBringsTheFocusedControlIntoView)
{
    // At 158 units the dialog is taller than the work area, and the last control, at 141 units,
    // starts out of sight. The tab order runs from top to bottom.
    auto dialog_template
        = DialogTemplateBuilder(WS_POPUP | WS_CAPTION | WS_VSCROLL, 0, 0, 106, 158, u"Editor")
              .item(Recorder::class_name(), u"top", 11, WS_TABSTOP, 3, 10, 90, 12)
              .item(Recorder::class_name(), u"middle", 12, WS_TABSTOP, 3, 64, 90, 12)
              .item(Recorder::class_name(), u"bottom", 13, WS_TABSTOP, 3, 141, 90, 12)
              .build();
    auto device = run_dialog(dialog_template);
    // Full screen, as SHInitDialog makes it.
    device->on_gui([] {
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        // Shrinks the window to the visible area, y 20 to 200, while the controls keep their
        // places, so there is something to scroll.
        MoveWindow(
            GetActiveWindow(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    });
    // Takes a new tree on every call, because scrolling moves the controls. The rectangle is
    // returned by value, as the node belongs to a tree that ends with the call.
    auto bottom_rect = [&] {
        auto tree = device->tree();
        return User::find_node(tree, [](auto const& n) { return n.id == 13; })->rect;
    };
    EXPECT_GT(bottom_rect().bottom, 200) << "starts below the screen";
    device->press(Key::Down, 2);
    EXPECT_EQ(focused_id(*device), 13);
    auto rect = bottom_rect();
    // The whole control has to be inside the work area, not just its top edge.
    EXPECT_GE(rect.top, 20);
    EXPECT_LE(rect.bottom, 200);
    // Down on the last tab stop wraps to the first, which now lies above the visible part, so the
    // dialog has to scroll the other way.
    device->press(Key::Down);
    EXPECT_EQ(focused_id(*device), 11);
    auto tree = device->tree();
    // The control lies 10 units below the top of the dialog, so a full scroll back would put it
    // lower than 20. A top of exactly 20 shows that scrolling stopped as soon as the control was
    // in view.
    EXPECT_EQ(User::find_node(tree, [](auto const& n) { return n.id == 11; })->rect.top, 20)
        << "scrolled back just enough";
}

TEST_F(DialogsTest, DialogSlotsAndMessageResults)
{
    auto device = run_dialog(three_controls());
    // Filled in one call on the GUI side, where GetActiveWindow finds the dialog, and returned by
    // value so that the checks can run in the test.
    struct Result {
        LRESULT handled;
        LONG_PTR user_by_pointer;
        LONG user_by_long;
        LONG_PTR procedure;
        LRESULT font;
        RECT mapped;
    };
    auto result = device->on_gui([] {
        HWND dialog = GetActiveWindow();
        Result r {};
        // test_proc stores 1234 in DWL_MSGRESULT and returns TRUE. The sender must get the stored
        // value, not the TRUE.
        r.handled = SendMessageW(dialog, WM_USER + 5, 0, 0);
        // Writes through one name and reads through the other, then the reverse with a new value,
        // so two separate slots could not pass.
        SetWindowLongW(dialog, DWL_USER, 77);
        r.user_by_pointer = GetWindowLongPtrW(dialog, DWLP_USER);
        SetWindowLongPtrW(dialog, DWLP_USER, 78);
        r.user_by_long = GetWindowLongW(dialog, DWL_USER);
        r.procedure = GetWindowLongPtrW(dialog, DWLP_DLGPROC);
        r.font = SendMessageW(dialog, WM_GETFONT, 0, 0);
        // The four edges are converted one by one, horizontal and vertical at their own scales: 4
        // becomes 7 and 106 becomes 176 across, 8 becomes 17 and 90 becomes 190 down.
        r.mapped = { 4, 8, 106, 90 };
        MapDialogRect(dialog, &r.mapped);
        return r;
    });
    EXPECT_EQ(result.handled, 1234);
    EXPECT_EQ(result.user_by_pointer, 77) << "DWL_USER and DWLP_USER name one slot";
    EXPECT_EQ(result.user_by_long, 78);
    EXPECT_EQ(result.procedure, reinterpret_cast<LONG_PTR>(&test_proc));
    EXPECT_NE(result.font, 0) << "the template's font";
    EXPECT_EQ(result.mapped.left, 7);
    EXPECT_EQ(result.mapped.top, 17);
    EXPECT_EQ(result.mapped.right, 176);
    EXPECT_EQ(result.mapped.bottom, 190);
}

// A window made with CreateWindowW is a dialog when its class procedure is
// DefDlgProcW, as the dialog class's own windows are: its DWL_ slots,
// MapDialogRect and EndDialog work on it. A plain window is refused.
TEST_F(DialogsTest, AWindowOfADialogClassIsADialog)
{
    // The starting -1 is neither the stored 77 nor the 0 of a window without the slot, so a run
    // that never got as far as reading it fails in both rows.
    struct Seen {
        LONG user { -1 };
        BOOL mapped { FALSE };
        LONG mapped_right { 0 };
        BOOL ended { FALSE };
        DWORD end_error { 0 };
    };
    struct Case {
        char const* name;
        WNDPROC procedure;
        int extra;
        bool dialog;
    } static const cases[] = {
        { "class procedure DefDlgProcW", DefDlgProcW, DLGWINDOWEXTRA, true },
        { "class procedure DefWindowProcW", DefWindowProcW, 0, false },
    };
    for (auto const& row : cases) {
        // Static, so that the lambda can use both without capturing them. They outlive a row and
        // are therefore set again before each device starts.
        static Seen seen;
        static Case const* current;
        seen = {};
        current = &row;
        auto device = TestDevice::start([] {
            WNDCLASSW wc {};
            wc.lpfnWndProc = current->procedure;
            // DLGWINDOWEXTRA reserves the space in the window that the DWL_ slots occupy; the
            // plain class reserves none.
            wc.cbWndExtra = current->extra;
            wc.lpszClassName = u"MadeByHand";
            RegisterClassW(&wc);
            HWND window = CreateWindowW(
                u"MadeByHand", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
            SetWindowLongW(window, DWL_USER, 77);
            seen.user = GetWindowLongW(window, DWL_USER);
            RECT rect { 0, 0, 100, 0 };
            seen.mapped = MapDialogRect(window, &rect);
            seen.mapped_right = rect.right;
            // Cleared so that end_error can only come from EndDialog and not from one of the calls
            // before it, such as the SetWindowLongW that a plain window refuses.
            SetLastError(0);
            seen.ended = EndDialog(window, 5);
            seen.end_error = GetLastError();
            // The window goes first, because a class cannot be unregistered while a window of it
            // exists.
            DestroyWindow(window);
            UnregisterClassW(u"MadeByHand", nullptr);
            return 0;
        });
        EXPECT_EQ(device->exit_code(), 0);
        SCOPED_TRACE(row.name);
        if (row.dialog) {
            EXPECT_EQ(seen.user, 77) << "DWL_USER keeps its value";
            EXPECT_TRUE(seen.mapped);
            EXPECT_EQ(seen.mapped_right, 166) << "100 units at the 8-point font's base units";
            EXPECT_TRUE(seen.ended);
        } else {
            // Reading a slot that does not exist gives 0, so the 77 written before has gone
            // nowhere.
            EXPECT_EQ(seen.user, 0) << "no DWL_USER slot";
            EXPECT_FALSE(seen.mapped);
            EXPECT_FALSE(seen.ended);
            EXPECT_EQ(seen.end_error, DWORD(ERROR_INVALID_WINDOW_HANDLE));
        }
    }
}

TEST_F(DialogsTest, ModelessDialogFromTheResourcesByName)
{
    // The defaults are the opposite of what is expected, hidden_shown included, so a value that
    // was never filled in fails its check.
    struct Seen {
        bool visible_made { false };
        bool visible_shown { false };
        bool hidden_shown { true };
        bool has_item { false };
        LPARAM init_param { 0 };
        LPARAM first_init_param { 0 };
        bool missing_refused { false };
    };
    // Static because the dialog procedure is a lambda without captures, as it must be to convert
    // to DLGPROC, and has no other way to reach the results.
    static Seen seen;
    seen = {};
    auto visible
        = std::make_shared<std::vector<uint8_t>>(res_file_with_dialog(1, three_controls(WS_VISIBLE)));
    auto hidden = std::make_shared<std::vector<uint8_t>>(res_file_with_dialog(1, three_controls()));
    auto device = TestDevice::start([visible, hidden] {
        Recorder::register_class();
        // Registers the bytes as a module's resources and returns its handle. The module refers to
        // the bytes, which the captured shared pointers keep alive until both modules are
        // unregistered.
        auto load = [](std::vector<uint8_t> const& bytes, char16_t const* path) {
            Kernel::ModuleInfo module;
            module.device_path = path;
            module.resources = { reinterpret_cast<std::byte const*>(bytes.data()), bytes.size() };
            return static_cast<HINSTANCE>(Kernel::register_module(std::move(module)));
        };
        // Both files hold their dialog under id 1, so the module handle alone decides which
        // template is used.
        HINSTANCE shown = load(*visible, u"\\Windows\\shown.exe");
        HINSTANCE unshown = load(*hidden, u"\\Windows\\hidden.exe");
        DLGPROC proc = [](HWND, UINT message, WPARAM, LPARAM lparam) -> INT_PTR {
            if (message == WM_INITDIALOG)
                seen.init_param = lparam;
            return message == WM_INITDIALOG;
        };
        // Modeless: the call returns with the dialog made, no loop of its own.
        HWND dialog = CreateDialogParamW(shown, MAKEINTRESOURCEW(1), nullptr, proc, 77);
        seen.visible_made = IsWindow(dialog);
        seen.visible_shown = IsWindowVisible(dialog);
        seen.has_item = GetDlgItem(dialog, 12) != nullptr;
        // Saved now, because the second dialog's WM_INITDIALOG overwrites init_param with 78.
        seen.first_init_param = seen.init_param;
        HWND quiet = CreateDialogParamW(unshown, MAKEINTRESOURCEW(1), nullptr, proc, 78);
        // A dialog that could not be made counts as shown, so the later check cannot pass just
        // because there is no window.
        seen.hidden_shown = !quiet || IsWindowVisible(quiet);
        // The module holds only id 1, so asking for 2 must give a null handle.
        seen.missing_refused = CreateDialogParamW(shown, MAKEINTRESOURCEW(2), nullptr, proc, 0) == nullptr;
        DestroyWindow(dialog);
        DestroyWindow(quiet);
        Kernel::unregister_module(shown);
        Kernel::unregister_module(unshown);
        return 0;
    });
    EXPECT_EQ(device->exit_code(), 0);
    EXPECT_TRUE(seen.visible_made);
    EXPECT_TRUE(seen.visible_shown) << "a template with WS_VISIBLE is shown";
    EXPECT_FALSE(seen.hidden_shown) << "one without stays hidden";
    EXPECT_TRUE(seen.has_item);
    EXPECT_EQ(seen.first_init_param, 77) << "WM_INITDIALOG carries the caller's value";
    EXPECT_EQ(seen.init_param, 78);
    EXPECT_TRUE(seen.missing_refused) << "no such template";
}

TEST_F(DialogsTest, FindWindowByClassAndTitle)
{
    // The dialog's class is made by hand around DefDlgProcW and named in the template. The
    // messages still reach test_proc, and the modal loop keeps the window open while the searches
    // run.
    auto device = TestDevice::start([] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = u"KestrioClass";
        RegisterClassW(&wc);
        auto dialog_template
            = DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Vantrel", u"KestrioClass")
                  .build();
        return int(DialogBoxIndirectParamW(
            nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, test_proc, 0));
    });
    // A null class or title matches any, and the class name is compared without regard to case.
    // Where both are given both must match, as the last two rows show with one wrong part each.
    struct Case {
        char16_t const* class_name;
        char16_t const* title;
        bool found;
    } const cases[] = {
        { u"KestrioClass", u"Vantrel", true },
        { u"kestrioclass", u"Vantrel", true },
        { nullptr, u"Vantrel", true },
        { u"KestrioClass", nullptr, true },
        { u"KestrioClass", u"Other", false },
        { u"Other", u"Vantrel", false },
    };
    for (auto const& row : cases) {
        HWND found = device->on_gui([&] { return FindWindowW(row.class_name, row.title); });
        EXPECT_EQ(found != nullptr, row.found);
    }
    // The handle that was found is put to use at once, which shows that the search returns a
    // window that can be brought to the front.
    EXPECT_TRUE(
        device->on_gui([] { return bool(SetForegroundWindow(FindWindowW(u"KestrioClass", u"Vantrel"))); }));
}

}
