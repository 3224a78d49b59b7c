// The exported menu calls: LoadMenuW, CreateMenu, CreatePopupMenu,
// DestroyMenu, AppendMenuW, InsertMenuW, DeleteMenu, RemoveMenu, GetSubMenu,
// GetMenuItemCount, GetMenuItemID, EnableMenuItem, CheckMenuItem,
// GetMenuState, GetMenuStringW, Get/SetMenuItemInfoW and TrackPopupMenuEx.
#include "Menu.h"
#include "PopupMenu.h"

#include <windows.h>

#include <algorithm>

using Shell::Menu;
using Shell::MenuItem;

namespace {

// Translates the Win32 menu calls into operations on Shell::Menu objects. Each call first resolves
// its HMENU through the live-menu table, then finds an item by command or by position, then reads
// or changes it in place. Adding goes through make_item, while inserting and removing also need
// the menu that directly holds the item, which find_with_parent supplies. Calls that change an
// existing item's state or text ask the open pop-ups to repaint. TrackPopupMenuEx runs the modal
// pop-up loop and delivers its result.
Menu* menu_or_fail(HMENU handle)
{
    Menu* menu = Shell::menu_from_handle(handle);
    if (!menu)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

// The menu whose items hold the item (by command through the pop-ups, or by
// position at this level), and the item's position in it.
bool find_with_parent(Menu& menu, UINT id_or_position, UINT flags, Menu*& parent, size_t& position)
{
    // Positions count only this menu's own items, so there is no descent into pop-ups.
    if (flags & MF_BYPOSITION) {
        if (id_or_position >= static_cast<UINT>(menu.count()))
            return false;
        parent = &menu;
        position = id_or_position;
        return true;
    }
    // Searches in the same order as Menu::find_by_command: a pop-up's contents first, then the
    // pop-up item itself. `parent` and `position` are written only on success, so callers can
    // preset defaults.
    for (size_t i = 0; i < menu.items().size(); ++i) {
        auto& item = menu.items()[i];
        if (item.popup && find_with_parent(*item.popup, id_or_position, flags, parent, position))
            return true;
        // An id of 0 can match a plain item but not a pop-up item, where 0 means that no id was
        // given.
        if (!item.is_separator() && item.id == id_or_position && (item.id != 0 || !item.popup)) {
            parent = &menu;
            position = i;
            return true;
        }
    }
    return false;
}

// Fills `item` from the arguments shared by AppendMenuW and InsertMenuW. It fails only when
// MF_POPUP comes with a handle that is not a live menu.
bool make_item(UINT flags, UINT_PTR id, LPCWSTR text, MenuItem& item)
{
    // Keeps only the flags that describe an item; MF_BYPOSITION, for one, concerns the call and
    // must not be stored.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries the sub-menu's handle instead of a command.
        Menu* popup = Shell::menu_from_handle(reinterpret_cast<HMENU>(id));
        if (!popup) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        item.popup = popup;
        item.id = 0;
    } else {
        item.id = static_cast<unsigned>(id);
    }
    // For an owner-drawn item the text argument is the application's own data and need not point
    // to a string, so it is not read as one.
    if (!(flags & MF_SEPARATOR) && text && !(flags & MF_OWNERDRAW))
        item.text = text;
    return true;
}

}

// Finds the resource, parses it and registers the result, setting a different last error for each
// stage that fails. The parser builds its own items, so the menu does not depend on the resource's
// memory afterwards.
HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(instance, resource);
    auto* bytes = static_cast<std::byte const*>(LockResource(loaded));
    DWORD size = SizeofResource(instance, resource);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto menu = Shell::parse_menu_template({ bytes, size });
    if (!menu) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return static_cast<HMENU>(Shell::register_menu(std::move(menu)));
}

HMENU WINAPI CreateMenu(void)
{
    return static_cast<HMENU>(Shell::register_menu(std::make_unique<Menu>()));
}

// Menu bars and pop-ups are the same kind of object here; only their use differs.
HMENU WINAPI CreatePopupMenu(void)
{
    return CreateMenu();
}

