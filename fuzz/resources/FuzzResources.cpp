// Feeds arbitrary bytes to the .res loader as a program image's resources:
// parsing either fails or gives entries that lie inside the bytes, every
// entry can be found again by its type and name, and the dialog templates
// among them parse or fail without reading outside their data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <user/DialogTemplate.h>
#include <user/ResourceFile.h>

#include <FuzzRequire.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<uint8_t const> bytes(data, size);
    auto parsed = User::ResourceFile::parse(bytes);
    if (parsed.is_error())
        return 0;
    auto const& file = parsed.value();
    for (auto const& entry : file.entries()) {
        require(entry.data.data() >= data || entry.data.empty());
        require(entry.data.empty() || entry.data.data() + entry.data.size() <= data + size);
        auto const* found = file.find(entry.type, entry.name, entry.language);
        require(found != nullptr);
        require(User::names_match(found->type, entry.type) && User::names_match(found->name, entry.name));
        file.find(entry.type, entry.name);
        if (entry.type.is_ordinal() && entry.type.ordinal == 5) // RT_DIALOG
            User::parse_dialog_template(entry.data.data(), entry.data.size());
    }
    // Dialog templates on their own as well: the whole input as one.
    User::parse_dialog_template(data, size);
    return 0;
}
