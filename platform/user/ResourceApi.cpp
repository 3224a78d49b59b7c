// The resource calls: FindResourceW, FindResourceExW, LoadResource,
// LockResource, SizeofResource, LoadStringW, LoadBitmapW,
// LoadIconW, DestroyIcon, LoadImageW. Each module's .res bytes are parsed
// once; a damaged file makes every lookup in it fail cleanly.
#include "DibImage.h"
#include "ResourceFile.h"
#include "Resources.h"
#include "Text16.h"

#include <gdi/DrawRecording.h>
#include <kernel/Environment.h>
#include <kernel/LastError.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace User {

namespace {

    // Looks up resources in a module's .res bytes and turns them into strings, bitmaps and icons
    // for the Win32 calls. Lookups go through resources_of, which keeps one parsed table per
    // module in g_cache, and find_resource picks an entry from it. The load functions decode that
    // entry's data. Entries and string views point into the cached table or the module's bytes and
    // own nothing, so they last only as long as these do. Icons are separate heap records, listed
    // in g_icons until DestroyIcon.
    struct CachedFile {
        std::span<uint8_t const> bytes;
        std::optional<ResourceFile> file;
    };

    std::mutex g_cache_mutex;
    std::map<void*, CachedFile> g_cache;

    struct Icon {
        int width { 0 };
        int height { 0 };
        std::vector<uint8_t> pixels;
    };
    // Holds the icons that are still alive. DestroyIcon looks a handle up here by address, so an
    // unknown one is refused without being read.
    std::set<Icon*> g_icons;

    // Null stands for the running program, as in the Win32 calls. It is resolved before the cache
    // is used, so null and the program's real handle share one cache entry.
    void* instance_or_program(void* instance)
    {
        return instance ? instance : static_cast<void*>(GetModuleHandleW(nullptr));
    }

    NameOrOrdinal name_from_api(LPCWSTR name)
    {
        NameOrOrdinal result;
        // A small integer passed as a pointer carries an ordinal in its low word. This test must
        // come first, because such a value cannot be read as text.
        if (IS_INTRESOURCE(name)) {
            result.ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(name));
            return result;
        }
        std::u16string_view text = view_of(name);
        // "#123" names the ordinal 123, as the API reference describes.
        if (text.size() > 1 && text[0] == u'#') {
            unsigned value = 0;
            bool digits = true;
            for (char16_t c : text.substr(1)) {
                // The limit is tested before multiplying, so the value cannot overflow: at most
                // 65535 * 10 + 9. "#70000" gets through the loop but fails the range check below
                // and, like "#0", is taken as a plain name.
                if (c < u'0' || c > u'9' || value > 0xFFFF) {
                    digits = false;
                    break;
                }
                value = value * 10 + (c - u'0');
            }
            if (digits && value > 0 && value <= 0xFFFF) {
                result.ordinal = uint16_t(value);
                return result;
            }
        }
        result.name = text;
        return result;
    }

}