BOOL WINAPI DestroyMenu(HMENU handle)
{
    if (!Shell::destroy_menu(handle)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The menu is checked before make_item runs, and nothing is appended unless both succeed. A pop-up
// passed in then belongs to this menu and is deleted with it.
BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text)
{
    Menu* menu = menu_or_fail(handle);
    MenuItem item;
    if (!menu || !make_item(flags, id, text, item))
        return FALSE;
    menu->append(std::move(item));
    return TRUE;
}

// Inserts before the item found, which by command may lie inside a nested pop-up.
BOOL WINAPI InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    Menu* menu = menu_or_fail(handle);
    MenuItem item;
    if (!menu || !make_item(flags, id, text, item))
        return FALSE;
    // These defaults describe appending to the given menu and stand when the position is
    // 0xFFFFFFFF.
    Menu* parent = menu;
    size_t at = static_cast<size_t>(menu->count());
    if (position != 0xFFFFFFFF && !find_with_parent(*menu, position, flags, parent, at)) {
        // An unknown command is an error, but a position past the end appends: position 7 in a
        // menu of three items inserts at 3.
        if (!(flags & MF_BYPOSITION)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        parent = menu;
        at = static_cast<size_t>(menu->count());
    }
    parent->insert(at, std::move(item));
    return TRUE;
}

// Shared by DeleteMenu, which also destroys a removed pop-up, and RemoveMenu, which leaves it
// usable through its handle. By command, the item is taken out of whichever nested menu holds it.
static BOOL remove_item(HMENU handle, UINT position, UINT flags, bool destroy)
{
    Menu* menu = menu_or_fail(handle);
    if (!menu)
        return FALSE;
    Menu* parent = nullptr;
    size_t at = 0;
    if (!find_with_parent(*menu, position, flags, parent, at)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return parent->remove(at, destroy);
}

BOOL WINAPI DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    return remove_item(handle, position, flags, true);
}

BOOL WINAPI RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    return remove_item(handle, position, flags, false);
}

// Returns null for an unknown handle, a bad position or an item without a pop-up, and sets no
// error itself.
HMENU WINAPI GetSubMenu(HMENU handle, int position)
{
    Menu* menu = Shell::menu_from_handle(handle);
    if (!menu || position < 0)
        return nullptr;
    MenuItem* item = menu->at(static_cast<size_t>(position));
    return item && item->popup ? static_cast<HMENU>(Shell::menu_handle(item->popup)) : nullptr;
}

int WINAPI GetMenuItemCount(HMENU handle)
{
    Menu* menu = menu_or_fail(handle);
    return menu ? menu->count() : -1;
}

// A pop-up item gives 0xFFFFFFFF even when it has been given an id of its own.
UINT WINAPI GetMenuItemID(HMENU handle, int position)
{
    Menu* menu = Shell::menu_from_handle(handle);
    if (!menu || position < 0)
        return 0xFFFFFFFF;
    MenuItem* item = menu->at(static_cast<size_t>(position));
    if (!item || item->popup)
        return 0xFFFFFFFF;
    return item->id;
}

// Returns the previous grey and disabled bits, or -1 when there is no such item, so 0 means the
// item was enabled.
BOOL WINAPI EnableMenuItem(HMENU handle, UINT id, UINT flags)
{
    Menu* menu = Shell::menu_from_handle(handle);
    MenuItem* item = menu ? menu->find(id, flags) : nullptr;
    if (!item)
        return -1;
    unsigned previous = item->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item; its other flags are
    // kept.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    Shell::refresh_open_menus();
    return static_cast<BOOL>(previous);
}

// Works as EnableMenuItem does, for the check mark alone: without MF_CHECKED in `flags` the mark
// is removed.
DWORD WINAPI CheckMenuItem(HMENU handle, UINT id, UINT flags)
{
    Menu* menu = Shell::menu_from_handle(handle);
    MenuItem* item = menu ? menu->find(id, flags) : nullptr;
    if (!item)
        return 0xFFFFFFFF;
    DWORD previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    Shell::refresh_open_menus();
    return previous;
}

