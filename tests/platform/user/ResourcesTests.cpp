// The resource loader on a script compiled by windres (LoaderTest.rc) and on
// damaged copies of it: lookups by ordinal and name, string blocks, raw
// data, dialog and menu templates, bitmaps of 4, 8 and 24 bits, icons.
#include "LoaderTest.h"

#include <gdi/DrawRecording.h>
#include <user/DialogTemplate.h>
#include <user/ResourceFile.h>
#include <user/Text16.h>

#include <kernel/Environment.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

extern "C" {
// The compiled resource script linked in as bytes. The array is declared without a bound, so its
// length has to come from the separate size symbol.
extern unsigned char const user_test_resources[];
extern uint64_t const user_test_resources_size;
}

namespace {

std::vector<uint8_t> compiled_bytes()
{
    return { user_test_resources, user_test_resources + user_test_resources_size };
}

// Registers the compiled resources as a module before each test, and the tests then go through the
// Win32 calls with that module's handle. Tests that need damaged data register further modules;
// all go into modules, so TearDown removes them as well.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { instance = register_bytes(bytes); }
    void TearDown() override
    {
        for (void* module : modules)
            Kernel::unregister_module(module);
    }

    // The module is given the address and length of data, so each caller keeps its vector alive
    // and unresized while it looks things up. The handle from the kernel registry serves directly
    // as the HINSTANCE.
    HINSTANCE register_bytes(std::vector<uint8_t> const& data)
    {
        Kernel::ModuleInfo info;
        info.device_path = u"\\Program Files\\Test\\Test.exe";
        info.resources = { reinterpret_cast<std::byte const*>(data.data()), data.size() };
        void* module = Kernel::register_module(std::move(info));
        modules.push_back(module);
        return static_cast<HINSTANCE>(module);
    }

    // Runs the usual find, load, lock sequence and pairs the pointer with the resource's size. A
    // resource that is not found gives an empty span, so callers check the size before they read.
    std::span<uint8_t const> data_of(LPCWSTR name, LPCWSTR type)
    {
        HRSRC resource = FindResourceW(instance, name, type);
        if (!resource)
            return {};
        auto const* bytes = static_cast<uint8_t const*>(LockResource(LoadResource(instance, resource)));
        return { bytes, SizeofResource(instance, resource) };
    }

    std::vector<uint8_t> bytes { compiled_bytes() };
    HINSTANCE instance { nullptr };
    std::vector<void*> modules;
};

// A string id splits into a block, id / 16 + 1, and a slot, id % 16: 999 falls in block 63, slot
// 7. Capacity counts the terminator, so 6 leaves room for the five letters of "First".
TEST_F(ResourcesTest, StringsComeFromBlocksOfSixteen)
{
    struct Case {
        UINT id;
        int capacity;
        std::u16string expected;
        int length;
    } const cases[] = {
        { IDS_FIRST, 80, u"First string", 12 }, { IDS_SEVENTEEN, 80, u"Seventeen", 9 },
        { IDS_LABEL, 80, u"New", 3 }, { IDS_FIRST, 6, u"First", 5 }, // truncated, terminated
        { IDS_EMPTY_NEIGHBOUR, 80, u"", 0 }, // a missing slot in a present block
        { 999, 80, u"", 0 }, // a missing block
    };
    for (auto const& row : cases) {
        char16_t buffer[80];
        // The filler shows a missing terminator: without one, the string built from buffer would
        // run on into the # signs.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        int length = LoadStringW(instance, row.id, buffer, row.capacity);
        EXPECT_EQ(length, row.length) << row.id;
        EXPECT_EQ(std::u16string(buffer), row.expected) << row.id;
    }
    // Capacity 0 hands out a read-only pointer into the resources.
    char16_t const* pointer = nullptr;
    // With capacity 0 the buffer argument is taken as the address of a pointer. The text in the
    // block is counted, not terminated, so it has to be read with the returned length.
    int length = LoadStringW(instance, IDS_SEVENTEEN, reinterpret_cast<LPWSTR>(&pointer), 0);
    ASSERT_EQ(length, 9);
    EXPECT_EQ(std::u16string(pointer, 9), u"Seventeen");
}

