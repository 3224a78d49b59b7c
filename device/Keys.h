// The phone's keys, their virtual keys and the names scripts and the web
// page use for them.
#pragma once

#include <optional>
#include <string_view>

namespace Device {

// The phone's keys and their virtual keys.
enum class Key : unsigned {
    Soft1 = 0x70,
    Soft2 = 0x71,
    Up = 0x26,
    Down = 0x28,
    Left = 0x25,
    Right = 0x27,
    Action = 0x0D,
    Back = 0x1B,
    Home = 0x5B,
    Star = 0x77,
    Hash = 0x78,
};

// "soft1", "up", "7", "star", ... -> virtual key; nullopt for another name.
std::optional<unsigned> key_from_name(std::string_view);

}