UINT WINAPI GetMenuState(HMENU handle, UINT id, UINT flags)
{
    Menu* menu = Shell::menu_from_handle(handle);
    MenuItem* item = menu ? menu->find(id, flags) : nullptr;
    if (!item)
        return 0xFFFFFFFF;
    UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    // A pop-up item packs its child count into the second byte, capped at 255 so that it fits. A
    // greyed pop-up with three children gives (3 << 8) | 0x11 = 0x0311.
    if (item->popup)
        return (static_cast<UINT>(std::min(item->popup->count(), 255)) << 8) | (state & 0xFF);
    return state;
}

// Without a usable buffer it returns the full length, which lets a caller size one.
int WINAPI GetMenuStringW(HMENU handle, UINT id, LPWSTR buffer, int capacity, UINT flags)
{
    Menu* menu = Shell::menu_from_handle(handle);
    MenuItem* item = menu ? menu->find(id, flags) : nullptr;
    if (!item)
        return 0;
    int length = static_cast<int>(item->text.size());
    if (!buffer || capacity <= 0)
        return length;
    // Leaves room for the terminator: ten characters into a capacity of 5 copy four, and 4 is
    // returned.
    int count = std::min(length, capacity - 1);
    std::copy_n(item->text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

// Fills only the fields that fMask asks for and leaves the others as the caller set them.
BOOL WINAPI GetMenuItemInfoW(HMENU handle, UINT id, BOOL by_position, LPMENUITEMINFOW info)
{
    Menu* menu = menu_or_fail(handle);
    MenuItem* item = menu ? menu->find(id, by_position ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!item || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->fMask & MIIM_STATE)
        info->fState = item->flags & (MFS_GRAYED | MFS_CHECKED);
    if (info->fMask & MIIM_ID)
        info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = item->popup ? static_cast<HMENU>(Shell::menu_handle(item->popup)) : nullptr;
    if (info->fMask & MIIM_TYPE) {
        info->fType = item->is_separator() ? MFT_SEPARATOR : MFT_STRING;
        // On entry cch is the buffer's size including the terminator; on return it is the number
        // of characters copied, or the full length when no buffer was given.
        if (info->dwTypeData && info->cch > 0) {
            size_t count = std::min<size_t>(item->text.size(), info->cch - 1);
            std::copy_n(item->text.data(), count, info->dwTypeData);
            info->dwTypeData[count] = 0;
            info->cch = static_cast<UINT>(count);
        } else {
            info->cch = static_cast<UINT>(item->text.size());
        }
    }
    return TRUE;
}

// Changes only what fMask names, directly in the stored item.
BOOL WINAPI SetMenuItemInfoW(HMENU handle, UINT id, BOOL by_position, LPCMENUITEMINFOW info)
{
    Menu* menu = menu_or_fail(handle);
    MenuItem* item = menu ? menu->find(id, by_position ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!item || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The state is replaced as a whole, so a caller that wants to keep a check mark must pass it
    // again.
    if (info->fMask & MIIM_STATE)
        item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED))
            | (info->fState & (MFS_GRAYED | MFS_CHECKED));
    // This is how a pop-up item can gain an id of its own, by which searches then find it.
    if (info->fMask & MIIM_ID)
        item->id = info->wID;
    if ((info->fMask & MIIM_TYPE) && info->dwTypeData && !(info->fType & MFT_SEPARATOR))
        item->text = info->dwTypeData;
    Shell::refresh_open_menus();
    return TRUE;
}

// Blocks until the menu closes. `x` and `y` are the anchor point, and the alignment flags choose
// which edges of the menu meet it.
BOOL WINAPI TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    if (!Shell::menu_from_handle(handle) || !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto side = (flags & TPM_RIGHTALIGN) ? Shell::MenuSide::Right : Shell::MenuSide::Left;
    UINT chosen = Shell::run_popup_menu(handle, owner, x, y, side, !(flags & TPM_BOTTOMALIGN));
    // In this mode the return value is the command itself, 0 when nothing was chosen, and no
    // WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // Posted rather than sent, so the owner handles the command after this call has returned.
    if (chosen && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}