TEST_F(ResourcesTest, FindByOrdinalNameAndNumberString)
{
    auto data = data_of(MAKEINTRESOURCEW(IDR_DATA), RT_RCDATA);
    ASSERT_EQ(data.size(), 12u);
    uint16_t words[6];
    // Copied out instead of cast, since a span of bytes promises no alignment for WORDs.
    std::memcpy(words, data.data(), 12);
    // Expressions such as (-2) and 0x0008 | 0x0010 compiled as WORDs.
    EXPECT_EQ(words[0], IDM_SAMPLE);
    // -2 stored in 16 bits is 0xFFFE.
    EXPECT_EQ(words[2], 0xFFFE);
    EXPECT_EQ(words[5], 0x18);

    // Equal pointers show that both spellings reach the same entry, not merely equal contents.
    EXPECT_EQ(data_of(u"#400", RT_RCDATA).data(), data.data()) << "\"#400\" names ordinal 400";
    auto named = data_of(u"nameddata", RT_RCDATA);
    EXPECT_EQ(named.size(), 6u) << "names compare without regard to case";

    SetLastError(0);
    EXPECT_EQ(FindResourceW(instance, MAKEINTRESOURCEW(401), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(instance, MAKEINTRESOURCEW(IDR_DATA), RT_DIALOG), nullptr)
        << "the type must match too";
    // FindResourceExW takes the type before the name, the reverse of FindResourceW. The data
    // exists for language 0x0409, and asking for 0x0407 does not fall back to it.
    EXPECT_NE(FindResourceExW(instance, RT_RCDATA, MAKEINTRESOURCEW(IDR_DATA), 0x0409), nullptr);
    EXPECT_EQ(FindResourceExW(instance, RT_RCDATA, MAKEINTRESOURCEW(IDR_DATA), 0x0407), nullptr);
}

TEST_F(ResourcesTest, DialogAndMenuTemplatesAsCompiled)
{
    auto data = data_of(MAKEINTRESOURCEW(IDD_SAMPLE), RT_DIALOG);
    // An empty span would also make data.size() - 1 wrap round in the loop below.
    ASSERT_FALSE(data.empty());
    auto parsed = User::parse_dialog_template(data.data(), data.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(parsed->cx, 106);
    EXPECT_EQ(parsed->cy, 90);
    EXPECT_EQ(parsed->title, u"Sample");
    EXPECT_EQ(parsed->point_size, 8);
    EXPECT_EQ(parsed->face, u"System");
    ASSERT_EQ(parsed->items.size(), 2u);
    EXPECT_EQ(parsed->items[0].id, unsigned(IDC_SAMPLE_LIST));
    // windres writes class names in capitals; classes are found without
    // regard to case.
    EXPECT_TRUE(User::equal_ignoring_case(parsed->items[0].window_class.name, u"Recorder"));
    EXPECT_EQ(parsed->items[0].title.name, u"List1");
    EXPECT_EQ(parsed->items[1].x, 4);
    EXPECT_EQ(parsed->items[1].y, 77);
    EXPECT_EQ(parsed->items[1].cy, 8);
    // Cut short anywhere, the template is refused rather than over-read.
    for (size_t cut = 0; cut < data.size() - 1; cut += 7)
        EXPECT_FALSE(User::parse_dialog_template(data.data(), cut)) << cut;

    // Menus are handed out raw: header, then the "New" pop-up (MF_POPUP |
    // MF_END) and its items.
    auto menu = data_of(MAKEINTRESOURCEW(IDM_SAMPLE), RT_MENU);
    // Twelve bytes cover what is read below: a 6-byte start and three UTF-16 letters.
    ASSERT_GE(menu.size(), 12u);
    uint16_t header[3];
    std::memcpy(header, menu.data(), 6);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 0);
    // The first two words are the menu header. The third is already the flags of the first item,
    // 0x90; a pop-up item has no id word, so its text starts at byte 6.
    EXPECT_EQ(header[2], 0x10 | 0x80);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const*>(menu.data() + 6), 3), u"New");
}

TEST_F(ResourcesTest, BitmapsLoadAsTheirPixels)
{
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        int id;
        int width, height;
        std::vector<Probe> probes;
    } const cases[] = {
        { IDB_FOUR, 3, 2,
            { { 0, 0, RGB(255, 0, 0) }, { 1, 0, RGB(0, 255, 0) }, { 2, 0, RGB(0, 0, 255) },
                { 0, 1, RGB(255, 255, 255) }, { 2, 1, RGB(0, 255, 0) } } },
        { IDB_EIGHT, 5, 3,
            { { 0, 0, RGB(255, 0, 0) }, { 4, 1, RGB(10, 20, 30) }, { 2, 2, RGB(255, 255, 255) } } },
        { IDB_TWENTYFOUR, 2, 2,
            { { 0, 0, RGB(255, 0, 0) }, { 1, 0, RGB(0, 255, 0) }, { 0, 1, RGB(0, 0, 255) },
                { 1, 1, RGB(1, 2, 3) } } },
    };
    for (auto const& row : cases) {
        HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(row.id));
        ASSERT_NE(bitmap, nullptr) << row.id;
        BITMAP info {};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, row.width) << row.id;
        EXPECT_EQ(info.bmHeight, row.height) << row.id;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (auto const& probe : row.probes)
            EXPECT_EQ(GetPixel(dc, probe.x, probe.y), probe.colour)
                << row.id << " at " << probe.x << "," << probe.y;
        // The old bitmap goes back first: a bitmap still selected into a context cannot be
        // deleted, and DeleteObject is checked below.
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    // Width and height 0 without LR_DEFAULTSIZE ask for the bitmap's own size.
    HANDLE image = LoadImageW(instance, MAKEINTRESOURCEW(IDB_EIGHT), IMAGE_BITMAP, 0, 0, 0);
    EXPECT_NE(image, nullptr);
    DeleteObject(image);
    EXPECT_EQ(LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_FOUR + 100)), nullptr);
}

