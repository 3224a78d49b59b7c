// Exported calls that make, select, describe and delete GDI objects and
// memory device contexts: GetDeviceCaps, CreateCompatibleDC, DeleteDC,
// SelectObject, DeleteObject, GetObjectW, GetObjectType, GetStockObject,
// GetCurrentObject, CreateSolidBrush, CreateBrushIndirect, CreatePen,
// CreatePenIndirect, CreateFontIndirectW, CreateCompatibleBitmap,
// CreateBitmap, CreateRectRgn(Indirect), SelectClipRgn, IntersectClipRect,
// GetClipBox.
#include "CallSupport.h"
#include "FontFace.h"

#include <cairo.h>
#include <cstring>

using namespace Gdi;

namespace {

// Carries out the exported calls on objects held in the handle table: a handle passed in is looked
// up first, and an unknown one makes the call fail with null, zero, FALSE or ERROR. Creation calls
// check their arguments, build the object and register it as counted, so it weighs on
// live_object_count until DeleteObject or DeleteDC destroys it. GetObjectW goes the other way,
// filling an API structure from the object and handing it out through copy_out. The clip calls
// change one piece of state, the context's program clip, and answer with the kind of the clip that
// results.
constexpr int screen_bits_per_pixel = 24;

// Passes a null through, so the result of a failed Bitmap::create can be handed straight in;
// without the test a null entry would go into the table and be counted.
template<typename T> HGDIOBJ add(std::unique_ptr<T> object)
{
    if (!object)
        return nullptr;
    return register_object(std::move(object), Counted::Yes);
}

// Only the low four bits choose the style, so 0x0101 is read as 1, PS_DASH. Values left over after
// the mask, 7 to 15, give nullopt and CreatePen then fails.
std::optional<PenStyle> pen_style_from(int style)
{
    switch (style & 0x0F) {
    case PS_SOLID:
        return PenStyle::Solid;
    case PS_DASH:
        return PenStyle::Dash;
    case PS_DOT:
        return PenStyle::Dot;
    case PS_DASHDOT:
        return PenStyle::DashDot;
    case PS_DASHDOTDOT:
        return PenStyle::DashDotDot;
    case PS_NULL:
        return PenStyle::Null;
    case PS_INSIDEFRAME:
        return PenStyle::InsideFrame;
    default:
        return std::nullopt;
    }
}

// Follows GetObjectW's protocol: a null buffer asks for the size needed, a buffer that is too
// small gets 0 and no partial data, and a larger one has only its first sizeof(T) bytes written.
template<typename T> int copy_out(T const& value, int size, LPVOID buffer)
{
    if (!buffer)
        return sizeof(T);
    // The cast keeps the comparison signed. Compared as size_t, a size of -1 would become huge and
    // pass.
    if (size < static_cast<int>(sizeof(T)))
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return sizeof(T);
}

LOGFONTW logfont_from(FontRequest const& r)
{
    // Zeroed first, because the face loop below writes no terminator and relies on the zeros
    // already there.
    LOGFONTW lf {};
    lf.lfHeight = r.height;
    lf.lfWidth = r.width;
    lf.lfEscapement = r.escapement;
    lf.lfOrientation = r.orientation;
    lf.lfWeight = r.weight;
    lf.lfItalic = r.italic;
    lf.lfUnderline = r.underline;
    lf.lfStrikeOut = r.strike_out;
    lf.lfCharSet = static_cast<BYTE>(r.char_set);
    lf.lfOutPrecision = static_cast<BYTE>(r.out_precision);
    lf.lfClipPrecision = static_cast<BYTE>(r.clip_precision);
    lf.lfQuality = static_cast<BYTE>(r.quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(r.pitch_and_family);
    // Stops one short of LF_FACESIZE to keep the last element zero: with room for 32 units, a face
    // of 40 is cut to 31.
    for (size_t i = 0; i < r.face.size() && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = r.face[i];
    return lf;
}

}

extern "C" {

// The context is only checked for being live; the answers describe the one screen and are the same
// for every context.
int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    if (!dc_from(hdc))
        return 0;
    int dpi = screen_dpi();
    switch (index) {
    case DRIVERVERSION:
        return 0x0100;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres from pixels at 25.4 mm to the inch, scaled by ten to stay in integers: 176
        // pixels at 96 dpi give 44704 / 960, which truncates to 46. The divisor cannot be zero,
        // since set_screen_dpi ignores values below 1.
        return screen_width() * 254 / (dpi * 10);
    case VERTSIZE:
        return screen_height() * 254 / (dpi * 10);
    case HORZRES:
        return screen_width();
    case VERTRES:
        return screen_height();
    case BITSPIXEL:
        return screen_bits_per_pixel;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        // More than 256 colours: there is no fixed number.
        return -1;
    case NUMFONTS:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    default:
        return 0;
    }
}

// The given context is checked but nothing is taken from it: the new one is built from defaults
// alone. It must be given back with DeleteDC, as DeleteObject refuses contexts.
HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    // NULL means "compatible with the screen".
    if (hdc && !dc_from(hdc))
        return nullptr;
    return static_cast<HDC>(register_object(std::make_unique<DeviceContext>(), Counted::Yes));
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    auto* dc = dc_from(hdc);
    // A window's context goes back with ReleaseDC / EndPaint instead.
    if (!dc || dc->type() != DeviceContext::Type::Memory)
        return FALSE;
    return destroy_object(dc);
}

// Both handles are resolved before anything changes, so a bad one leaves the context as it was.
// For a region the return value is a small number describing the clip, not a handle, and must not
// be selected back later.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle)
{
    auto* dc = dc_from(hdc);
    auto* object = object_from_handle(handle);
    if (!dc || !object)
        return nullptr;
    if (object->kind() == ObjectKind::Region) {
        // Selecting a region sets the clip and answers with its kind.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, handle)));
    }
    return dc->select(object);
}

// The order of the tests matters: a stock object answers TRUE even while contexts hold it
// selected, where any other object would be refused. A region used as a clip can go at once,
// because the context holds only a copy of its rectangle.
BOOL WINAPI DeleteObject(HGDIOBJ handle)
{
    auto* object = object_from_handle(handle);
    if (!object || object->kind() == ObjectKind::DeviceContext)
        return FALSE;
    if (object->is_stock())
        return TRUE;
    // An object still selected into a context cannot go.
    if (object->selection_count() > 0)
        return FALSE;
    return destroy_object(object);
}

// Reports what the object holds now, which can differ from what the program passed in: a dashed
// pen created with width 5 comes back with width 1.
int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    auto* object = object_from_handle(handle);
    if (!object)
        return 0;
    switch (object->kind()) {
    case ObjectKind::Pen: {
        auto* pen = static_cast<Pen*>(object);
        LOGPEN lp {};
        // The cast works because PenStyle lists its values in the order of the PS_ constants, from
        // PS_SOLID as 0 to PS_INSIDEFRAME as 6. Reordering the enum would report wrong styles.
        lp.lopnStyle = static_cast<UINT>(pen->style());
        lp.lopnWidth.x = pen->width();
        lp.lopnColor = pen->color();
        return copy_out(lp, size, buffer);
    }
    case ObjectKind::Brush: {
        auto* brush = static_cast<Brush*>(object);
        LOGBRUSH lb {};
        lb.lbStyle = brush->is_null() ? BS_NULL : BS_SOLID;
        lb.lbColor = brush->color();
        return copy_out(lb, size, buffer);
    }
    case ObjectKind::Font: {
        auto* font = static_cast<Font*>(object);
        FontRequest request = font->request();
        // Stock fonts are made with an empty face, so the family really drawn is filled in here.
        // The change is made to a copy and does not touch the shared font.
        if (font->is_stock()) {
            std::string_view family = default_font_family();
            request.face.assign(family.begin(), family.end());
        }
        return copy_out(logfont_from(request), size, buffer);
    }
    case ObjectKind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        BITMAP bm {};
        bm.bmWidth = bitmap->width();
        bm.bmHeight = bitmap->height();
        // A device-dependent bitmap's rows are padded to 16 bits.
        bm.bmWidthBytes = ((bitmap->width() * bitmap->bits_per_pixel() + 15) / 16) * 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(bitmap->bits_per_pixel());
        return copy_out(bm, size, buffer);
    }
    case ObjectKind::Region:
    case ObjectKind::DeviceContext:
        return 0;
    }
    return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle)
{
    auto* object = object_from_handle(handle);
    if (!object)
        return 0;
    switch (object->kind()) {
    case ObjectKind::Pen:
        return OBJ_PEN;
    case ObjectKind::Brush:
        return OBJ_BRUSH;
    case ObjectKind::Font:
        return OBJ_FONT;
    case ObjectKind::Bitmap:
        return OBJ_BITMAP;
    case ObjectKind::Region:
        return OBJ_REGION;
    case ObjectKind::DeviceContext:
        return static_cast<DeviceContext*>(object)->type() == DeviceContext::Type::Memory ? OBJ_MEMDC
                                                                                          : OBJ_DC;
    }
    return 0;
}

