// The soft-key bar's state and rules, without a window: its two keys, the
// SHCMBM_OVERRIDEKEY bits, whether its pop-up menu is open, which hot keys it
// registers, and what a press of a hot key does. The bar's window procedure
// and its owner's hook only route messages to it and carry out its answers.
#pragma once

#include <shell/SoftKeyBar.h>

#include <map>
#include <optional>
#include <vector>

namespace Shell {

// What one hot-key press asks of the bar's window.
struct SoftKeyPress {
    bool notify_owner { false }; // SHMBOF_NOTIFY: WM_HOTKEY to the owner first
    bool cancel { false }; // Back: WM_COMMAND IDCANCEL to the owner
    std::optional<size_t> key; // a soft key: send its command, then open its menu
};

struct ShownSoftKey {
    std::u16string label;
    bool enabled { true };
};

class SoftKeyBarModel {
public:
    SoftKeyBarModel() = default;
    explicit SoftKeyBarModel(std::vector<BarKey> keys);

    std::vector<BarKey> const& keys() const { return m_keys; }
    BarKey const* key(size_t index) const { return index < m_keys.size() ? &m_keys[index] : nullptr; }
    // The key that sends `command`, for SHCMBM_GETSUBMENU and SETSUBMENU.
    BarKey* key_with_command(UINT command);

    WORD override_bits(UINT virtual_key) const;
    // Applies the bits of `mask` from `bits`; returns the bits before.
    WORD override_key(UINT virtual_key, WORD mask, WORD bits);
    // The soft keys and Back always; other keys while they are overridden
    // with SHMBOF_NOTIFY.
    std::vector<UINT> hot_keys() const;

    // A press (or release) of `virtual_key`: overridden keys notify and may
    // skip the default; a release does nothing more; Back cancels; a soft
    // key acts when it exists and is enabled.
    SoftKeyPress press(UINT virtual_key, bool release) const;

    bool menu_open() const { return m_menu_open; }
    void set_menu_open(bool open) { m_menu_open = open; }
    // The labels drawn: the keys', or Select and Cancel while the menu is open.
    ShownSoftKey shown(size_t index) const;

private:
    std::vector<BarKey> m_keys;
    std::map<UINT, WORD> m_overrides;
    bool m_menu_open { false };
};

}
