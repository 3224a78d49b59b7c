// The script runner: every bad line is reported with its number before
// anything runs, and a good script drives the device, writes its files and
// moves the clock.
#include <ScriptRunner.h>
#include <TestDevice.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

using Device::DialogTemplateBuilder;
using Device::TestDevice;

namespace {

TEST(ScriptTest, BadLinesAreReportedWithTheirNumber)
{
    struct Case {
        char const* script;
        int line;
        // Only a part of the message, searched for with find, so the wording around it may change
        // without breaking the row.
        char const* message_part;
    } const cases[] = {
        { "wait\njump\n", 2, "unknown command 'jump'" },
        { "key\n", 1, "usage: key NAME [COUNT]" },
        { "key sideways\n", 1, "unknown key 'sideways'" },
        { "key down 0\n", 1, "from 1 to 1000" },
        { "key down many\n", 1, "from 1 to 1000" },
        { "key down 2 3\n", 1, "usage" },
        { "type hello\n", 1, "usage: type \"TEXT\"" },
        { "type \"open\n", 1, "no closing quote" },
        { "type \"a\\q\"\n", 1, "unknown escape" },
        { "# note\n\nscreenshot shot.jpg\n", 3, "must end in .png" },
        { "tree out.txt\n", 1, "must end in .json" },
        { "hold back\n", 1, "usage: hold NAME MS" },
        { "hold back 0\n", 1, "from 1 to 60000" },
        { "hold wink 100\n", 1, "unknown key 'wink'" },
        { "clock yesterday\n", 1, "not a local time" },
        { "clock 2005-02-30T10:00\n", 1, "not a local time" },
        { "advance -5\n", 1, "at least 0" },
        { "wait now\n", 1, "usage: wait" },
    };
    for (auto const& row : cases) {
        std::istringstream input(row.script);
        auto parsed = Device::parse_script(input);
        ASSERT_TRUE(parsed.error) << row.script;
        EXPECT_EQ(parsed.error->line, row.line) << row.script;
        EXPECT_NE(parsed.error->message.find(row.message_part), std::string::npos)
            << row.script << " -> " << parsed.error->message;
        EXPECT_TRUE(parsed.commands.empty()) << "nothing of a bad script runs";
    }
}

TEST(ScriptTest, GoodLinesParse)
{
    std::istringstream input(
        "  # comment\nkey 7\nkey soft1 3\ntype \"a \\\"b\\\"\"\nclock 2005-05-14 09:30\nadvance 60\nquit\n");
    auto parsed = Device::parse_script(input);
    ASSERT_FALSE(parsed.error) << parsed.error->to_string();
    // The text has seven lines, but the comment yields no command; quit counts as one.
    ASSERT_EQ(parsed.commands.size(), 6u);
    // A digit key is identified by the code of its character.
    EXPECT_EQ(parsed.commands[0].key, unsigned('7'));
    EXPECT_EQ(parsed.commands[1].count, 3);
    EXPECT_EQ(parsed.commands[1].line, 3);
    EXPECT_EQ(parsed.commands[2].typed, u"a \"b\"");
    EXPECT_EQ(parsed.commands[3].time->hour, 9);
    EXPECT_EQ(parsed.commands[4].seconds, 60);
}

// Shared by both fields of the form, so it holds all text typed since the test cleared it,
// whichever field received it.
std::u16string g_text;

LRESULT CALLBACK field_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CHAR) {
        g_text += char16_t(wparam);
        // The text is also made the window's own text, because that is what the tree file reports.
        SetWindowTextW(hwnd, g_text.c_str());
        return 0;
    }
    // WM_GETDLGCODE gets the default answer here, so the dialog manager keeps the arrow keys and
    // Down moves the focus from field 31 to field 32.
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

INT_PTR CALLBACK form_proc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

TEST(ScriptTest, ScriptDrivesTheDeviceAndWritesItsFiles)
{
    g_text.clear();
    auto device = TestDevice::start([] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = field_proc;
        wc.lpszClassName = u"Field";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc);
        auto dialog_template = DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Form")
                                   .item(u"Field", u"", 31, WS_TABSTOP, 0, 0, 100, 12)
                                   .item(u"Field", u"", 32, WS_TABSTOP, 0, 20, 100, 12)
                                   .build();
        return int(DialogBoxIndirectParamW(
            nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, form_proc, 0));
    });
    auto folder = device->state_folder();
    // The order matters: "key down" has to come before the typing for the text to land in field
    // 32, and the screenshot after "quit" is there only to prove that it is not taken.
    std::string script = "key down\n"
                         "type \"hi\"\n"
                         "tree "
        + (folder / "tree.json").string()
        + "\n"
          "screenshot "
        + (folder / "shot.png").string()
        + "\n"
          "clock 2006-01-02T03:04\n"
          "advance 60\n"
          "quit\n"
          "screenshot "
        + (folder / "after-quit.png").string() + "\n";
    std::istringstream input(script);
    auto parsed = Device::parse_script(input);
    ASSERT_FALSE(parsed.error);
    std::ostringstream timing;
    Device::ScriptOptions options;
    // With timing on, each command run is expected to leave a line with its line number and text
    // in the stream, which is checked at the end.
    options.timing = true;
    options.timing_output = &timing;
    auto failure = Device::run_script(device->device(), parsed.commands, options);
    ASSERT_FALSE(failure) << failure->to_string();

    std::ifstream tree_file(folder / "tree.json");
    std::stringstream tree;
    tree << tree_file.rdbuf();
    // The id and the text are matched as neighbours, so "hi" in field 31 would not pass.
    EXPECT_NE(tree.str().find("\"id\":32,\"text\":\"hi\""), std::string::npos) << tree.str();
    EXPECT_NE(tree.str().find("\"focused\":true"), std::string::npos);

    std::ifstream png(folder / "shot.png", std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(folder / "after-quit.png")) << "quit ends the script";

    auto local = device->on_gui([] {
        SYSTEMTIME time;
        GetLocalTime(&time);
        return time;
    });
    EXPECT_EQ(local.wYear, 2006);
    EXPECT_EQ(local.wHour, 3);
    EXPECT_EQ(local.wMinute, 5) << "set to 03:04, then advanced a minute";
    EXPECT_NE(timing.str().find("line 2: type \"hi\": "), std::string::npos) << timing.str();
}

TEST(ScriptTest, AFailingCommandNamesItsLine)
{
    // A program without a window is enough, since the script only waits and takes a picture.
    auto device = TestDevice::start([] {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    });
    // Parsing accepts this path because it ends in .png; that the folder does not exist shows only
    // when the command runs.
    std::istringstream input("wait\nscreenshot /nonexistent-folder/x.png\n");
    auto parsed = Device::parse_script(input);
    ASSERT_FALSE(parsed.error);
    auto failure = Device::run_script(device->device(), parsed.commands);
    ASSERT_TRUE(failure);
    // The failure takes its line from the parsed command, here the second line, after a wait that
    // succeeded.
    EXPECT_EQ(failure->line, 2);
    EXPECT_NE(failure->message.find("cannot write"), std::string::npos) << failure->message;
}

}
