// The soft-key bar's rules: see SoftKeyBarModel.h.
#include "SoftKeyBarModel.h"

#include <aygshell.h>

namespace Shell {

// Answers what the soft-key bar shows and what a hot-key press does, from its keys, the override
// bits and the menu-open flag. override_key stores the bits that hot_keys and press read later, so
// an override changes both the keys to register and the outcome of a press. shown looks at the
// menu flag first, then at the keys.
SoftKeyBarModel::SoftKeyBarModel(std::vector<BarKey> keys)
    : m_keys(std::move(keys))
{
}

BarKey* SoftKeyBarModel::key_with_command(UINT command)
{
    for (auto& key : m_keys) {
        if (key.command == command)
            return &key;
    }
    return nullptr;
}

WORD SoftKeyBarModel::override_bits(UINT virtual_key) const
{
    auto found = m_overrides.find(virtual_key);
    return found == m_overrides.end() ? 0 : found->second;
}

WORD SoftKeyBarModel::override_key(UINT virtual_key, WORD mask, WORD bits)
{
    WORD previous = override_bits(virtual_key);
    // Bits outside the mask survive: previous 5, mask 3 and bits 2 give 4 | 2 = 6.
    m_overrides[virtual_key] = static_cast<WORD>((previous & ~mask) | (bits & mask));
    return previous;
}

std::vector<UINT> SoftKeyBarModel::hot_keys() const
{
    std::vector<UINT> keys { VK_TSOFT1, VK_TSOFT2, VK_TBACK };
    for (auto const& [key, bits] : m_overrides) {
        if ((bits & SHMBOF_NOTIFY) && key != VK_TSOFT1 && key != VK_TSOFT2 && key != VK_TBACK)
            keys.push_back(key);
    }
    return keys;
}

SoftKeyPress SoftKeyBarModel::press(UINT virtual_key, bool release) const
{
    SoftKeyPress press;
    WORD bits = override_bits(virtual_key);
    press.notify_owner = bits & SHMBOF_NOTIFY;
    if ((bits & SHMBOF_NODEFAULT) || release)
        return press;
    if (virtual_key == VK_TBACK) {
        // Back ends a dialog as its Cancel does, unless overridden.
        press.cancel = true;
        return press;
    }
    // Any other key gets SIZE_MAX, which fails the size test below, so only its notification
    // remains.
    size_t index = virtual_key == VK_TSOFT1 ? 0 : virtual_key == VK_TSOFT2 ? 1 : SIZE_MAX;
    if (index < m_keys.size() && m_keys[index].enabled)
        press.key = index;
    return press;
}

ShownSoftKey SoftKeyBarModel::shown(size_t index) const
{
    if (m_menu_open)
        return { index == 0 ? u"Select" : u"Cancel", true };
    if (index < m_keys.size())
        return { m_keys[index].label, m_keys[index].enabled };
    return {};
}

}
