// The program's compiled resources (program/resources/Vantrel.rc through windres, in
// Microsoft's .res format), linked into the vantrel_resources library. The
// device registers them with the program's module so FindResourceW and the
// other resource calls find them through the instance handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" {
// The bytes of Vantrel.res and their count.
extern unsigned char const vantrel_program_resources[];
extern uint64_t const vantrel_program_resources_size;
}

inline std::span<std::byte const> program_resources()
{
    return { reinterpret_cast<std::byte const*>(vantrel_program_resources),
        size_t(vantrel_program_resources_size) };
}
