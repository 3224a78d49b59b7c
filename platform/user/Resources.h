// The resource loader's internal interface: a module's parsed resources and
// the raw data of one resource, for the dialog manager and for the shell
// (menus, menu bars) which reads its templates through the public calls.
#pragma once

#include "ResourceFile.h"

#include <optional>
#include <string_view>

namespace User {

// The program's resources when `instance` is null. nullptr (with the last
// error set) for an unknown module or a damaged .res.
ResourceFile const* resources_of(void* instance);
ResourceEntry const* find_resource(
    void* instance, NameOrOrdinal const& type, NameOrOrdinal const& name, uint16_t language);
std::optional<std::u16string_view> load_string(void* instance, unsigned id);
// How many bytes of resource data follow `pointer` when it points into a
// loaded resource, else 0 (the caller then trusts its own bounds).
size_t resource_bytes_from(void const* pointer);

}
