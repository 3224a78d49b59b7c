// Image lists: equal-size images kept as bitmap strips, with an optional
// mask colour drawn transparent. HIMAGELIST values name ImageList objects.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <vector>

namespace Controls {

class ImageList {
public:
    ImageList(int width, int height, COLORREF mask)
        : m_width(width)
        , m_height(height)
        , m_mask(mask)
    {
    }
    ~ImageList();
    ImageList(ImageList const&) = delete;
    ImageList& operator=(ImageList const&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const;
    // Adopts the bitmap (the list deletes it); returns the first new index.
    int add_strip(HBITMAP owned_bitmap, int bitmap_width);
    bool draw(int index, HDC, int x, int y, bool transparent) const;
    void set_mask(COLORREF mask) { m_mask = mask; }

private:
    struct Strip {
        HBITMAP bitmap;
        int count;
    };
    int m_width;
    int m_height;
    COLORREF m_mask;
    std::vector<Strip> m_strips;
};

ImageList* image_list_from_handle(HIMAGELIST);

}
