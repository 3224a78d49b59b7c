// The soft-key shell: full-screen dialogs, the menu bar built from its
// definition, soft keys and their pop-up menus, check marks and grayed items
// reached by command, the Back key with and without the override, and the
// phone's message boxes.
#include "ShellFixture.h"

#include <MessageSequence.h>
#include <shell/Menu.h>
#include <user/WindowTree.h>

using Testing::ShellTest;

namespace {

// Plays scripted key presses into dialogs, menus and message boxes and checks what the dialog
// received and what the shell showed. Most tests queue keys and callbacks on m_phone, queue
// end_dialog() last, and then call run_dialog(), during which the script plays. Callbacks copy
// what can be seen only while a window or menu is up into locals, which are checked afterwards
// together with the commands and hot keys gathered in m_record. Other tests call the menu, menu
// bar and image list functions directly, without a script.
std::u16string active_caption()
{
    WCHAR text[64] {};
    GetWindowTextW(GetActiveWindow(), text, 64);
    return text;
}

}

TEST_F(ShellTest, FullScreenDialogAndItsBarBelowTheWorkArea)
{
    std::vector<Shell::BarKey> keys;
    RECT bar_rect {};
    m_phone.then([&] {
        // Read while the dialog is up, because the bar is destroyed together with its window.
        keys = Shell::soft_keys_of(m_record.bar);
        GetWindowRect(m_record.bar, &bar_rect);
    });
    end_dialog();
    run_dialog();
    EXPECT_TRUE(m_record.bar_created);
    // The dialog fills rows 20 to 200 at the full width of 176, and the bar starts exactly where
    // it ends, taking the 20 rows from 200 to 220.
    EXPECT_EQ(m_record.dialog_rect.top, 20);
    EXPECT_EQ(m_record.dialog_rect.bottom, 200);
    EXPECT_EQ(m_record.dialog_rect.right, 176);
    EXPECT_EQ(bar_rect.top, 200);
    EXPECT_EQ(bar_rect.bottom, 220);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].label, u"New");
    EXPECT_EQ(keys[1].label, u"Options");
    EXPECT_EQ(keys[1].command, 40001u);
    EXPECT_TRUE(m_phone.script_done());
}

