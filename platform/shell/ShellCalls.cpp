// The exported aygshell calls: SHInitDialog, SHCreateMenuBar and
// SHSendBackToFocusWindow.
#include "Menu.h"
#include "MenuBarDefinition.h"
#include "SoftKeyBar.h"

#include <aygshell.h>
#include <commctrl.h>
#include <windows.h>

namespace {

// The structure's size on the 32-bit device, which programs written for it
// pass; the fields they fill are the same.
constexpr DWORD device_menu_bar_info_size = 36;
// Both the menu and the binary definition are refused above this count, so index 0 is the left
// soft key and index 1 the right.
constexpr size_t soft_key_count = 2;

// The buffer holds 255 characters and the terminator, so a longer string is cut there. A missing
// id gives an empty label and not an error.
std::u16string load_string(HINSTANCE instance, UINT id)
{
    WCHAR buffer[256];
    int length = LoadStringW(instance, id, buffer, 256);
    return length > 0 ? std::u16string(buffer, static_cast<size_t>(length)) : std::u16string();
}

// Sets the last error and returns FALSE together, so a check in the calls below can leave in one
// statement.
BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}

BOOL WINAPI SHInitDialog(PSHINITDLGINFO info)
{
    if (!info || !IsWindow(info->hDlg))
        return fail(ERROR_INVALID_PARAMETER);
    // Without SHIDIM_FLAGS in the mask dwFlags counts as not filled in, so the call succeeds and
    // leaves the dialog as it is.
    if (!(info->dwMask & SHIDIM_FLAGS))
        return TRUE;
    DWORD flags = info->dwFlags;
    // The three flags all lead to the same resize; only SHIDIF_FULLSCREENNOMENUBAR changes the
    // rectangle.
    if (flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Without a menu bar the dialog reaches down over the bar's place.
        if (flags & SHIDIF_FULLSCREENNOMENUBAR)
            work.bottom = GetSystemMetrics(SM_CYSCREEN);
        // MoveWindow takes a size, not a corner. A work area from y 26 to 294 gives height 268;
        // with the bottom moved to a screen height of 320 it gives 294.
        MoveWindow(info->hDlg, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
    }
    // SHIDIF_SIPDOWN: the phone has no input panel to put down.
    return TRUE;
}

// Builds the keys from nothing, from a menu resource or from a binary definition, then hands them
// to create_soft_key_bar. hwndMB is written only on success.
BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info || (info->cbSize != sizeof(SHMENUBARINFO) && info->cbSize != device_menu_bar_info_size))
        return fail(ERROR_INVALID_PARAMETER);
    if (!IsWindow(info->hwndParent))
        return fail(ERROR_INVALID_WINDOW_HANDLE);
    // The phone's soft keys carry labels only.
    if (info->nBmpId != 0 || info->cBmpImages != 0)
        return fail(ERROR_INVALID_PARAMETER);
    std::vector<Shell::BarKey> keys;
    HMENU menu = nullptr;
    if (info->dwFlags & SHCMBF_EMPTYBAR) {
        // No keys.
    } else if (info->dwFlags & SHCMBF_HMENU) {
        // From here this function owns the menu until the bar takes it, so the failure paths that
        // follow must destroy it.
        menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId));
        if (!menu)
            return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
        int count = GetMenuItemCount(menu);
        if (count > static_cast<int>(soft_key_count)) {
            DestroyMenu(menu);
            return fail(ERROR_INVALID_PARAMETER);
        }
        auto* parsed = Shell::menu_from_handle(menu);
        for (auto& item : parsed->items()) {
            Shell::BarKey key;
            key.label = item.text;
            key.command = item.id;
            // The handle names a sub-menu inside the loaded menu, so it stays valid only as long
            // as that menu does.
            key.popup = item.popup ? static_cast<HMENU>(Shell::menu_handle(item.popup)) : nullptr;
            key.enabled = !item.is_grayed();
            keys.push_back(std::move(key));
        }
    } else {
        HRSRC resource = FindResourceW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId), RT_RCDATA);
        if (!resource)
            return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
        auto* bytes = static_cast<std::byte const*>(LockResource(LoadResource(info->hInstRes, resource)));
        DWORD size = SizeofResource(info->hInstRes, resource);
        // A resource that can't be locked and one that can't be parsed both end as nullopt, and so
        // report the same error.
        auto definition = bytes ? Shell::parse_menu_bar_definition({ bytes, size }) : std::nullopt;
        if (!definition)
            return fail(ERROR_INVALID_DATA);
        if (definition->buttons.size() > soft_key_count)
            return fail(ERROR_INVALID_PARAMETER);
        // The menu resource is loaded only if some button opens a pop-up; otherwise menu stays
        // null and menu_id isn't looked at.
        bool wants_menu = false;
        for (auto const& button : definition->buttons)
            wants_menu = wants_menu || button.has_popup();
        if (wants_menu) {
            menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(definition->menu_id));
            if (!menu)
                return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        for (auto const& button : definition->buttons) {
            Shell::BarKey key;
            key.label = load_string(info->hInstRes, button.label_id);
            key.command = button.command;
            key.enabled = button.is_enabled();
            if (button.has_popup()) {
                // popup_index is a position in the menu, not a command id. GetSubMenu returns null
                // when there is no sub-menu there, which rejects the whole definition.
                key.popup = GetSubMenu(menu, button.popup_index);
                if (!key.popup) {
                    DestroyMenu(menu);
                    return fail(ERROR_INVALID_DATA);
                }
            }
            keys.push_back(std::move(key));
        }
    }
    Shell::BarLook look;
    look.hidden = info->dwFlags & SHCMBF_HIDDEN;
    if (info->dwFlags & SHCMBF_COLORBK)
        look.background = info->clrBk;
    // On success the bar destroys the menu with itself. On failure it hasn't taken the menu, which
    // is why the branch below destroys it.
    HWND bar = Shell::create_soft_key_bar(info->hwndParent, std::move(keys), menu, look);
    if (!bar) {
        if (menu)
            DestroyMenu(menu);
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    info->hwndMB = bar;
    return TRUE;
}

void WINAPI SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // With no focus window the message is dropped.
    if (HWND focus = GetFocus())
        SendMessageW(focus, message, wParam, lParam);
}
