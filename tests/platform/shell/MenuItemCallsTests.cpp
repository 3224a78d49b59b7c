// Menu item calls the program does not make today, as documented: InsertMenu
// by position and by command, RemoveMenu keeping the removed pop-up alive,
// and MENUITEMINFO read and written (state, id).
#include "ShellFixture.h"

using Testing::PhoneTest;

namespace {

UINT id_at(HMENU menu, int position)
{
    return GetMenuItemID(menu, position);
}

}

class MenuItemCalls : public PhoneTest { };

TEST_F(MenuItemCalls, InsertAndRemove)
{
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"Paid"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 30, u"Exit"));
    // Before the item at position 1, and before the item with command 10.
    EXPECT_TRUE(InsertMenuW(menu, 1, MF_BYPOSITION | MF_STRING, 20, u"UnPaid"));
    EXPECT_TRUE(InsertMenuW(menu, 10, MF_BYCOMMAND | MF_STRING, 5, u"New"));
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(id_at(menu, 0), 5u);
    EXPECT_EQ(id_at(menu, 1), 10u);
    EXPECT_EQ(id_at(menu, 2), 20u);
    EXPECT_EQ(id_at(menu, 3), 30u);
    // Position -1 appends.
    EXPECT_TRUE(InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_STRING, 40, u"About"));
    EXPECT_EQ(id_at(menu, 4), 40u);
    SetLastError(0);
    EXPECT_FALSE(InsertMenuW(menu, 99, MF_BYCOMMAND | MF_STRING, 50, u"x")) << "no item with command 99";

    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 60, u"Due");
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"New"));
    EXPECT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // RemoveMenu does not destroy the pop-up: it is still a menu of its own.
    EXPECT_EQ(GetMenuItemCount(sub), 1);
    EXPECT_TRUE(RemoveMenu(menu, 20, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_FALSE(RemoveMenu(menu, 20, MF_BYCOMMAND)) << "already gone";
    DestroyMenu(sub);
    DestroyMenu(menu);
}

TEST_F(MenuItemCalls, ItemInfoReadsAndWritesStateAndId)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 10, u"Paid");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 20, u"UnPaid");

    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 10, FALSE, &info));
    EXPECT_EQ(info.wID, 10u);
    EXPECT_EQ(info.fState & MFS_CHECKED, UINT(MFS_CHECKED));
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    EXPECT_EQ(info.wID, 20u);
    EXPECT_NE(info.fState & MFS_GRAYED, 0u);

    MENUITEMINFOW change {};
    change.cbSize = sizeof change;
    change.fMask = MIIM_STATE;
    change.fState = MFS_GRAYED;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 10, FALSE, &change));
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), UINT(MF_GRAYED));
    change.fMask = MIIM_ID;
    change.wID = 11;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &change));
    EXPECT_EQ(GetMenuItemID(menu, 0), 11u);

    EXPECT_FALSE(GetMenuItemInfoW(menu, 99, FALSE, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetMenuItemInfoW(menu, 10, FALSE, nullptr)) << "command 10 is 11 now, and no info";
    DestroyMenu(menu);
}
