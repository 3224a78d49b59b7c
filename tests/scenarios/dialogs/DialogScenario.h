// Helpers for the editing dialogs on the headless device: the active
// dialog's controls, moving the focus with Up and Down, typing into fields
// and digits into date pickers.
#pragma once

#include "ProgramScenario.h"

#include "DueEditor.h"

class DialogScenario : public ProgramScenario {
protected:
    // The active window: the dialog on top of the others.
    static HWND activeDialog() { return GetActiveWindow(); }

    int focusedId()
    {
        return device().on_gui([] {
            HWND focus = GetFocus();
            return focus ? GetDlgCtrlID(focus) : -1;
        });
    }
    std::u16string text(int id)
    {
        return device().on_gui([id] {
            WCHAR buffer[1024] = {};
            GetDlgItemTextW(activeDialog(), id, buffer, 1024);
            return std::u16string(buffer);
        });
    }
    bool checked(int id)
    {
        return device().on_gui([id] { return IsDlgButtonChecked(activeDialog(), id) == BST_CHECKED; });
    }
    bool enabled(int id)
    {
        return device().on_gui([id] { return IsWindowEnabled(GetDlgItem(activeDialog(), id)) != FALSE; });
    }
    SYSTEMTIME pickerValue(int id)
    {
        return device().on_gui([id] {
            SYSTEMTIME value {};
            SendMessageW(GetDlgItem(activeDialog(), id), DTM_GETSYSTEMTIME, 0, (LPARAM)&value);
            return value;
        });
    }
    bool dialogShown(int controlId)
    {
        return device().on_gui([controlId] { return GetDlgItem(activeDialog(), controlId) != nullptr; });
    }

    // Moves the focus with Down until the control has it.
    void focus(int id)
    {
        for (int step = 0; step < 20 && focusedId() != id; ++step)
            press(Key::Down);
        ASSERT_EQ(focusedId(), id);
    }
    // Deletes the focused field's text with Back, one character a press.
    void clearField(int id)
    {
        focus(id);
        for (size_t n = text(id).size(); n > 0; --n)
            press(Key::Back);
    }
    void typeInto(int id, std::u16string_view typed)
    {
        focus(id);
        device().type(typed);
        device().wait_for_idle();
    }
    void replaceText(int id, std::u16string_view typed)
    {
        clearField(id);
        typeInto(id, typed);
    }
    void toggle(int id)
    {
        focus(id);
        press(Key::Action);
    }
    // Digits pressed on the keypad, as a picker field takes them.
    void pressDigits(char const* digits)
    {
        for (char const* c = digits; *c; ++c)
            press((Key)(unsigned)*c);
    }
    void moveToField(int steps)
    {
        for (int i = 0; i < steps; ++i)
            press(Key::Right);
    }
};

// Column 0 (label) and column 2 (value) of every row of the detail list.
inline std::vector<std::pair<std::string, std::string>> detailRows(Device::TestDevice& device)
{
    return device.on_gui([] {
        std::vector<std::pair<std::string, std::string>> rows;
        HWND list = GetDlgItem(GetActiveWindow(), IDC_DETAIL_LIST);
        int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        for (int row = 0; row < count; ++row) {
            WCHAR label[300] = {}, value[300] = {};
            LVITEMW item {};
            item.iSubItem = 0;
            item.pszText = label;
            item.cchTextMax = 300;
            SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
            item.iSubItem = 2;
            item.pszText = value;
            SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
            rows.push_back({ narrow(label), narrow(value) });
        }
        return rows;
    });
}

inline std::u16string repeated(char16_t c, size_t count)
{
    return std::u16string(count, c);
}
