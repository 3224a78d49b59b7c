// The custom-draw cycle: see CustomDraw.h.
#include "CustomDraw.h"
#include "ControlSupport.h"

namespace Controls {

// Sends the NM_CUSTOMDRAW notifications a control owes its parent while it paints. Each stage goes
// through send(), which packs the item's data into one structure and returns the parent's flags.
// prepaint() must come first: its answer is kept in m_pre and decides whether postpaint() sends
// anything.
DWORD CustomDrawCycle::send(DWORD stage, int item, int sub_item, RECT const& bounds, UINT item_state,
    LPARAM param, ItemColors* colors)
{
    NMLVCUSTOMDRAW draw {};
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdc = m_hdc;
    draw.nmcd.rc = bounds;
    // dwItemSpec is unsigned, so the -1 that prepaint() and postpaint() pass for no item is sent
    // as 0.
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
    draw.nmcd.uItemState = item_state;
    draw.nmcd.lItemlParam = param;
    draw.iSubItem = sub_item;
    if (colors) {
        draw.clrText = colors->text;
        draw.clrTextBk = colors->text_background;
    }
    auto result = static_cast<DWORD>(notify_parent_for_result(m_control, NM_CUSTOMDRAW, &draw.nmcd.hdr));
    if (colors) {
        colors->text = draw.clrText;
        colors->text_background = draw.clrTextBk;
    }
    return result;
}

DWORD CustomDrawCycle::prepaint(RECT const& client)
{
    m_pre = send(CDDS_PREPAINT, -1, 0, client, 0, 0, nullptr);
    return m_pre;
}

void CustomDrawCycle::postpaint(RECT const& client)
{
    if (m_pre & CDRF_NOTIFYPOSTPAINT)
        send(CDDS_POSTPAINT, -1, 0, client, 0, 0, nullptr);
}

DWORD CustomDrawCycle::item_prepaint(
    int item, RECT const& bounds, UINT item_state, LPARAM param, ItemColors& colors)
{
    return send(CDDS_ITEMPREPAINT, item, 0, bounds, item_state, param, &colors);
}

DWORD CustomDrawCycle::subitem_prepaint(
    int item, int sub_item, RECT const& bounds, UINT item_state, LPARAM param, ItemColors& colors)
{
    return send(CDDS_ITEMPREPAINT | CDDS_SUBITEM, item, sub_item, bounds, item_state, param, &colors);
}

// Sent whatever item_prepaint() returned; that answer is not kept here, so checking it for
// CDRF_NOTIFYPOSTPAINT is up to the caller.
void CustomDrawCycle::item_postpaint(int item, RECT const& bounds, UINT item_state, LPARAM param)
{
    send(CDDS_ITEMPOSTPAINT, item, 0, bounds, item_state, param, nullptr);
}

}