TEST_F(ShellTest, SubMenuByCommandAndMenuStates)
{
    HMENU options = nullptr;
    m_phone.then([&] {
        // The message finds a soft key's pop-up by the key's command, passed in lParam; a command
        // no key has, such as 99999 below, gives 0.
        options = reinterpret_cast<HMENU>(SendMessageW(m_record.bar, SHCMBM_GETSUBMENU, 0, 40001));
        EXPECT_EQ(GetMenuItemCount(options), 4);
        // By command the calls reach "Paid" inside "Status".
        EXPECT_EQ(CheckMenuItem(options, 40045, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
        // CheckMenuItem() returns the state before the call, so the same call made twice reports
        // unchecked and then checked.
        EXPECT_EQ(CheckMenuItem(options, 40045, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
        EXPECT_EQ(GetMenuState(options, 40045, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
        // This too returns the earlier state; the new one shows only in the GetMenuState() call
        // that follows.
        EXPECT_EQ(EnableMenuItem(options, 40046, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
        EXPECT_EQ(GetMenuState(options, 40046, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
        EXPECT_EQ(EnableMenuItem(options, 12345, MF_BYCOMMAND), -1);
        // For an item with a pop-up, the state carries the number of its items in the second byte:
        // "Status" has 2, so 2 << 8 is combined with MF_POPUP.
        EXPECT_EQ(GetMenuState(options, 0, MF_BYPOSITION), (2u << 8) | MF_POPUP);
        EXPECT_EQ(GetMenuState(options, 12345, MF_BYCOMMAND), 0xFFFFFFFFu);
        EXPECT_EQ(SendMessageW(m_record.bar, SHCMBM_GETSUBMENU, 0, 99999), 0);
    });
    end_dialog();
    run_dialog();
    // Still null if the callback never ran, in which case none of its checks were made.
    ASSERT_TRUE(options);
}

TEST_F(ShellTest, SoftKeySendsItsCommandThenADigitChoosesInASubMenu)
{
    std::vector<Shell::OpenMenu> first_level;
    std::vector<Shell::OpenMenu> second_level;
    m_phone.key(VK_TSOFT2); // "Options"
    m_phone.then([&] { first_level = Shell::open_menus(); });
    m_phone.key('1'); // "Status"
    m_phone.then([&] { second_level = Shell::open_menus(); });
    m_phone.key('2'); // "UnPaid"
    m_phone.then([&] { EXPECT_TRUE(Shell::open_menus().empty()); });
    end_dialog();
    run_dialog();
    // Opening "Options" sends the soft key's own command, 40001, before anything is chosen.
    // "Status" only opens its pop-up and sends nothing, so 40046 from "UnPaid" comes next.
    std::vector<UINT> expected { 40001, 40046 };
    EXPECT_EQ(m_record.commands, expected);
    // One for "Options" and one for "Status".
    EXPECT_EQ(m_record.init_menu_popups, 2);
    ASSERT_EQ(first_level.size(), 1u);
    ASSERT_EQ(first_level[0].items.size(), 4u);
    EXPECT_EQ(first_level[0].items[0].text, u"Status");
    EXPECT_TRUE(first_level[0].items[0].has_popup);
    EXPECT_TRUE(first_level[0].items[2].separator);
    // The menu rises from the soft-key bar at the right.
    EXPECT_EQ(first_level[0].rect.bottom, 200);
    // The bottom edge meets the top of the bar at 200, and the right edge is one pixel short of
    // the screen width of 176.
    EXPECT_EQ(first_level[0].rect.right, 175);
    // The first level stays open under the second, so index 1 is "Status".
    ASSERT_EQ(second_level.size(), 2u);
    EXPECT_EQ(second_level[1].items[1].text, u"UnPaid");
    EXPECT_TRUE(m_phone.script_done());
}

TEST_F(ShellTest, UpDownActionAndBackInAMenu)
{
    m_phone.key(VK_TSOFT2);
    m_phone.key(VK_DOWN); // "Show Dues by Month"
    m_phone.key(VK_UP); // back to "Status"
    m_phone.key(VK_RIGHT); // opens "Status"
    m_phone.key(VK_ESCAPE); // Back closes one level
    m_phone.then([&] { EXPECT_EQ(Shell::open_menus().size(), 1u); });
    m_phone.key(VK_UP); // wraps round to "Exit", past the separator
    m_phone.key(VK_RETURN); // Action chooses it
    m_phone.key(VK_TSOFT1); // "New" opens its menu
    m_phone.key(VK_TSOFT2); // the right soft key cancels it
    end_dialog();
    run_dialog();
    // 40001 comes from the right soft key, 40050 from "Exit" and 40040 from the "New" key. Moving,
    // going back and cancelling send nothing.
    std::vector<UINT> expected { 40001, 40050, 40040 };
    EXPECT_EQ(m_record.commands, expected);
}

TEST_F(ShellTest, CheckMarksAndGrayedItemsAreDrawnAndGrayedCannotBeChosen)
{
    Testing::PhoneTest::Screen screen;
    std::vector<Shell::OpenMenu> open;
    m_phone.then([&] {
        auto options = reinterpret_cast<HMENU>(SendMessageW(m_record.bar, SHCMBM_GETSUBMENU, 0, 40001));
        // Both items are reached by command from "Options", although "UnPaid" (40046) lies one
        // level down in "Status".
        CheckMenuItem(options, 40046, MF_BYCOMMAND | MF_CHECKED);
        EnableMenuItem(options, 40072, MF_BYCOMMAND | MF_GRAYED);
    });
    m_phone.key(VK_TSOFT2);
    m_phone.key('1');
    m_phone.then([&] {
        open = Shell::open_menus();
        // Captured while both menus are open; the pixels are examined after the dialog has ended.
        screen = capture(true);
    });
    m_phone.key(VK_ESCAPE);
    m_phone.key('2'); // the grayed "Show Dues by Month": nothing happens
    m_phone.then([&] { EXPECT_EQ(Shell::open_menus().size(), 1u); });
    // The menu is still open after the grayed item was tried, so it has to be cancelled before the
    // dialog ends.
    m_phone.key(VK_TSOFT2);
    end_dialog();
    run_dialog();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_FALSE(open[0].items[1].enabled);
    EXPECT_FALSE(open[1].items[0].checked);
    EXPECT_TRUE(open[1].items[1].checked);
    // The check mark sits left of the label: ink in the checked row's mark
    // column, none in the unchecked row's.
    auto ink_in = [&](RECT const& menu, int row) {
        // Rows are 19 pixels high below a border of 1, so row 1 starts at menu.top + 20 and is
        // searched from menu.top + 23 to menu.top + 35.
        int top = menu.top + 1 + row * 19;
        for (int y = top + 3; y < top + 16; ++y) {
            for (int x = menu.left + 16; x < menu.left + 25; ++x) {
                uint32_t p = screen.at(x, y);
                // These two colours count as background; a pixel of any other colour is ink.
                if (p != rgb(255, 255, 255) && p != rgb(0, 84, 166))
                    return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(ink_in(open[1].rect, 0));
    EXPECT_TRUE(ink_in(open[1].rect, 1));
    // Only the soft key's own command: the grayed item sent none.
    std::vector<UINT> expected { 40001 };
    EXPECT_EQ(m_record.commands, expected);
}

TEST_F(ShellTest, OverriddenBackReachesTheDialogAsHotKeyAndTheFocusedEdit)
{
    // The focus is put in the edit first, because the overridden Back key is also expected to
    // erase a character there.
    m_phone.then([] { SetFocus(GetDlgItem(GetActiveWindow(), 1008)); });
    m_phone.key(VK_ESCAPE);
    std::u16string text;
    m_phone.then([&] {
        WCHAR buffer[32];
        GetWindowTextW(GetDlgItem(GetActiveWindow(), 1008), buffer, 32);
        text = buffer;
    });
    end_dialog(7);
    EXPECT_EQ(run_dialog(), 7);
    // One press gives two hot keys, for down and up. The high word holds the key and the low word
    // the modifiers, where MOD_KEYUP marks the release.
    ASSERT_EQ(m_record.hot_keys.size(), 2u);
    EXPECT_EQ(HIWORD(m_record.hot_keys[0]), VK_TBACK);
    EXPECT_EQ(LOWORD(m_record.hot_keys[0]) & MOD_KEYUP, 0);
    EXPECT_EQ(LOWORD(m_record.hot_keys[1]) & MOD_KEYUP, MOD_KEYUP);
    // The edit held "Rent", and Back took its last character. It did not cancel the dialog as
    // well, so no command arrived.
    EXPECT_EQ(text, u"Ren");
    EXPECT_TRUE(m_record.commands.empty());
}

TEST_F(ShellTest, WithoutTheOverrideBackCancels)
{
    Testing::g_override_back = false;
    m_phone.key(VK_ESCAPE);
    end_dialog();
    run_dialog();
    // The same key now arrives as an IDCANCEL command and not as a hot key.
    std::vector<UINT> expected { IDCANCEL };
    EXPECT_EQ(m_record.commands, expected);
    EXPECT_TRUE(m_record.hot_keys.empty());
}

TEST_F(ShellTest, PlainSoftKeysSendTheirCommands)
{
    // The buttons of this bar have no pop-ups, so each soft key sends its command and opens
    // nothing that would need closing.
    Testing::g_bar_id = 115;
    m_phone.key(VK_TSOFT1);
    m_phone.key(VK_TSOFT2);
    end_dialog();
    run_dialog();
    std::vector<UINT> expected { 40023, 40026 };
    EXPECT_EQ(m_record.commands, expected);
}

TEST_F(ShellTest, MenuBarDefinitionsThePhoneCannotShowAreRefused)
{
    Testing::TemplateBuilder dialog(WS_POPUP, u"x", 10, 10);
    HWND window = CreateDialogIndirectParamW(
        Testing::g_instance, dialog.get(), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(window);
    SHMENUBARINFO bar {};
    // Each refusal below has a single cause: one thing is wrong at a time and is put right before
    // the next. Here it is the size, which must differ from sizeof(SHMENUBARINFO) for the case to
    // mean anything.
    bar.cbSize = 40;
    bar.hwndParent = window;
    bar.nToolBarId = 115;
    bar.hInstRes = Testing::g_instance;
    EXPECT_FALSE(SHCreateMenuBar(&bar));
    bar.cbSize = sizeof(SHMENUBARINFO);
    // A bar with bitmaps is refused even though its size and definition are now right.
    bar.nBmpId = 103;
    bar.cBmpImages = 1;
    EXPECT_FALSE(SHCreateMenuBar(&bar));
    bar.nBmpId = 0;
    bar.cBmpImages = 0;
    bar.nToolBarId = 116; // three buttons
    EXPECT_FALSE(SHCreateMenuBar(&bar));
    bar.nToolBarId = 999;
    EXPECT_FALSE(SHCreateMenuBar(&bar));
    bar.nToolBarId = 115;
    // Resource 115 with the fields put right succeeds, which shows that the refusals came from the
    // changed fields and not from the window or the instance.
    EXPECT_TRUE(SHCreateMenuBar(&bar));
    EXPECT_TRUE(IsWindow(bar.hwndMB));
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(bar.hwndMB));
}

TEST_F(ShellTest, LoadMenuReadsTheTemplate)
{
    HMENU menu = LoadMenuW(Testing::g_instance, MAKEINTRESOURCEW(114));
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU options = GetSubMenu(menu, 1);
    EXPECT_EQ(GetMenuItemID(options, 1), 40072u);
    WCHAR text[32];
    // The search by command goes down into the pop-ups, and the result is the length without the
    // terminator: 6 for "UnPaid".
    EXPECT_EQ(GetMenuStringW(menu, 40046, text, 32, MF_BYCOMMAND), 6);
    EXPECT_EQ(std::u16string(text), u"UnPaid");
    EXPECT_TRUE(DestroyMenu(menu));
    // The handle is no longer valid after the first call, so destroying it again fails.
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(LoadMenuW(Testing::g_instance, MAKEINTRESOURCEW(4242)), nullptr);
}

class MessageBoxes : public ShellTest { };

TEST_F(MessageBoxes, YesNoOnTheSoftKeysWithTheOwnerDisabled)
{
    int answer = 0;
    // Starts as true so that the test fails if the callback that reads it never runs.
    bool owner_enabled = true;
    std::u16string caption;
    m_phone.then([&] {
        HWND dialog = GetActiveWindow();
        // These steps are queued before MessageBoxW(), which does not return until the box is
        // answered; they play while it waits.
        m_phone.then([&, dialog] {
            owner_enabled = IsWindowEnabled(dialog);
            caption = active_caption();
        });
        m_phone.key(VK_TSOFT1);
        answer = MessageBoxW(dialog, u"The records will be backed up. Select Yes to continue.", u"Vantrel",
            MB_YESNO | MB_ICONQUESTION);
        EXPECT_TRUE(IsWindowEnabled(dialog));
        // No end_dialog() is queued in this test: the callback ends the dialog itself once the box
        // has answered.
        EndDialog(dialog, 0);
    });
    run_dialog();
    EXPECT_EQ(answer, IDYES);
    EXPECT_FALSE(owner_enabled);
    EXPECT_EQ(caption, u"Vantrel");
}

// One message box, the first key pressed in it and the answer expected. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct BoxCase {
    char const* name;
    UINT type;
    UINT key;
    int expected;
};

class MessageBoxKeys : public Testing::PhoneTest, public testing::WithParamInterface<BoxCase> { };

TEST_P(MessageBoxKeys, Answer)
{
    auto const& c = GetParam();
    m_phone.key(c.key);
    // A key that answers nothing leaves the box open: Back closes it then.
    m_phone.key(VK_ESCAPE);
    // For the Action key on a Yes/No box, IDNO comes from the Back key that follows; had Action
    // chosen Yes, the answer would be IDYES.
    EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Error", c.type), c.expected) << c.name;
}

// What Back answers depends on the buttons: No for Yes/No, OK for a lone OK, and Cancel where
// there is one. Action chooses OK but does nothing on a Yes/No box.
INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxKeys,
    testing::Values(BoxCase { "yes_no_right_is_no", MB_YESNO, VK_TSOFT2, IDNO },
        BoxCase { "yes_no_back_is_no", MB_YESNO, VK_ESCAPE, IDNO },
        BoxCase { "yes_no_action_answers_nothing", MB_YESNO, VK_RETURN, IDNO },
        BoxCase { "ok_left", MB_OK, VK_TSOFT1, IDOK }, BoxCase { "ok_back_is_ok", MB_OK, VK_ESCAPE, IDOK },
        BoxCase { "ok_action", MB_OK | MB_ICONHAND, VK_RETURN, IDOK },
        BoxCase { "ok_cancel_back_is_cancel", MB_OKCANCEL, VK_ESCAPE, IDCANCEL },
        BoxCase { "ok_cancel_action_is_ok", MB_OKCANCEL, VK_RETURN, IDOK },
        BoxCase { "retry_cancel_left", MB_RETRYCANCEL, VK_TSOFT1, IDRETRY }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(MessageBoxes, OtherButtonTypesFail)
{
    // Three buttons do not fit on two soft keys, so the call returns 0 without waiting. No key is
    // queued that could close a box.
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Error", MB_YESNOCANCEL), 0);
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Error", MB_ABORTRETRYIGNORE), 0);
    EXPECT_TRUE(m_phone.script_done());
}

TEST_F(ShellTest, OpenMenusShowInTheWindowTree)
{
    User::WindowTree tree;
    m_phone.key(VK_TSOFT2);
    m_phone.key(VK_DOWN);
    m_phone.then([&] { tree = User::build_window_tree(); });
    m_phone.key(VK_TSOFT2);
    end_dialog();
    run_dialog();
    ASSERT_EQ(tree.menus.size(), 1u);
    auto const& items = tree.menus[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Status");
    // The tree lists the items inside "Status" although that pop-up was never opened; only
    // "Options" counts as an open menu.
    ASSERT_EQ(items[0].items.size(), 2u);
    EXPECT_EQ(items[0].items[1].text, "UnPaid");
    EXPECT_EQ(items[0].items[1].command, 40046);
    // Down moved the highlight from "Status" to the item below it.
    EXPECT_TRUE(items[1].highlighted);
    EXPECT_TRUE(items[2].separator);
}

TEST_F(ShellTest, TrackPopupMenuExOnABuiltMenu)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 7, u"Seven"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 5, u"Five"));
    ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
    // 12345 is not a menu handle, so the item is refused and the count stays at 3.
    EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, 12345, u"Bad"));
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    Sequence::Recorder owner;
    m_phone.key('2'); // "More": the separator has no number
    m_phone.key(VK_RETURN);
    // The digit opens "More" and Action takes its first item. TPM_RETURNCMD makes the chosen
    // command, 7, the result; cancelling in the next call gives 0.
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, 0, 200, owner.parent(), nullptr), 7);
    m_phone.key(VK_TSOFT2);
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 40, owner.parent(), nullptr), 0);
    // DeleteMenu() destroys the pop-up along with its item, unlike RemoveMenu(), so the test must
    // not destroy sub itself.
    EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemCount(sub), -1); // destroyed with its item
    EXPECT_TRUE(DestroyMenu(menu));
}

TEST_F(ShellTest, SetSubMenuReplacesASoftKeysPopup)
{
    HMENU replacement = CreatePopupMenu();
    AppendMenuW(replacement, MF_STRING, 41000, u"Only");
    m_phone.then([&] {
        // The soft key's command goes in wParam and the new pop-up in lParam; the result is the
        // pop-up it replaces.
        HMENU previous = reinterpret_cast<HMENU>(
            SendMessageW(m_record.bar, SHCMBM_SETSUBMENU, 40001, reinterpret_cast<LPARAM>(replacement)));
        EXPECT_TRUE(previous);
        EXPECT_EQ(
            reinterpret_cast<HMENU>(SendMessageW(m_record.bar, SHCMBM_GETSUBMENU, 0, 40001)), replacement);
        EXPECT_TRUE(SendMessageW(m_record.bar, SHCMBM_GETMENU, 0, 0));
    });
    m_phone.key(VK_TSOFT2);
    m_phone.key('1');
    end_dialog();
    run_dialog();
    // The digit 1 now chooses "Only" at once, where the original pop-up would have opened
    // "Status".
    std::vector<UINT> expected { 40001, 41000 };
    EXPECT_EQ(m_record.commands, expected);
    DestroyMenu(replacement);
}

TEST_F(ShellTest, DownLeavesASingleLineEditButLeftAndRightStayInIt)
{
    HWND focus_after_right = nullptr;
    HWND focus_after_down = nullptr;
    int id_right = 0;
    int id_down = 0;
    m_phone.then([] { SetFocus(GetDlgItem(GetActiveWindow(), 1008)); });
    // Left moves the caret from the end of "Rent" to before the "t", so the typed X gives "RenXt"
    // and the focus stays on control 1008.
    m_phone.key(VK_LEFT);
    m_phone.type(u"X");
    m_phone.then([&] {
        focus_after_right = GetFocus();
        id_right = GetDlgCtrlID(focus_after_right);
    });
    m_phone.key(VK_DOWN);
    m_phone.then([&] {
        focus_after_down = GetFocus();
        id_down = GetDlgCtrlID(focus_after_down);
    });
    std::u16string text;
    m_phone.then([&] {
        WCHAR buffer[16];
        GetDlgItemTextW(GetActiveWindow(), 1008, buffer, 16);
        text = buffer;
    });
    end_dialog();
    run_dialog();
    EXPECT_EQ(text, u"RenXt");
    EXPECT_EQ(id_right, 1008);
    // Down does not move the caret in a single-line edit; it passes the focus on to control 1010.
    EXPECT_EQ(id_down, 1010);
}

TEST_F(ShellTest, ImageListFromABitmapResource)
{
    // The list's row strip: 74 x 28 pixels, cut into images 32 wide.
    std::FILE* file = std::fopen(VANTREL_ROW_BITMAP, "rb");
    ASSERT_TRUE(file);
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    ASSERT_GT(bytes.size(), 14u);
    // A bitmap resource has no 14-byte file header, so that is left out. The size is rounded up to
    // whole words: 5 remaining bytes need 3 words.
    std::vector<uint16_t> words((bytes.size() - 14 + 1) / 2);
    std::memcpy(words.data(), bytes.data() + 14, bytes.size() - 14);
    Testing::ResourceBuilder resources;
    resources.words_resource(2, 103, words);
    auto instance = static_cast<HINSTANCE>(resources.install());
    HIMAGELIST images = ImageList_LoadBitmap(instance, MAKEINTRESOURCEW(103), 32, 1, RGB(255, 255, 255));
    ASSERT_TRUE(images);
    // 74 / 32 gives 2 whole images; the last 10 columns are too narrow for another.
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 28);
    EXPECT_TRUE(ImageList_Destroy(images));
    EXPECT_FALSE(ImageList_Destroy(images));
    // Resource 104 was not built, so loading it fails. The next call names the bitmap that exists
    // but asks for it as an icon, which is refused too.
    EXPECT_EQ(
        ImageList_LoadImage(instance, MAKEINTRESOURCEW(104), 32, 1, CLR_NONE, IMAGE_BITMAP, 0), nullptr);
    EXPECT_EQ(ImageList_LoadImage(instance, MAKEINTRESOURCEW(103), 32, 1, CLR_NONE, IMAGE_ICON, 0), nullptr);
}

TEST_F(ShellTest, MenuBarFromAMenuResource)
{
    Testing::TemplateBuilder dialog(WS_POPUP, u"x", 10, 10);
    HWND window = CreateDialogIndirectParamW(
        Testing::g_instance, dialog.get(), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    SHMENUBARINFO bar {};
    bar.cbSize = sizeof(SHMENUBARINFO);
    bar.hwndParent = window;
    // With this flag nToolBarId names a menu resource and not a menu bar definition; 114 is the
    // menu that LoadMenuReadsTheTemplate loads.
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = 114;
    bar.hInstRes = Testing::g_instance;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    auto keys = Shell::soft_keys_of(bar.hwndMB);
    // Each top-level item of the menu becomes a soft key, and its pop-up becomes the key's pop-up.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].label, u"New");
    EXPECT_EQ(keys[1].label, u"Options");
    EXPECT_EQ(GetMenuItemCount(keys[1].popup), 4);
    DestroyWindow(window);
}