// The returned pointer is used after the lock is released. Adding other modules does not move it,
// since map elements keep their address, but parsing this module again replaces the table behind
// it.
ResourceFile const* resources_of(void* instance)
{
    instance = instance_or_program(instance);
    auto const* module = Kernel::module_from_instance(instance);
    if (!module) {
        Kernel::set_last_error(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::span<uint8_t const> bytes { reinterpret_cast<uint8_t const*>(module->resources.data()),
        module->resources.size() };
    std::lock_guard lock(g_cache_mutex);
    auto& cached = g_cache[instance];
    // Comparing address and size notices when the same instance value now has other bytes. A
    // failed parse leaves the file empty, so the next lookup tries again.
    if (cached.bytes.data() != bytes.data() || cached.bytes.size() != bytes.size() || !cached.file) {
        cached.bytes = bytes;
        cached.file.reset();
        auto parsed = ResourceFile::parse(bytes);
        if (parsed)
            cached.file = parsed.release_value();
    }
    if (!cached.file) {
        Kernel::set_last_error(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return &*cached.file;
}

// Tells how many bytes remain from a pointer to the end of the resource it lies in: 30 bytes into
// a resource of 100 gives 70. Only modules that have been looked up already are searched; a
// pointer in none of them gives 0.
size_t resource_bytes_from(void const* pointer)
{
    std::lock_guard lock(g_cache_mutex);
    auto const* p = static_cast<uint8_t const*>(pointer);
    for (auto const& [instance, cached] : g_cache) {
        if (!cached.file)
            continue;
        for (auto const& entry : cached.file->entries()) {
            if (p >= entry.data.data() && p < entry.data.data() + entry.data.size())
                return size_t(entry.data.data() + entry.data.size() - p);
        }
    }
    return 0;
}

ResourceEntry const* find_resource(
    void* instance, NameOrOrdinal const& type, NameOrOrdinal const& name, uint16_t language)
{
    auto const* file = resources_of(instance);
    // The last error is already set by resources_of here, so it is left alone. A table without the
    // entry gets a different code below.
    if (!file)
        return nullptr;
    auto const* entry = file->find(type, name, language);
    if (!entry)
        Kernel::set_last_error(ERROR_RESOURCE_NAME_NOT_FOUND);
    return entry;
}

std::optional<std::u16string_view> load_string(void* instance, unsigned id)
{
    NameOrOrdinal type;
    type.ordinal = 6;
    NameOrOrdinal block;
    // Strings are stored in blocks of 16, numbered from 1. Id 37 is in block 37 / 16 + 1 = 3, at
    // slot 37 & 15 = 5.
    block.ordinal = uint16_t(id / 16 + 1);
    auto const* entry = find_resource(instance, type, block, 0xFFFF);
    if (!entry)
        return std::nullopt;
    size_t offset = 0;
    auto data = entry->data;
    for (unsigned slot = 0; slot < 16; ++slot) {
        if (offset + 2 > data.size())
            return std::nullopt;
        // The length counts 16-bit characters, not bytes, and is stored low byte first. Slots have
        // no index, so each one before the wanted slot must be stepped over by its length.
        uint16_t length = uint16_t(data[offset] | (data[offset + 1] << 8));
        offset += 2;
        // The subtraction cannot wrap, because the check above made sure that the offset is still
        // within the data.
        if (size_t(length) * 2 > data.size() - offset)
            return std::nullopt;
        if (slot == (id & 15)) {
            // An unused slot has length 0, so an empty string counts as missing.
            if (length == 0)
                return std::nullopt;
            // The view points into the module's bytes and has no terminating zero, so callers must
            // go by its length.
            return std::u16string_view(reinterpret_cast<char16_t const*>(data.data() + offset), length);
        }
        offset += size_t(length) * 2;
    }
    return std::nullopt;
}

static HBITMAP bitmap_from_image(DecodedImage const& image)
{
    return CreateBitmap(image.width, image.height, 1, 32, image.pixels.data());
}

static HBITMAP load_bitmap(void* instance, LPCWSTR name)
{
    NameOrOrdinal type;
    type.ordinal = 2;
    auto bitmap_name = name_from_api(name);
    auto const* entry = find_resource(instance, type, bitmap_name, 0xFFFF);
    if (!entry)
        return nullptr;
    auto image = decode_dib(entry->data);
    if (!image) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    HBITMAP bitmap = bitmap_from_image(*image);
    // A string under the bitmap's own number says what the picture means,
    // for whoever reads the screen in words.
    if (bitmap && bitmap_name.is_ordinal()) {
        if (auto words = load_string(instance, bitmap_name.ordinal))
            Gdi::set_bitmap_name(bitmap, std::u16string(*words));
    }
    return bitmap;
}

// An icon group lists the images of one icon; the one closest to the
// wanted size (32 pixels by default) is taken.
static HICON load_icon(void* instance, LPCWSTR name, int wanted)
{
    if (wanted <= 0)
        wanted = 32;
    NameOrOrdinal group_type;
    group_type.ordinal = 14;
    auto const* group = find_resource(instance, group_type, name_from_api(name), 0xFFFF);
    if (!group)
        return nullptr;
    auto data = group->data;
    // The group starts with 6 bytes, the last two being the count, followed by records of 14
    // bytes. Record 2 therefore starts at 6 + 28 = 34.
    if (data.size() < 6) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    unsigned count = data[4] | (data[5] << 8);
    int best_id = -1;
    int best_distance = 1 << 30;
    for (unsigned i = 0; i < count; ++i) {
        size_t at = 6 + size_t(i) * 14;
        // A count larger than the data holds is cut short here, and the complete records before it
        // are still considered.
        if (at + 14 > data.size())
            break;
        // The width is a single byte, in which 0 stands for 256.
        int size = data[at] ? data[at] : 256;
        int distance = std::abs(size - wanted);
        // On a tie the earlier record wins: for 32 wanted, sizes 16 and 48 are both 16 away, and
        // the one listed first is taken.
        if (distance < best_distance) {
            best_distance = distance;
            best_id = data[at + 12] | (data[at + 13] << 8);
        }
    }
    // Still -1 when the group had no complete record.
    if (best_id < 0) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    NameOrOrdinal icon_type;
    icon_type.ordinal = 3;
    NameOrOrdinal icon_name;
    icon_name.ordinal = uint16_t(best_id);
    auto const* image_entry = find_resource(instance, icon_type, icon_name, 0xFFFF);
    if (!image_entry)
        return nullptr;
    auto const& dib = image_entry->data;
    if (dib.size() < 40) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    // An icon image's header counts the colour rows and the mask rows.
    int32_t doubled;
    // Copied byte by byte because the data need not be aligned for a 32-bit read. The size check
    // above guarantees that these four bytes exist.
    std::memcpy(&doubled, dib.data() + 8, 4);
    // Half the height is the picture itself: 64 rows mean an icon 32 high. The sign only gives the
    // row order, so it is dropped.
    auto image = decode_dib(dib, std::abs(doubled) / 2);
    if (!image) {
        Kernel::set_last_error(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto* icon = new Icon { image->width, image->height, std::move(image->pixels) };
    // From here the record belongs to the handle's holder, who must give it back through
    // DestroyIcon.
    g_icons.insert(icon);
    return reinterpret_cast<HICON>(icon);
}

}

using namespace User;

HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    // Ordinal 0 passed as a pointer is null too, so it is refused as well.
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto const* entry = find_resource(module, name_from_api(type), name_from_api(name), language);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    // Type and name change places between the two calls. Language 0xFFFF means no preference,
    // which lets find choose by its own order.
    return FindResourceExW(module, type, name, 0xFFFF);
}

// A resource handle is its entry in the module's table; the entry is only
// trusted when it belongs to that module.
static ResourceEntry const* entry_of(HMODULE module, HRSRC resource)
{
    auto const* file = resources_of(module);
    if (!file || !resource)
        return nullptr;
    // The handle is only compared with the addresses of real entries and never read, so a stale or
    // foreign one just fails to match.
    for (auto const& entry : file->entries()) {
        if (&entry == reinterpret_cast<ResourceEntry const*>(resource))
            return &entry;
    }
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource)
{
    // Nothing is copied or allocated: the result points straight at the resource's bytes in the
    // module.
    auto const* entry = entry_of(module, resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty resource still loads; it points at its (empty) place.
    return const_cast<uint8_t*>(
        entry->data.data() ? entry->data.data() : reinterpret_cast<uint8_t const*>(entry));
}

LPVOID WINAPI LockResource(HGLOBAL loaded)
{
    // LoadResource already returned the address of the data, so there is nothing left to do.
    return loaded;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource)
{
    auto const* entry = entry_of(module, resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // This is the size without the padding that follows the data in the file. An empty resource
    // also gives 0, but without setting an error.
    return DWORD(entry->data.size());
}

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity)
{
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto text = load_string(instance, id);
    if (!text) {
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    // With capacity 0 the buffer receives a pointer to the text instead of the text, so it must
    // have room for a pointer. That text is not terminated; the returned length marks its end.
    if (capacity == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text->data();
        return int(text->size());
    }
    return copy_to_buffer(*text, buffer, capacity);
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    return load_bitmap(instance, name);
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    return load_icon(instance, name, 32);
}

BOOL WINAPI DestroyIcon(HICON icon)
{
    auto* record = reinterpret_cast<User::Icon*>(icon);
    // The handle leaves the list before the record is deleted, so a second call with it fails here
    // instead of deleting twice.
    if (!g_icons.erase(record)) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    delete record;
    return TRUE;
}

// The height is ignored. The width picks the closest icon image, without scaling it, and has no
// effect on a bitmap.
HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int, UINT flags)
{
    if (flags & LR_LOADFROMFILE) {
        // Programs on the device load images from their resources only.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    switch (type) {
    case IMAGE_BITMAP:
        return load_bitmap(instance, name);
    case IMAGE_ICON:
        return load_icon(instance, name, width);
    default:
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
}
