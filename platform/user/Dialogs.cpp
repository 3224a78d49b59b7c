// The dialog manager: dialogs built from templates (CreateDialogIndirectParamW
// and friends), modal runs (DialogBoxIndirectParamW, EndDialog) and
// DefDlgProcW. Each dialog's record, its units and its scrolling live in
// DialogState.cpp, the keyboard rules in DialogKeyboard.cpp.
#include "DefWindowProc.h"
#include "DialogState.h"
#include "DialogTemplate.h"
#include "Resources.h"
#include "Text16.h"
#include "WindowManager.h"

#include <kernel/LastError.h>

#include <windows.h>

namespace User {

// ---- Building a dialog -------------------------------------------------------

static HWND create_dialog(
    HINSTANCE instance, void const* template_data, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    auto& manager = WindowManager::the();
    // Zero means the pointer lies in no known resource; the parser then gets a limit of 1 << 20
    // bytes (1,048,576).
    size_t available = resource_bytes_from(template_data);
    // A template the program built in memory has no known end; its own
    // counts bound the reading.
    auto parsed = parse_dialog_template(template_data, available ? available : size_t(1) << 20);
    if (!parsed) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto const& dlg = *parsed;
    // Without DS_SETFONT the point size is 0, which base_units_for takes as 8.
    auto base = base_units_for(dlg.point_size);

    // The record is filled before the window exists and handed over in the creation parameters, so
    // messages sent during creation already find these base units. Otherwise dialog_state would
    // make a record with the 8-point ones.
    auto state = std::make_unique<DialogState>();
    state->base_x = base.x;
    state->base_y = base.y;
    state->modal = modal;
    HFONT font = nullptr;
    if (dlg.style & DS_SETFONT) {
        LOGFONTW logical {};
        // A negative height asks for the character height rather than the cell height. 8 points at
        // 96 dpi give 8 * 96 / 72 = 10.67, rounded to -11.
        logical.lfHeight = -MulDiv(dlg.point_size, host().screen().dpi, 72);
        logical.lfWeight = dlg.weight ? dlg.weight : FW_NORMAL;
        logical.lfItalic = dlg.italic;
        copy_to_buffer(dlg.face, logical.lfFaceName, LF_FACESIZE);
        font = CreateFontIndirectW(&logical);
        state->font = font;
        state->owns_font = font != nullptr;
    }

    Window* owner_window = manager.window(owner);
    // WS_POPUP wins when a template sets both styles.
    bool is_child = (dlg.style & WS_CHILD) && !(dlg.style & WS_POPUP);
    int client_width = dialog_x_to_pixels(dlg.cx, base);
    int client_height = dialog_y_to_pixels(dlg.cy, base);
    // Template positions count from the work area's corner when there is no owner or DS_ABSALIGN
    // is set. Otherwise they count from the owner's client area, which for a child is simply 0,0
    // because its rectangle is relative to the parent.
    Point origin { host().screen().work_area().left, host().screen().work_area().top };
    if (owner_window && !(dlg.style & DS_ABSALIGN)) {
        Point owner_origin = manager.client_origin_on_screen(owner_window);
        origin = is_child ? Point {} : owner_origin;
    }
    Rect rect { origin.x + dialog_x_to_pixels(dlg.x, base), origin.y + dialog_y_to_pixels(dlg.y, base), 0,
        0 };
    rect.right = rect.left + client_width;
    rect.bottom = rect.top + client_height;
    if (dlg.style & DS_CENTER) {
        Rect area = host().screen().work_area();
        // Subtracting rect.left turns the wanted position into a distance to move. In an area 240
        // wide starting at 0, a dialog 200 wide ends at left = 20, wherever the template put it.
        rect = rect.translated(area.left + (area.width() - rect.width()) / 2 - rect.left,
            area.top + (area.height() - rect.height()) / 2 - rect.top);
    }

    CreateParams params;
    params.ex_style = dlg.ex_style;
    if (dlg.window_class.is_empty()) {
        params.class_atom = 0x8002;
    } else if (dlg.window_class.is_ordinal()) {
        params.class_atom = dlg.window_class.ordinal;
    } else {
        params.class_name = dlg.window_class.name;
    }
    params.window_name = dlg.title.c_str();
    // A modal dialog shows once it is set up; a modeless one when its
    // template says so.
    params.style = dlg.style & ~WS_VISIBLE;
    params.parent = owner;
    params.instance = instance;
    params.param = reinterpret_cast<void*>(param);
    params.dialog = std::move(state);

    // The window rectangle holds the client area plus the frame.
    Window probe;
    // A scratch window of 1000 by 1000 with the same styles measures the frame. If its client area
    // comes out 994 wide, the frame takes 6 pixels and the right edge moves out by 6, so the
    // client area keeps the size the template asked for.
    probe.style = params.style;
    probe.ex_style = params.ex_style;
    probe.parent = is_child ? owner_window : nullptr;
    probe.rect = { 0, 0, 1000, 1000 };
    Rect client_in_probe = manager.client_area_in_window(&probe);
    rect.right += 1000 - client_in_probe.width();
    rect.bottom += 1000 - client_in_probe.height();
    params.rect = rect;

    Window* dialog = manager.create_window(params);
    if (!dialog) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    // From here on the handle is what identifies the dialog: messages sent below run the program's
    // code, which may destroy the window and leave the pointer dangling. Each later step looks it
    // up again.
    HWND handle = dialog->handle;
    // Set only after creation, so DefDlgProcW gives the creation messages their default handling
    // and the dialog procedure does not see them. With a template font, WM_SETFONT is the first
    // message sent to it here.
    dialog->dialog->proc = reinterpret_cast<DialogProc>(proc);
    if (font)
        manager.send(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (auto const& item : dlg.items) {
        std::u16string class_name = item.window_class.is_ordinal()
            ? predefined_class_name(item.window_class.ordinal)
            : item.window_class.name;
        // An ordinal title (a picture's resource id) reaches the control as
        // 0xFFFF followed by the ordinal, as on the device.
        char16_t ordinal_title[3] = { 0xFFFF, item.title.ordinal, 0 };
        // Both sources outlive the create_window call below: the array lasts for this pass of the
        // loop, the string as long as the parsed template.
        char16_t const* title = item.title.is_ordinal() ? ordinal_title : item.title.name.c_str();
        CreateParams control;
        // Keeps the controls from sending WM_PARENTNOTIFY to the dialog as they are created and
        // destroyed.
        control.ex_style = item.ex_style | WS_EX_NOPARENTNOTIFY;
        control.class_name = class_name;
        control.window_name = title;
        // Whatever the template says, an item becomes a child of the dialog; a leftover WS_POPUP
        // would contradict that.
        control.style = (item.style | WS_CHILD) & ~WS_POPUP;
        int x = dialog_x_to_pixels(item.x, base);
        int y = dialog_y_to_pixels(item.y, base);
        control.rect = { x, y, x + dialog_x_to_pixels(item.cx, base), y + dialog_y_to_pixels(item.cy, base) };
        control.parent = handle;
        // Classic templates keep a WORD id, so -1 reads back as 0xFFFF.
        control.menu_or_id = dlg.extended ? intptr_t(int32_t(item.id)) : intptr_t(item.id & 0xFFFF);
        control.instance = instance;
        // The control gets a pointer into the parsed template, which is freed when this function
        // returns, so the bytes can be read only while the control is being created.
        control.param
            = item.creation_data.empty() ? nullptr : const_cast<uint8_t*>(item.creation_data.data());
        // Creating a control can run the program's code, which may destroy the whole dialog. That
        // is tested before the result is looked at, since a failed control matters only while the
        // dialog still exists.
        Window* created = manager.create_window(control);
        if (!manager.window(handle))
            return nullptr;
        if (!created) {
            // Without DS_NOFAILCREATE a control that cannot be made fails
            // the whole dialog, as the API reference says.
            if (!(dlg.style & DS_NOFAILCREATE)) {
                // The error is set after the destruction, whose messages could otherwise overwrite
                // it.
                manager.destroy_window(manager.window(handle));
                Kernel::set_last_error(ERROR_CANNOT_FIND_WND_CLASS);
                return nullptr;
            }
            // With DS_NOFAILCREATE the dialog simply goes without this control.
            continue;
        }
        if (font)
            manager.send(created, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The range is measured from the bottom edges of the children, so it has to wait until all of
    // them exist.
    if (auto* w = manager.window(handle))
        update_dialog_scroll_range(w);

    HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
    // A nonzero answer asks for the default focus. Zero means the procedure has dealt with the
    // focus itself, and no control is recorded for the first activation.
    LRESULT focus_wanted = manager.send(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    dialog = manager.window(handle);
    if (!dialog)
        return nullptr;
    if (focus_wanted) {
        // The control to focus is taken when the dialog becomes active (at
        // once when it already is).
        HWND target = GetNextDlgTabItem(handle, nullptr, FALSE);
        // The first tab stop was searched for again because WM_INITDIALOG may have hidden,
        // disabled or added controls. restore_dialog_focus reads this value when the dialog is
        // activated.
        dialog->dialog->saved_focus = target;
        if (manager.active() == handle && target)
            manager.set_focus(manager.window(target));
    }
    if (!modal && (dlg.style & WS_VISIBLE))
        manager.show_window(dialog, SW_SHOWNORMAL);
    return handle;
}

}

using namespace User;

// Makes a modeless dialog: it returns as soon as the dialog is built, and the program's own
// message loop has to pass messages to IsDialogMessageW for the keyboard rules to apply.
HWND WINAPI CreateDialogIndirectParamW(
    HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC proc, LPARAM param)
{
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return create_dialog(instance, dialog_template, owner, proc, param, false);
}

// Returns null both when the resource is not found and when it cannot be loaded.
static LPCDLGTEMPLATEW find_dialog_template(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
    if (!resource)
        return nullptr;
    return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, resource)));
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    auto const* dialog_template = find_dialog_template(instance, name);
    if (!dialog_template)
        return nullptr;
    return CreateDialogIndirectParamW(instance, dialog_template, owner, proc, param);
}

// Runs a modal dialog from start to end: disables the owner, builds the dialog, shows it, pumps
// messages until EndDialog marks the record as ended, then destroys the window. Returns
// EndDialog's result, 0 for an invalid owner, and -1 when the dialog cannot be made or goes away
// without a result.
INT_PTR WINAPI DialogBoxIndirectParamW(
    HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC proc, LPARAM param)
{
    auto& manager = WindowManager::the();
    if (owner && !manager.window(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A child window's top-level window is what a modal dialog disables.
    if (auto* owner_window = manager.window(owner))
        owner = manager.top_level_of(owner_window)->handle;
    // The owner is disabled before the dialog is made, so WM_INITDIALOG
    // already finds it disabled.
    bool disabled_owner = false;
    // Only an owner that this call disabled is enabled again later. One that was already disabled,
    // say by another modal dialog, stays that way.
    if (auto* owner_window = manager.window(owner); owner_window && !owner_window->is_disabled_flag()) {
        manager.enable_window(owner_window, false);
        disabled_owner = true;
    }
    HWND dialog = create_dialog(instance, dialog_template, owner, proc, param, true);
    if (!dialog) {
        if (auto* owner_window = manager.window(owner); owner_window && disabled_owner)
            manager.enable_window(owner_window, true);
        return -1;
    }
    auto* window = manager.window(dialog);
    // WM_INITDIALOG may already have called EndDialog, before the record knew of a disabled owner.
    // The owner is then enabled here, the dialog is not shown, and the loop below stops at its
    // first test.
    window->dialog->owner_disabled = disabled_owner && !window->dialog->ended;
    if (window->dialog->ended && disabled_owner) {
        if (auto* owner_window = manager.window(owner))
            manager.enable_window(owner_window, true);
    }
    if (!window->dialog->ended)
        manager.show_window(window, SW_SHOWNORMAL);
    for (;;) {
        auto* w = manager.window(dialog);
        if (!w || w->dialog->ended)
            break;
        Message message;
        // No window filter, so the program's other windows go on getting their messages while the
        // dialog runs.
        manager.get_message(message, nullptr, 0, 0, MessageWait::Wait, MessageRemove::Remove);
        if (message.message == WM_QUIT) {
            // The quit belongs to the outer loop: leave and pass it on.
            manager.post_quit(int(message.wparam));
            break;
        }
        MSG msg { message.hwnd, message.message, message.wparam, message.lparam, message.time,
            { message.point.x, message.point.y } };
        // FALSE means the message is for a window outside the dialog, so it takes the ordinary
        // path.
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    auto* w = manager.window(dialog);
    // A dialog that was destroyed directly, or left because of WM_QUIT without EndDialog, has no
    // result and gives -1.
    INT_PTR result = (w && w->dialog->ended) ? w->dialog->result : -1;
    // Still set when the loop ended without EndDialog, as after WM_QUIT. The owner is enabled
    // before the dialog is destroyed so that it can take the activation.
    if (w && w->dialog->owner_disabled) {
        w->dialog->owner_disabled = false;
        if (auto* owner_window = manager.window(owner))
            manager.enable_window(owner_window, true);
    }
    if (w)
        manager.destroy_window(w);
    return result;
}

// An invalid owner gives 0, a missing template -1, the same values DialogBoxIndirectParamW uses
// for a bad owner and a failed creation.
INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto const* dialog_template = find_dialog_template(instance, name);
    if (!dialog_template)
        return -1;
    return DialogBoxIndirectParamW(instance, dialog_template, owner, proc, param);
}

// Only marks the dialog as ended and hides it. The window stays alive until the loop in
// DialogBoxIndirectParamW sees the mark, reads the result and destroys it, so the calling
// procedure can go on using its window.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    auto& manager = WindowManager::the();
    auto* window = manager.window(dialog);
    // is_dialog has to come before dialog_state, which would give a plain window a dialog record.
    if (!window || !is_dialog(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& state = dialog_state(window);
    state.ended = true;
    state.result = result;
    // The owner is enabled before the dialog hides, so it takes the
    // activation back.
    if (state.owner_disabled && window->owner) {
        // Cleared before the call, so neither a nested EndDialog nor the end of the modal loop
        // enables the owner a second time.
        state.owner_disabled = false;
        manager.enable_window(window->owner, true);
    }
    // Enabling the owner can run program code that destroys the dialog, hence the new lookup.
    if (auto* w = manager.window(dialog))
        manager.show_window(w, SW_HIDE);
    return TRUE;
}

// ---- DefDlgProcW ------------------------------------------------------------

static void restore_dialog_focus(Window* dialog)
{
    auto& manager = WindowManager::the();
    auto* saved = manager.window(dialog->dialog->saved_focus);
    // The saved control may since have been destroyed, moved out of the dialog or disabled; then
    // the first tab stop takes the focus. With no tab stop either, the focus stays where it is.
    if (saved && manager.is_descendant(dialog, saved) && manager.is_really_enabled(saved)) {
        manager.set_focus(saved);
        return;
    }
    if (HWND first = GetNextDlgTabItem(dialog->handle, nullptr, FALSE))
        manager.set_focus(manager.window(first));
}

static WindowHandle focused_descendant(Window* dialog)
{
    auto& manager = WindowManager::the();
    auto* focused = manager.window(manager.focus());
    return focused && manager.is_descendant(dialog, focused) ? focused->handle : nullptr;
}

// A dialog that is activated again gets back the control it had when it was
// deactivated, even where its procedure handled WM_ACTIVATE and left the
// focus nowhere: the user returns to the control they left. The first
// activation is the procedure's to decide.
static void restore_focus_after_reactivation(Window* dialog)
{
    auto& manager = WindowManager::the();
    auto* saved = manager.window(dialog->dialog->focus_at_deactivation);
    // Taken once, so a later activation cannot reuse an old control. Before the first deactivation
    // it is null and nothing is restored.
    dialog->dialog->focus_at_deactivation = nullptr;
    // The procedure's choice stands if it activated another window or put the focus on a control
    // itself.
    if (manager.active() != dialog->handle || focused_descendant(dialog))
        return;
    if (saved && manager.is_descendant(dialog, saved) && manager.is_really_enabled(saved))
        manager.set_focus(saved);
}

// For these messages the dialog procedure's return value is itself the answer, such as the brush
// for a WM_CTLCOLOR message. For others it only says whether the message was handled, and the
// answer is in message_result.
static bool returns_value_directly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
    case 0x0037: // WM_QUERYDRAGICON
        return true;
    default:
        return false;
    }
}

// Offers each message to the dialog procedure first and applies the defaults below only when it
// returns 0. A window without a record gets one here on its first message, with a null procedure,
// so it goes straight to the defaults.
LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& manager = WindowManager::the();
    auto* window = manager.window(hwnd);
    if (!window)
        return 0;
    auto& state = dialog_state(window);
    bool activated = message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE;
    // Noted before the procedure runs, since its handling of WM_ACTIVATE may move the focus.
    if (message == WM_ACTIVATE && !activated)
        state.focus_at_deactivation = focused_descendant(window);
    if (state.proc) {
        INT_PTR handled = state.proc(hwnd, message, wparam, lparam);
        // The procedure may have destroyed the window. Its return value is then passed back as it
        // is, because the record holding message_result is gone too.
        window = manager.window(hwnd);
        // Needed only when the procedure handled the activation; otherwise the WM_ACTIVATE case
        // below restores the focus.
        if (handled && activated && window)
            restore_focus_after_reactivation(window);
        if (handled || !window) {
            if (returns_value_directly(message) || !window)
                return handled;
            return window->dialog->message_result;
        }
    }
    auto& dialog = *window->dialog;
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        // The dialog asks itself, so its procedure can choose the background;
        // returns_value_directly lets that brush come back unchanged. A null answer falls back to
        // the window colour.
        auto brush = reinterpret_cast<HBRUSH>(
            manager.send(window, WM_CTLCOLORDLG, wparam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_WINDOW);
        RECT rect;
        // Filling the clip box limits the painting to the part that needs it.
        GetClipBox(dc, &rect);
        FillRect(dc, &rect, brush);
        return 1;
    }
    case WM_SETFONT:
        dialog.font = reinterpret_cast<void*>(wparam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(dialog.font);
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) {
            restore_dialog_focus(window);
        } else if (auto* focused = manager.window(manager.focus());
                   focused && manager.is_descendant(window, focused)) {
            // Reached only while the focus is inside the dialog, so a deactivation without a
            // focused control keeps the one saved earlier.
            dialog.saved_focus = focused->handle;
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog does not keep the focus for itself but hands it to a control, if it has a
        // suitable one.
        restore_dialog_focus(window);
        return 0;
    case WM_KILLFOCUS:
        return 0;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Closing acts as a press of Cancel: the command is posted and the procedure decides what
        // to do with it. A disabled Cancel button blocks it; with no such button the command goes
        // out with a null control.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SIZE:
        update_dialog_scroll_range(window);
        return 0;
    case WM_VSCROLL: {
        // One line is 8 vertical units, the height of a text line in the dialog font. With base_y
        // 1692 that is 8 * 1692 / 800 = 16.92, so 17 pixels.
        int line = dialog_y_to_pixels(8, { dialog.base_x, dialog.base_y });
        int page = int(window->vscroll.page);
        int position = window->vscroll.pos;
        switch (LOWORD(wparam)) {
        case SB_LINEUP:
            position -= line;
            break;
        case SB_LINEDOWN:
            position += line;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            // Beyond the last valid position on purpose of no harm: scroll_dialog_to clamps it.
            // Content 400 high in a client area of 200 has max 399 and ends at 399 + 1 - 200 =
            // 200.
            position = window->vscroll.max;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The position travels in 16 bits and is read as signed, so 0xFFFF becomes -1 and is
            // clamped to 0.
            position = short(HIWORD(wparam));
            break;
        default:
            break;
        }
        scroll_dialog_to(window, position);
        return 0;
    }
    case DM_GETDEFID:
        return MAKELONG(dialog.default_id, DC_HASDEFID);
    case DM_SETDEFID:
        dialog.default_id = unsigned(wparam);
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero lparam makes wparam the control's handle. Otherwise wparam is a direction from
        // the current focus: 0 for the next tab stop, anything else for the previous one.
        if (lparam)
            target = reinterpret_cast<HWND>(wparam);
        else
            target = GetNextDlgTabItem(hwnd, GetFocus(), wparam != 0);
        if (auto* w = manager.window(target))
            manager.set_focus(w);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}