TEST_F(ResourcesTest, ABitmapIsNamedByTheStringWithItsNumber)
{
    HBITMAP named = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_FOUR));
    HBITMAP unnamed = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_EIGHT));
    // The name comes from the string table entry whose id equals the bitmap's. IDB_EIGHT has no
    // such string, so its name is empty, not an error.
    EXPECT_EQ(Gdi::bitmap_name(named), u"four colours");
    EXPECT_EQ(Gdi::bitmap_name(unnamed), u"");
    DeleteObject(named);
    DeleteObject(unnamed);
}

TEST_F(ResourcesTest, IconsLoadAndDestroyOnce)
{
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_BLUE));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCEW(IDI_BLUE + 1)), nullptr);
}

// Offsets in the compiled file of the first real entry's header.
constexpr size_t first_entry = 32;

TEST_F(ResourcesTest, DamagedFilesAreRefusedCleanly)
{
    auto put_dword = [](std::vector<uint8_t>& data, size_t at, uint32_t value) {
        std::memcpy(data.data() + at, &value, 4);
    };
    // Each row damages its own copy. An entry header opens with the data size, and the header size
    // follows 4 bytes later, which is why those rows write at first_entry and first_entry + 4. A
    // header size of 8 would hold just these two numbers and no type or name.
    struct Case {
        char const* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } const cases[] = {
        { "empty", [](auto& d) { d.clear(); } },
        { "cut inside the marker", [](auto& d) { d.resize(20); } },
        { "cut inside a header", [](auto& d) { d.resize(first_entry + 12); } },
        { "cut inside the data", [](auto& d) { d.resize(d.size() - 3); } },
        { "data size past the end", [&](auto& d) { put_dword(d, first_entry, 0x7FFFFFF0); } },
        { "header size past the end", [&](auto& d) { put_dword(d, first_entry + 4, 0x7FFFFFF0); } },
        { "header size too small", [&](auto& d) { put_dword(d, first_entry + 4, 8); } },
        { "not a resource file", [](auto& d) { std::fill(d.begin(), d.begin() + 32, uint8_t(0x41)); } },
    };
    for (auto const& row : cases) {
        auto damaged = compiled_bytes();
        row.damage(damaged);
        EXPECT_TRUE(User::ResourceFile::parse(damaged).is_error()) << row.name;
        HINSTANCE module = register_bytes(damaged);
        EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(IDR_DATA), RT_RCDATA), nullptr) << row.name;
        // The leading x shows that a failed load still writes a terminator: buffer[0] has to turn
        // from x to 0.
        char16_t buffer[16] = { u'x' };
        EXPECT_EQ(LoadStringW(module, IDS_FIRST, buffer, 16), 0) << row.name;
        EXPECT_EQ(buffer[0], 0) << row.name;
        EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_FOUR)), nullptr) << row.name;
    }
    EXPECT_FALSE(User::ResourceFile::parse(compiled_bytes()).is_error()) << "the undamaged file parses";
}

TEST_F(ResourcesTest, DamagedBitmapIsRefused)
{
    // Make the 4-bit bitmap claim a height its pixels do not have.
    auto damaged = compiled_bytes();
    auto file = User::ResourceFile::parse(damaged);
    ASSERT_FALSE(file.is_error());
    User::NameOrOrdinal type, name;
    // Ordinal 2 is RT_BITMAP.
    type.ordinal = 2;
    name.ordinal = IDB_FOUR;
    auto const* entry = file.value().find(type, name);
    ASSERT_TRUE(entry);
    // The parsed entry points into damaged itself, so subtracting the start gives its offset. The
    // vector must not be resized between the parse and the write.
    size_t offset = size_t(entry->data.data() - damaged.data());
    int32_t height = 5000;
    // Byte 8 of a BITMAPINFOHEADER is biHeight, after the 4-byte biSize and biWidth.
    std::memcpy(damaged.data() + offset + 8, &height, 4);
    HINSTANCE module = register_bytes(damaged);
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_FOUR)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_NE(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_EIGHT)), nullptr)
        << "the rest of the file still loads";
}

}
