// Image lists and the exported ImageList_ calls.
#include "ImageList.h"

#include <unordered_set>

namespace Controls {

// Stores images in bitmap strips and lets the exported calls reach them through handles, which are
// the ImageList pointers themselves. A new list is entered in the live set when its handle is
// made, and the calls look a handle up there before using it, so an unknown or destroyed one gives
// a failure value or a count of 0. Bitmaps reach a list in two ways: adding copies the caller's
// bitmap, while loading hands over the one just loaded. Either way the list owns the strip and
// deletes it.
static std::unordered_set<ImageList*>& live_lists()
{
    static std::unordered_set<ImageList*> lists;
    return lists;
}

ImageList::~ImageList()
{
    for (auto& strip : m_strips)
        DeleteObject(strip.bitmap);
}

int ImageList::count() const
{
    int total = 0;
    for (auto& strip : m_strips)
        total += strip.count;
    return total;
}

int ImageList::add_strip(HBITMAP bitmap, int bitmap_width)
{
    // Only whole images count: a strip 50 pixels wide with 16-pixel images holds 3, and the last 2
    // pixels are not used. A strip too narrow for one image is deleted here, since ownership
    // passed with the call.
    int images = m_width > 0 ? bitmap_width / m_width : 0;
    if (images <= 0) {
        DeleteObject(bitmap);
        return -1;
    }
    int first = count();
    m_strips.push_back({ bitmap, images });
    return first;
}

bool ImageList::draw(int index, HDC hdc, int x, int y, bool transparent) const
{
    if (index < 0)
        return false;
    for (auto const& strip : m_strips) {
        // The index is made relative to the strip it falls in. With strips of 3 and 2 images,
        // index 4 becomes 1 in the second strip, and 16-pixel images are then read from x = 16.
        if (index >= strip.count) {
            index -= strip.count;
            continue;
        }
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, strip.bitmap);
        if (transparent && m_mask != CLR_NONE)
            TransparentImage(
                hdc, x, y, m_width, m_height, memory, index * m_width, 0, m_width, m_height, m_mask);
        else
            BitBlt(hdc, x, y, m_width, m_height, memory, index * m_width, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        return true;
    }
    return false;
}

ImageList* image_list_from_handle(HIMAGELIST handle)
{
    // The cast value is only compared with the set's entries and not dereferenced, so a stale
    // handle can be looked up.
    auto* list = reinterpret_cast<ImageList*>(handle);
    return live_lists().contains(list) ? list : nullptr;
}

static HIMAGELIST handle_of(ImageList* list)
{
    live_lists().insert(list);
    return reinterpret_cast<HIMAGELIST>(list);
}

// A copy of the caller's bitmap, which stays the caller's.
static HBITMAP copy_bitmap(HBITMAP source, int& width, int& height)
{
    BITMAP info {};
    if (!GetObjectW(source, sizeof(info), &info))
        return nullptr;
    width = info.bmWidth;
    height = info.bmHeight;
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HGDIOBJ old_from = SelectObject(from, source);
    HGDIOBJ old_to = SelectObject(to, copy);
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before those are deleted. GDI lets a bitmap be selected into
    // one memory DC at a time, and draw() later selects the copy into another.
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return copy;
}

}

using Controls::ImageList;

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    return Controls::handle_of(new ImageList(cx, cy, CLR_NONE));
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST handle)
{
    auto* list = Controls::image_list_from_handle(handle);
    if (!list)
        return FALSE;
    // The entry goes before the object does, so a second destroy of the same handle finds nothing
    // and returns FALSE.
    Controls::live_lists().erase(list);
    delete list;
    return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST handle)
{
    auto* list = Controls::image_list_from_handle(handle);
    return list ? list->count() : 0;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    auto* list = Controls::image_list_from_handle(handle);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->width();
    *cy = list->height();
    return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP)
{
    auto* list = Controls::image_list_from_handle(handle);
    if (!list || !image)
        return -1;
    int width = 0;
    int height = 0;
    HBITMAP copy = Controls::copy_bitmap(image, width, height);
    if (!copy)
        return -1;
    return list->add_strip(copy, width);
}

int WINAPI ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask)
{
    auto* list = Controls::image_list_from_handle(handle);
    if (!list)
        return -1;
    // The mask belongs to the list and not to a strip, so it also applies to images added earlier,
    // and it stays set even if adding this bitmap fails.
    list->set_mask(mask);
    return ImageList_Add(handle, image, nullptr);
}

HIMAGELIST WINAPI ImageList_LoadImageW(
    HINSTANCE instance, LPCWSTR name, int cx, int, COLORREF mask, UINT type, UINT flags)
{
    if (type != IMAGE_BITMAP || cx <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags));
    if (!bitmap)
        return nullptr;
    BITMAP info {};
    // At least one whole image must fit, which also guarantees that add_strip() below accepts the
    // bitmap. Until that call the bitmap is still owned here and has to be deleted on failure.
    if (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth < cx) {
        DeleteObject(bitmap);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The image height is taken from the bitmap, so one row of images is assumed; the requested
    // height parameter is unnamed and has no effect.
    auto* list = new ImageList(cx, info.bmHeight, mask);
    list->add_strip(bitmap, info.bmWidth);
    return Controls::handle_of(list);
}

HIMAGELIST WINAPI ImageList_LoadBitmapW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask)
{
    return ImageList_LoadImageW(instance, name, cx, grow, mask, IMAGE_BITMAP, 0);
}

BOOL WINAPI ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style)
{
    auto* list = Controls::image_list_from_handle(handle);
    if (!list || !hdc)
        return FALSE;
    // These lists have no background colour of their own (it is always
    // CLR_NONE), and with none a masked image is drawn through its mask
    // whatever the style; an unmasked one is copied as it is.
    (void)style;
    return list->draw(index, hdc, x, y, true);
}
