// Key names: soft1 soft2 up down left right action back home 0-9 star hash.
#include "Keys.h"

namespace Device {

std::optional<unsigned> key_from_name(std::string_view name)
{
    struct Entry {
        std::string_view name;
        unsigned key;
    };
    // Names match exactly and in lower case; the order of the entries carries no meaning.
    static constexpr Entry keys[] = {
        { "soft1", 0x70 },
        { "soft2", 0x71 },
        { "up", 0x26 },
        { "down", 0x28 },
        { "left", 0x25 },
        { "right", 0x27 },
        { "action", 0x0D },
        { "back", 0x1B },
        { "home", 0x5B },
        { "star", 0x77 },
        { "hash", 0x78 },
    };
    for (auto const& entry : keys) {
        if (entry.name == name)
            return entry.key;
    }
    // Digits need no table entry: a digit's virtual key equals its character code, so "7" gives
    // 0x37. A longer number such as "10" fails the size test and gives nullopt.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return unsigned(name[0]);
    return std::nullopt;
}

}
