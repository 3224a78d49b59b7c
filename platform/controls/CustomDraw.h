// The custom-draw cycle a control runs while it paints: NM_CUSTOMDRAW with
// NMLVCUSTOMDRAW at CDDS_PREPAINT, then per item CDDS_ITEMPREPAINT and, when
// asked for, per sub-item CDDS_ITEMPREPAINT | CDDS_SUBITEM, and the post-paint
// stages, honouring the CDRF_ answers (a dialog parent answers through
// DWL_MSGRESULT).
#pragma once

#include <commctrl.h>
#include <windows.h>

namespace Controls {

class CustomDrawCycle {
public:
    CustomDrawCycle(HWND control, HDC hdc)
        : m_control(control)
        , m_hdc(hdc)
    {
    }

    // What the painter is told to do with an item or sub-item.
    struct ItemColors {
        COLORREF text;
        COLORREF text_background;
    };

    DWORD prepaint(RECT const& client);
    bool wants_item_notifications() const { return m_pre & CDRF_NOTIFYITEMDRAW; }
    bool skips_everything() const { return m_pre & CDRF_SKIPDEFAULT; }
    void postpaint(RECT const& client);

    // `colors` go to the parent and come back as it left them.
    DWORD item_prepaint(int item, RECT const& bounds, UINT item_state, LPARAM param, ItemColors& colors);
    DWORD subitem_prepaint(
        int item, int sub_item, RECT const& bounds, UINT item_state, LPARAM param, ItemColors& colors);
    void item_postpaint(int item, RECT const& bounds, UINT item_state, LPARAM param);

private:
    DWORD send(DWORD stage, int item, int sub_item, RECT const& bounds, UINT item_state, LPARAM param,
        ItemColors* colors);

    HWND m_control;
    HDC m_hdc;
    DWORD m_pre { CDRF_DODEFAULT };
};

}
