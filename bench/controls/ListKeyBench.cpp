// A key press that moves the selection in a list of 1,000 rows drawn by the
// parent through custom draw (as the main screen draws its dues), measured
// to idle: the key, LVN_ITEMCHANGED, the scroll and every repaint. A raw
// Cairo fill of the whole screen in the same run is the yardstick.
#include <controls/Controls.h>
#include <user/UserHost.h>
#include <user/WindowManager.h>

#include <commctrl.h>
#include <windows.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <deque>

namespace {

// Measures one Down key in a list view of 1,000 rows, from the posted message until the queue is
// empty. ListScreen installs a host that delivers no input, creates the fonts, the parent and the
// list, and tears them down again. In each iteration pump_to_idle dispatches the key and the
// messages that follow from it; the list's custom draw notifications reach parent_procedure, which
// passes them to draw_row. The fonts are globals because draw_row receives only the notification.
// A second benchmark fills a 176 by 220 Cairo surface for comparison.
class BenchPhone final : public User::Host {
public:
    User::ScreenProfile const& screen() const override { return m_profile; }
    std::optional<User::InputEvent> poll_input() override { return std::nullopt; }
    std::optional<User::InputEvent> wait_for_input(std::optional<std::chrono::milliseconds>) override
    {
        return std::nullopt;
    }

private:
    User::ScreenProfile m_profile {};
};

// Both are valid only while a ListScreen lives. Two at once would overwrite each other's handles.
HFONT g_bold = nullptr;
HFONT g_normal = nullptr;

// The row drawing of the main screen, in short: fill, two lines of text and
// a separator, CDRF_SKIPDEFAULT.
LRESULT draw_row(NMLVCUSTOMDRAW* draw)
{
    // The control asks in stages: the answer to the first requests a call for each row, the answer
    // to that a call for each subitem, and only there is anything painted. With CDRF_DODEFAULT
    // from either of the first two, the last would not come.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        HWND list = draw->nmcd.hdr.hwndFrom;
        int row = static_cast<int>(draw->nmcd.dwItemSpec);
        // The selection mark, not the item's selected state, decides the colour, so code that
        // moves the selection by hand must move the mark too.
        bool marked = SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0) == row;
        // LVM_GETSUBITEMRECT reads its request from the rectangle it fills: `left` names the part
        // wanted and `top` the subitem, here 0.
        RECT r { LVIR_BOUNDS, 0, 0, 0 };
        SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        RECT fill = r;
        // The column is 165 wide, so the fill reaches 185 and covers the rest of the 176-pixel
        // list.
        fill.right += 20;
        HBRUSH brush = CreateSolidBrush(marked ? RGB(167, 194, 150) : RGB(214, 227, 206));
        FillRect(draw->nmcd.hdc, &fill, brush);
        DeleteObject(brush);
        HDC hdc = draw->nmcd.hdc;
        SetBkMode(hdc, TRANSPARENT);
        HGDIOBJ old = SelectObject(hdc, g_bold);
        RECT upper = r;
        upper.left += 3;
        // A 28-pixel row gives both texts 14 pixels. At 29 each gets 15 and they share one pixel
        // line, because the division rounds down.
        upper.bottom -= (r.bottom - r.top) / 2;
        DrawTextW(hdc, u"Electricity [Paid]", -1, &upper, DT_SINGLELINE | DT_VCENTER);
        SelectObject(hdc, g_normal);
        RECT lower = r;
        lower.left += 5;
        lower.top += (r.bottom - r.top) / 2;
        DrawTextW(hdc, u"5/31/2005 11:59 PM", -1, &lower, DT_SINGLELINE | DT_VCENTER);
        DrawTextW(hdc, u"$12.50", -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
        HGDIOBJ old_pen = SelectObject(hdc, pen);
        POINT line[2] = { { r.left, r.bottom - 1 }, { r.right, r.bottom - 1 } };
        Polyline(hdc, line, 2);
        // The pen has to be out of the device context before it is deleted.
        SelectObject(hdc, old_pen);
        DeleteObject(pen);
        SelectObject(hdc, old);
        return CDRF_SKIPDEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

LRESULT CALLBACK parent_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast fits because the list is the only child control here; custom draw from another kind
    // of control carries a different structure.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW)
        return draw_row(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// PeekMessageW returns at once when nothing is waiting, so this ends at idle instead of blocking.
// Paint messages come after the posted ones, so the repaints a key causes are done before it
// returns.
void pump_to_idle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The host is registered by address, so `phone` has to outlive its use; the destructor clears the
// registration before the member goes away.
struct ListScreen {
    BenchPhone phone;
    HWND parent { nullptr };
    HWND list { nullptr };
    HIMAGELIST images { nullptr };

    ListScreen()
    {
        User::set_host(&phone);
        User::WindowManager::the().reset();
        InitCommonControls();
        LOGFONTW font {};
        font.lfHeight = 13;
        font.lfWeight = FW_BOLD;
        g_bold = CreateFontIndirectW(&font);
        font.lfHeight = 12;
        font.lfWeight = FW_NORMAL;
        g_normal = CreateFontIndirectW(&font);
        WNDCLASSW wc {};
        wc.lpfnWndProc = parent_procedure;
        wc.lpszClassName = u"BenchParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"BenchParent", u"Vantrel", WS_POPUP | WS_VISIBLE, 0, 20, 176, 180,
            nullptr, nullptr, nullptr, nullptr);
        list = CreateWindowExW(0, WC_LISTVIEWW, u"",
            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 0, 0,
            176, 148, parent, reinterpret_cast<HMENU>(1007), nullptr, nullptr);
        // Holds no pictures: a report list makes its rows at least as tall as its small images, so
        // the height of 28 sets the row height. About five rows then fit into 148 pixels, and the
        // key soon has to scroll.
        images = ImageList_Create(32, 28, ILC_COLOR8, 2, 1);
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
        LVCOLUMNW column {};
        column.mask = LVCF_WIDTH;
        column.cx = 165;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < 1000; ++i) {
            LVITEMW item {};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(u"Electricity");
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        SetFocus(list);
        // Handles the first paint here, so that the first measured key does not pay for it.
        pump_to_idle();
    }

    ~ListScreen()
    {
        // The windows go first, while the fonts and the host they use still exist.
        User::WindowManager::the().reset();
        ImageList_Destroy(images);
        DeleteObject(g_bold);
        DeleteObject(g_normal);
        User::set_host(nullptr);
    }
};

void BM_KeyMovesSelectionToIdle(benchmark::State& state)
{
    ListScreen screen;
    int row = 0;
    for (auto _ : state) {
        // Counts the presses since the last return to the top. Starting over at 999 keeps Down
        // from being measured at the end of the list, where it has nowhere to go.
        if (row == 999) {
            state.PauseTiming();
            SendMessageW(screen.list, LVM_SETSELECTIONMARK, 0, 0);
            LVITEMW none {};
            none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            // Item -1 addresses every row, and a zero state under this mask clears both selection
            // and focus.
            SendMessageW(
                screen.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
            SendMessageW(screen.list, LVM_ENSUREVISIBLE, 0, FALSE);
            // The repaints of the jump are handled while the clock stands still, or the next key
            // would be charged for them.
            pump_to_idle();
            row = 0;
            state.ResumeTiming();
        }
        // Posted rather than sent, so the key passes through the queue and its dispatch is part of
        // the measured time.
        PostMessageW(screen.list, WM_KEYDOWN, VK_DOWN, 0);
        pump_to_idle();
        ++row;
    }
}
BENCHMARK(BM_KeyMovesSelectionToIdle);

void BM_RawCairoFullScreenFill(benchmark::State& state)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 176, 220);
    auto* cr = cairo_create(surface);
    for (auto _ : state) {
        // The colour of an unmarked row, scaled from 0..255 to Cairo's 0..1.
        cairo_set_source_rgb(cr, 214 / 255.0, 227 / 255.0, 206 / 255.0);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RawCairoFullScreenFill);

}

BENCHMARK_MAIN();