HGDIOBJ WINAPI GetStockObject(int index)
{
    return stock_object(index);
}

// Hands out the selected object without changing the selection or passing on ownership. Types with
// no case here, OBJ_REGION among them, give null.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->pen();
    case OBJ_BRUSH:
        return dc->brush();
    case OBJ_FONT:
        return dc->font();
    case OBJ_BITMAP:
        return dc->bitmap();
    default:
        return nullptr;
    }
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return add(std::make_unique<Brush>(Brush::Style::Solid, rgb_only(color)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return add(std::make_unique<Brush>(Brush::Style::Solid, rgb_only(brush->lbColor)));
    case BS_NULL:
        return add(std::make_unique<Brush>(Brush::Style::Null, 0));
    default:
        // FIXME: hatched and pattern brushes are not drawn; nothing asks for them.
        return nullptr;
    }
}

// The style is settled before the width because it decides whether the width counts: PS_SOLID with
// width 5 keeps 5, PS_DASH with width 5 becomes 1. A negative width fails for every style.
HPEN WINAPI CreatePen(int style, int width, COLORREF color)
{
    auto pen_style = pen_style_from(style);
    if (!pen_style || width < 0)
        return nullptr;
    // Width 0 is the one-pixel pen; styled lines are only one pixel wide.
    if (width == 0
        || (*pen_style != PenStyle::Solid && *pen_style != PenStyle::InsideFrame
            && *pen_style != PenStyle::Null))
        width = 1;
    return add(std::make_unique<Pen>(*pen_style, width, rgb_only(color)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    // Only the x member of lopnWidth carries the width; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
        return nullptr;
    FontRequest r;
    r.height = lf->lfHeight;
    r.weight = lf->lfWeight;
    r.italic = lf->lfItalic != 0;
    r.underline = lf->lfUnderline != 0;
    r.strike_out = lf->lfStrikeOut != 0;
    // The bound matters when the name fills the whole array with no terminator; the loop then
    // stops at LF_FACESIZE instead of reading on into other memory.
    for (int i = 0; i < LF_FACESIZE && lf->lfFaceName[i]; ++i)
        r.face += lf->lfFaceName[i];
    r.width = lf->lfWidth;
    r.escapement = lf->lfEscapement;
    r.orientation = lf->lfOrientation;
    r.char_set = lf->lfCharSet;
    r.out_precision = lf->lfOutPrecision;
    r.clip_precision = lf->lfClipPrecision;
    r.quality = lf->lfQuality;
    r.pitch_and_family = lf->lfPitchAndFamily;
    // Both ends are allowed: 0 and 1000 pass, -1 and 1001 fail.
    if (r.weight < 0 || r.weight > 1000)
        return nullptr;
    // Fixed keeps the requested height, but a height of 0 is still replaced by the system font's
    // each time Font::request is called.
    return add(std::make_unique<Font>(std::move(r), Font::Sizing::Fixed));
}

// Unlike CreateCompatibleDC, a null context is refused here. The depth is the screen's whichever
// context is given, even a memory context holding a monochrome bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    if (!dc_from(hdc) || width < 0 || height < 0)
        return nullptr;
    // A zero size gives the one-pixel monochrome bitmap, as documented.
    if (width == 0 || height == 0)
        return add(Bitmap::create(1, 1, 1));
    return add(Bitmap::create(width, height, screen_bits_per_pixel));
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const VOID* bits)
{
    if (planes != 1)
        return nullptr;
    if (bits_per_pixel != 1 && bits_per_pixel != 4 && bits_per_pixel != 8 && bits_per_pixel != 16
        && bits_per_pixel != 24 && bits_per_pixel != 32)
        return nullptr;
    // Create refuses sizes of zero or less, so the stride and loops below work with positive
    // values. The unique_ptr frees the bitmap on an early return.
    auto bitmap = Bitmap::create(width, height, static_cast<int>(bits_per_pixel));
    if (!bitmap)
        return nullptr;
    // With no bits the bitmap stays black, as it was created.
    if (bits) {
        // The sixteen colours of the standard VGA palette, for 4-bit rows.
        static constexpr uint32_t vga[16]
            = { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
                  0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };
        if (bits_per_pixel == 8)
            return nullptr; // FIXME: 8-bit device bitmaps need a palette the device does not have
        auto const* data = static_cast<unsigned char const*>(bits);
        // Source rows are padded to 16 bits, the same rule GetObjectW reports: 3 pixels at 24 bits
        // make 72 bits, (72 + 15) / 16 is 5 words, so 10 bytes a row.
        size_t stride = ((static_cast<size_t>(width) * bits_per_pixel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            unsigned char const* src = data + stride * y;
            uint32_t* dest = bitmap->row(y);
            for (int x = 0; x < width; ++x) {
                switch (bits_per_pixel) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by
                    // 5.
                    dest[x] = ((src[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0x000000;
                    break;
                case 4:
                    // Two pixels share a byte with the left one in the high half, so x = 5 takes
                    // the low half of byte 2.
                    dest[x] = vga[(x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F)];
                    break;
                case 16: {
                    // Built byte by byte, low byte first, so it depends on neither the alignment
                    // of the source nor the machine's byte order.
                    uint32_t v = src[2 * x] | (uint32_t(src[2 * x + 1]) << 8);
                    // Five bits each for red, green and blue; the top bit is dropped.
                    uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                    // Scales 0..31 to 0..255 with rounding, so full intensity stays full: 31 gives
                    // 255 and 16 gives 4095 / 31 = 132. A plain shift by three would leave white
                    // at 248.
                    dest[x] = (((r * 255 + 15) / 31) << 16) | (((g * 255 + 15) / 31) << 8)
                        | ((b * 255 + 15) / 31);
                    break;
                }
                case 24:
                    // Source bytes run blue, green, red, so 0x10, 0x20, 0x30 become 0x302010.
                    dest[x] = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                    break;
                case 32:
                    // As for 24 bits, with the fourth byte of each pixel ignored.
                    dest[x] = (uint32_t(src[4 * x + 2]) << 16) | (uint32_t(src[4 * x + 1]) << 8) | src[4 * x];
                    break;
                }
            }
        }
        // The pixels were written behind cairo's back; it has to be told before it next draws from
        // or onto the surface.
        cairo_surface_mark_dirty(bitmap->surface());
    }
    return add(std::move(bitmap));
}

// Corners may come in any order: (50, 40, 10, 20) is stored as (10, 20, 50, 40).
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom)
{
    return add(std::make_unique<Region>(normalized({ left, top, right, bottom })));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// A null region removes the program's clip, while an unknown handle returns ERROR and leaves the
// clip alone. The answer describes the context's resulting clip, not the region passed in.
int WINAPI SelectClipRgn(HDC hdc, HRGN handle)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return ERROR;
    if (!handle) {
        dc->set_program_clip(std::nullopt);
        return region_result(dc->clip());
    }
    auto* region = object_from_handle<Region>(handle);
    if (!region)
        return ERROR;
    // The context keeps a copy; the region may be deleted at once.
    dc->set_program_clip(region->rect());
    return region_result(dc->clip());
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return ERROR;
    IntRect r { left, top, right, bottom };
    auto const& current = dc->program_clip();
    // An empty rectangle is stored as a zero IntRect and not as nullopt, because nullopt means no
    // program clip at all and would let everything be drawn.
    dc->set_program_clip(current ? intersected(*current, r) : (is_empty(r) ? IntRect {} : r));
    return region_result(dc->clip());
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect)
{
    auto* dc = dc_from(hdc);
    if (!dc || !rect)
        return ERROR;
    IntRect clip = dc->clip();
    *rect = is_empty(clip) ? RECT {} : rect_to_api(dc->logical_clip());
    return region_result(clip);
}
}
