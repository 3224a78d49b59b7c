// The list view ("SysListView32") in report mode: columns, items and their
// sub-item texts, item data and states, the selection mark, the small image
// list (which sets the row height), colours, extended styles, scrolling into
// view, Up/Down moving the selection with LVN_ITEMCHANGED, Action sending
// NM_RETURN and LVN_ITEMACTIVATE, and painting through the custom-draw cycle.
#include "ControlSupport.h"
#include "ControlTree.h"
#include "Controls.h"
#include "CustomDraw.h"
#include "ImageList.h"
#include "ListViewModel.h"

#include <gdi/DrawRecording.h>
#include <kernel/Utf.h>

#include <algorithm>

namespace Controls {

namespace {

    // Runs a report list whose rows, columns and selection live in a ListViewModel, while
    // ListState adds the window's look and image lists. list_procedure() turns messages and keys
    // into model calls, then queues a repaint or notifies the parent. All geometry derives from
    // the font height, the small images and the model's top index, so painting, scrolling and the
    // rectangle messages agree. Painting also records what was drawn in each row, and
    // describe_list_view() reads that back. Notifications run the parent's code in the middle of
    // an operation, which makes their order relative to model changes matter.
    struct ListState {
        ListViewModel model;
        HFONT font { nullptr };
        COLORREF background { RGB(255, 255, 255) };
        COLORREF text { RGB(0, 0, 0) };
        // CLR_DEFAULT makes rows use the list's own background. With CLR_NONE, paint_sub_item()
        // fills nothing behind the text.
        COLORREF text_background { CLR_DEFAULT };
        DWORD extended_style { 0 };
        HIMAGELIST small_images { nullptr };
        HIMAGELIST normal_images { nullptr };
        HIMAGELIST state_images { nullptr };
        int text_height { -1 }; // of the font, measured once per WM_SETFONT

        // Has to follow every change of font. Zero or more counts as measured in text_height(), so
        // without this the rows and header would keep the old font's height.
        void font_changed() { text_height = -1; }
    };

    WindowStates<ListState> states;

    // Returns the cached height, or selects the font into the window's DC to measure it. The
    // former font goes back into the DC before its release.
    int text_height(HWND hwnd, ListState& state)
    {
        if (state.text_height >= 0)
            return state.text_height;
        HDC hdc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(hdc, state.font ? state.font : default_font());
        int height = font_height(hdc);
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
        state.text_height = height;
        return height;
    }

    // Rows are as tall as the small images, or the text with a little air.
    int row_height(HWND hwnd, ListState& state)
    {
        // Text 13 high gives rows of 17. Small images 20 high raise that to 20, while images 16
        // high leave it at 17.
        int height = text_height(hwnd, state) + 4;
        if (auto* images = image_list_from_handle(state.small_images))
            height = std::max(height, images->height());
        // rows_per_page() divides by this height, so it must not be 0.
        return std::max(height, 1);
    }

    // The first row starts at this offset. It is 0 under LVS_NOCOLUMNHEADER, which also makes
    // paint_list() leave out the header.
    int header_height(HWND hwnd, ListState& state)
    {
        if (style_of(hwnd) & LVS_NOCOLUMNHEADER)
            return 0;
        return text_height(hwnd, state) + 6;
    }

    // Counts whole rows below the header: in a client 120 high with a header of 19 and rows of 17,
    // 101 / 17 gives 5. A window too small for one row still reports 1, so paging and the scroll
    // mark have something to work with.
    int rows_per_page(HWND hwnd, ListState& state)
    {
        RECT client;
        GetClientRect(hwnd, &client);
        return std::max(1,
            static_cast<int>(
                (client.bottom - client.top - header_height(hwnd, state)) / row_height(hwnd, state)));
    }

    // Works for rows out of view too; one above the top index gets a position further up, possibly
    // negative. With a header of 19, rows of 17 and top index 3, item 5 starts at 19 + 2 * 17 =
    // 53. The width is that of all columns together, not of the window.
    RECT item_bounds(HWND hwnd, ListState& state, int item)
    {
        RECT client;
        GetClientRect(hwnd, &client);
        int height = row_height(hwnd, state);
        int top = header_height(hwnd, state) + (item - state.model.top_index()) * height;
        int width = state.model.total_column_width();
        return { 0, top, width, top + height };
    }

    RECT sub_item_bounds(HWND hwnd, ListState& state, int item, int sub_item)
    {
        RECT row = item_bounds(hwnd, state, item);
        // Sub-item 0 with LVIR_BOUNDS is the whole item, as the API documents.
        if (sub_item <= 0)
            return row;
        // The left edge is the sum of the widths before the sub-item. A sub-item past the last
        // column gets an empty rectangle at the right end of the columns.
        int left = 0;
        for (int i = 0; i < sub_item && i < state.model.column_count(); ++i)
            left += state.model.column(i).width;
        int width = sub_item < state.model.column_count() ? state.model.column(sub_item).width : 0;
        return { left, row.top, left + width, row.bottom };
    }

    // Unlike sub_item_bounds(), column 0 here means its own cell and not the whole row, which is
    // what painting needs. The column must exist, as the index is not checked.
    RECT column_bounds(HWND hwnd, ListState& state, int item, int column)
    {
        RECT row = item_bounds(hwnd, state, item);
        int left = 0;
        for (int i = 0; i < column; ++i)
            left += state.model.column(i).width;
        return { left, row.top, left + state.model.column(column).width, row.bottom };
    }

    // FIXME: LVN_ITEMCHANGING is not sent, so a parent cannot refuse a change.
    void send_item_changed(HWND hwnd, ListState& state, std::vector<StateChange> const& changes)
    {
        for (auto const& change : changes) {
            // The parent's handler for one change may delete items before the next is reported, so
            // each index is tested just before use.
            if (!state.model.valid(change.item))
                continue;
            RECT bounds = item_bounds(hwnd, state, change.item);
            RECT client;
            GetClientRect(hwnd, &client);
            // Item bounds stop at the last column; the redraw reaches to the window's edge.
            bounds.right = client.right;
            InvalidateRect(hwnd, &bounds, TRUE);
            NMLISTVIEW notify {};
            notify.iItem = change.item;
            notify.uNewState = change.new_state;
            notify.uOldState = change.old_state;
            notify.uChanged = LVIF_STATE;
            notify.lParam = state.model.item(change.item).param;
            notify_parent(hwnd, LVN_ITEMCHANGED, &notify.hdr);
        }
    }

    // Returns whether the list scrolled. Since scrolling moves all the rows, the whole window is
    // redrawn then, and nothing is redrawn otherwise.
    bool scroll_into_view(HWND hwnd, ListState& state, int item)
    {
        if (state.model.ensure_visible(item, rows_per_page(hwnd, state))) {
            InvalidateRect(hwnd, nullptr, TRUE);
            return true;
        }
        return false;
    }

    // Draws one cell: background, then the image in column 0, then the text. The caller decides
    // whether the cell counts as selected, since without full-row selection the highlight covers
    // column 0 alone.
    void paint_sub_item(HDC hdc, ListState& state, int item, int column, RECT bounds,
        CustomDrawCycle::ItemColors colors, bool selected)
    {
        COLORREF back = selected ? Look::highlight : colors.text_background;
        // Neither value is a real colour. Skipping the fill leaves what is already painted
        // underneath, such as the list's background.
        if (back != CLR_NONE && back != CLR_DEFAULT)
            fill_rect(hdc, bounds, back);
        RECT text_rect { bounds.left + 3, bounds.top, bounds.right - 3, bounds.bottom };
        if (column == 0) {
            auto const& entry = state.model.item(item);
            // A negative image index means that the item has no picture, and its text keeps the
            // normal margin.
            if (auto* images = image_list_from_handle(state.small_images); images && entry.image >= 0) {
                int y = bounds.top + (bounds.bottom - bounds.top - images->height()) / 2;
                images->draw(entry.image, hdc, bounds.left + 1, y, true);
                // For a cell starting at 0 with images 16 wide, the image is drawn at 1 and the
                // text starts at 19.
                text_rect.left = bounds.left + images->width() + 3;
            }
        }
        UINT align = DT_LEFT;
        // The column format can carry other flags beside the alignment, so these are masked off
        // before the comparison.
        switch (state.model.column(column).format & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT:
            align = DT_RIGHT;
            break;
        case LVCFMT_CENTER:
            align = DT_CENTER;
            break;
        default:
            break;
        }
        draw_text(hdc, state.model.text(item, column), text_rect,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align,
            selected ? Look::highlight_text : colors.text);
    }

    // Sorts the recorded pieces into texts and pictures. Each group keeps the reading order, but
    // how texts and pictures were interleaved is lost.
    DrawnRow drawn_row_of(Gdi::DrawRecording const& recording)
    {
        DrawnRow row;
        for (auto const& piece : recording.in_reading_order())
            (piece.kind == Gdi::DrawnPiece::Kind::Text ? row.texts : row.pictures).push_back(piece.words);
        return row;
    }

    // Paints from back to front: background, header, rows, scroll mark. The parent can step in
    // through the custom-draw cycle for the whole list, for a row and for a sub-item, and its
    // answers decide which default steps still run.
    void paint_list(HWND hwnd, ListState& state)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        fill_rect(hdc, client, state.background);
        HGDIOBJ old_font = SelectObject(hdc, state.font ? state.font : default_font());
        int header = header_height(hwnd, state);
        if (header > 0) {
            fill_rect(hdc, { client.left, client.top, client.right, header }, RGB(225, 225, 225));
            fill_rect(hdc, { client.left, header - 1, client.right, header }, Look::field_border);
            int left = 0;
            for (int c = 0; c < state.model.column_count(); ++c) {
                auto const& column = state.model.column(c);
                draw_text(hdc, column.text, { left + 3, 0, left + column.width - 3, header },
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, Look::text);
                left += column.width;
            }
        }

        bool focused = is_focused(hwnd);
        // Without the focus the selection is hidden unless LVS_SHOWSELALWAYS is set. Custom draw
        // gets the same view, so a hidden selection is not reported as CDIS_SELECTED either.
        bool show_selection = focused || (style_of(hwnd) & LVS_SHOWSELALWAYS);
        bool full_row = state.extended_style & LVS_EX_FULLROWSELECT;
        CustomDrawCycle cycle(hwnd, hdc);
        cycle.prepaint(client);
        if (!cycle.skips_everything()) {
            // rows_per_page() counts whole rows; one more covers a row cut off at the bottom edge.
            // The test against client.bottom ends the loop early when there is no such row.
            int rows = rows_per_page(hwnd, state) + 1;
            for (int item = state.model.top_index();
                 item < state.model.count() && item < state.model.top_index() + rows; ++item) {
                RECT bounds = item_bounds(hwnd, state, item);
                if (bounds.top >= client.bottom)
                    break;
                auto const& entry = state.model.item(item);
                bool selected = show_selection && (entry.state & LVIS_SELECTED);
                UINT item_state = (selected ? CDIS_SELECTED : 0)
                    | ((entry.state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
                CustomDrawCycle::ItemColors colors { state.text,
                    state.text_background == CLR_DEFAULT ? state.background : state.text_background };
                // Everything the row's painters draw, in words, for the window tree.
                Gdi::DrawRecording recording;
                // Recording starts before the parent is asked and stops after item_postpaint(), so
                // a row that the parent draws itself is captured too.
                Gdi::start_recording(hdc, &recording);
                DWORD item_answer = CDRF_DODEFAULT;
                if (cycle.wants_item_notifications())
                    item_answer = cycle.item_prepaint(item, bounds, item_state, entry.param, colors);
                // CDRF_SKIPDEFAULT leaves out the cells and the full-row highlight. The post-paint
                // call below is still made if the parent asked for it.
                if (!(item_answer & CDRF_SKIPDEFAULT)) {
                    // The bar spans the row first; the cells then paint their own highlight and
                    // text over it.
                    if (full_row && selected)
                        fill_rect(hdc, bounds, Look::highlight);
                    for (int column = 0; column < state.model.column_count(); ++column) {
                        RECT cell = column_bounds(hwnd, state, item, column);
                        // A fresh copy of the row's colours for each cell, so that colours chosen
                        // for one sub-item do not carry over to the next.
                        CustomDrawCycle::ItemColors cell_colors = colors;
                        if (item_answer & CDRF_NOTIFYSUBITEMDRAW) {
                            DWORD answer = cycle.subitem_prepaint(item, column,
                                sub_item_bounds(hwnd, state, item, column), item_state, entry.param,
                                cell_colors);
                            // Skips this one cell; the following columns are still offered and
                            // drawn.
                            if (answer & CDRF_SKIPDEFAULT)
                                continue;
                        }
                        // In a selected row without full-row selection, the cells after column 0
                        // keep their ordinary colours.
                        paint_sub_item(hdc, state, item, column, cell, cell_colors,
                            selected && (full_row || column == 0));
                    }
                }
                if (item_answer & CDRF_NOTIFYPOSTPAINT)
                    cycle.item_postpaint(item, bounds, item_state, entry.param);
                // The recorder is a local of this pass, so the DC has to let go of it before the
                // pass ends.
                Gdi::stop_recording(hdc);
                state.model.set_drawn(item, drawn_row_of(recording));
            }
        }
        cycle.postpaint(client);

        // A thin scroll indicator when the rows do not all fit.
        int page = rows_per_page(hwnd, state);
        int count = state.model.count();
        if (count > page) {
            RECT track { client.right - 3, header, client.right, client.bottom };
            fill_rect(hdc, track, RGB(200, 200, 200));
            int height = track.bottom - track.top;
            // The mark's height is the share of rows in view, and at least 6 pixels. A track of
            // 100 with 20 items and 5 per page gives 25. The remaining 75 is spread over the 15
            // possible steps, so top index 3 puts the mark 15 down and top index 15 puts it at the
            // bottom.
            int thumb_height = std::max(6, height * page / count);
            int thumb_top
                = track.top + (height - thumb_height) * state.model.top_index() / std::max(1, count - page);
            fill_rect(hdc, { track.left, thumb_top, track.right, thumb_top + thumb_height }, RGB(90, 90, 90));
        }
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    // Cuts the text to fit and always ends it with a null: capacity 4 turns "abcdef" into "abc". A
    // null buffer or a capacity of 0 or less writes nothing.
    void copy_text(std::u16string const& text, LPWSTR buffer, int capacity)
    {
        if (!buffer || capacity <= 0)
            return;
        size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
        std::copy_n(text.data(), count, buffer);
        buffer[count] = 0;
    }

    // LPSTR_TEXTCALLBACK is the pointer value -1, not an address. Callers test for it before they
    // read the text, since reading through it would fault.
    bool is_callback_text(LPCWSTR text)
    {
        return reinterpret_cast<intptr_t>(text) == -1;
    }

    // FIXME: LVS_SORTASCENDING / LVS_SORTDESCENDING do not sort; items stay
    // where they are inserted.
    LRESULT insert_item(HWND hwnd, ListState& state, LVITEMW const* source)
    {
        // Inserting makes a whole item, so a sub-item index is refused. Further columns get their
        // texts afterwards through LVM_SETITEMW or LVM_SETITEMTEXTW.
        if (!source || source->iSubItem != 0)
            return -1;
        ListItem item;
        if ((source->mask & LVIF_TEXT) && source->pszText && !is_callback_text(source->pszText))
            item.texts.push_back(source->pszText);
        if (source->mask & LVIF_PARAM)
            item.param = source->lParam;
        if (source->mask & LVIF_IMAGE)
            item.image = source->iImage;
        // The model's index is what gets reported and returned, since it may differ from the one
        // asked for. A negative one means that nothing was inserted.
        int index = state.model.insert_item(source->iItem, std::move(item));
        if (index < 0)
            return -1;
        // The initial state is set without LVN_ITEMCHANGED, as the returned changes are dropped
        // here; set_item() does report them.
        if ((source->mask & LVIF_STATE) && (source->stateMask & source->state))
            state.model.set_state(index, source->state, source->stateMask);
        NMLISTVIEW notify {};
        notify.iItem = index;
        notify_parent(hwnd, LVN_INSERTITEM, &notify.hdr);
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }

    BOOL set_item(HWND hwnd, ListState& state, LVITEMW const* source)
    {
        if (!source || !state.model.valid(source->iItem))
            return FALSE;
        if ((source->mask & LVIF_TEXT) && source->pszText && !is_callback_text(source->pszText)) {
            // The text comes first: if the model refuses it, the call fails before anything else
            // of the item has changed.
            if (!state.model.set_text(source->iItem, source->iSubItem, source->pszText))
                return FALSE;
        }
        // The parameter, image and state belong to the item as a whole, so for other sub-items
        // these mask bits are passed over and the call still succeeds.
        if (source->iSubItem == 0) {
            if (source->mask & LVIF_PARAM)
                state.model.set_param(source->iItem, source->lParam);
            if (source->mask & LVIF_IMAGE)
                state.model.set_image(source->iItem, source->iImage);
            if (source->mask & LVIF_STATE)
                send_item_changed(
                    hwnd, state, state.model.set_state(source->iItem, source->state, source->stateMask));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }

    // Fills the members named in the mask and leaves the rest of the structure alone. For a
    // sub-item the parameter, state and image are those of its item.
    BOOL get_item(ListState& state, LVITEMW* target)
    {
        if (!target || !state.model.valid(target->iItem) || target->iSubItem < 0)
            return FALSE;
        auto const& item = state.model.item(target->iItem);
        if (target->mask & LVIF_TEXT)
            copy_text(state.model.text(target->iItem, target->iSubItem), target->pszText, target->cchTextMax);
        if (target->mask & LVIF_PARAM)
            target->lParam = item.param;
        // The caller receives the state bits it asked for in stateMask, with all others 0.
        if (target->mask & LVIF_STATE)
            target->state = item.state & target->stateMask;
        if (target->mask & LVIF_IMAGE)
            target->iImage = item.image;
        return TRUE;
    }

    void delete_all(HWND hwnd, ListState& state)
    {
        // An empty list sends no notifications, but it is still reset and redrawn.
        if (state.model.count() > 0) {
            NMLISTVIEW notify {};
            notify.iItem = -1;
            // A parent answering TRUE takes no LVN_DELETEITEM per item.
            bool per_item = !notify_parent(hwnd, LVN_DELETEALLITEMS, &notify.hdr);
            if (per_item) {
                // The items stay in the model until the loop is over, so the parent can still use
                // each one's parameter, for instance to free what it points to. The count is read
                // anew on every pass.
                for (int i = 0; i < state.model.count(); ++i) {
                    NMLISTVIEW item {};
                    item.iItem = i;
                    item.lParam = state.model.item(i).param;
                    notify_parent(hwnd, LVN_DELETEITEM, &item.hdr);
                }
            }
        }
        state.model.delete_all();
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    void key_down(HWND hwnd, ListState& state, WPARAM key)
    {
        switch (key) {
        case VK_UP:
        case VK_DOWN: {
            auto changes = state.model.move_selection(key == VK_UP ? -1 : 1);
            // No changes means that the selection could not move, so there is nothing to scroll or
            // report.
            if (changes.empty())
                return;
            // Scrolling comes before the report because send_item_changed() takes its redraw
            // rectangles from the top index, and the parent then finds the new row already in
            // view.
            scroll_into_view(hwnd, state, state.model.selection_mark());
            send_item_changed(hwnd, state, changes);
            return;
        }
        case VK_RETURN: {
            NMHDR header {};
            notify_parent(hwnd, NM_RETURN, &header);
            NMITEMACTIVATE activate {};
            // The focused item is preferred, and the selection mark is used when there is none. If
            // neither is valid, the notification still goes out, with a parameter of 0.
            activate.iItem
                = state.model.focused_item() >= 0 ? state.model.focused_item() : state.model.selection_mark();
            if (state.model.valid(activate.iItem))
                activate.lParam = state.model.item(activate.iItem).param;
            notify_parent(hwnd, LVN_ITEMACTIVATE, &activate.hdr);
            return;
        }
        default:
            return;
        }
    }

    LRESULT CALLBACK list_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Painting, set-up and the release of the image lists are given to open_message(). Only a
        // message that it has not answered reaches the switch.
        auto opened = open_message(
            states, hwnd, message, wParam, lParam, paint_list,
            [](ListState& created, CREATESTRUCTW const& create) {
                created.model.set_single_selection(create.style & LVS_SINGLESEL);
            },
            [](HWND window, ListState& state) {
                // A list view owns the image lists it was given unless it was
                // made to share them, as documented for LVS_SHAREIMAGELISTS.
                if (!(GetWindowLongW(window, GWL_STYLE) & LVS_SHAREIMAGELISTS)) {
                    for (HIMAGELIST images :
                        { state.small_images, state.normal_images, state.state_images }) {
                        if (images)
                            ImageList_Destroy(images);
                    }
                }
            });
        if (opened.answer)
            return *opened.answer;
        auto* state = opened.state;
        auto& model = state->model;
        switch (message) {
        case WM_SIZE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // The highlight and the focus mark depend on the focus, so both directions need a
            // redraw.
            InvalidateRect(hwnd, nullptr, TRUE);
            NMHDR header {};
            notify_parent(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &header);
            return 0;
        }
        case WM_KEYDOWN:
            key_down(hwnd, *state, wParam);
            return 0;
        case WM_GETDLGCODE: {
            // No type-ahead: a typed digit reaches the list as the keypad's key.
            LRESULT code = DLGC_WANTARROWS;
            auto* msg = reinterpret_cast<MSG*>(lParam);
            // Return is claimed just while the dialog asks about that key press; otherwise the
            // dialog manager would press its default button. A general query comes without a
            // message and gets the arrows alone.
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_STYLECHANGED:
            // The style can change after creation, so the model's selection rule is set again
            // here.
            model.set_single_selection(style_of(hwnd) & LVS_SINGLESEL);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LVM_GETITEMCOUNT:
            return model.count();
        case LVM_INSERTCOLUMNW: {
            auto* column = reinterpret_cast<LVCOLUMNW const*>(lParam);
            if (!column)
                return -1;
            // Members not named in the mask keep the defaults of ListColumn, whatever the caller's
            // structure holds.
            ListColumn entry;
            if (column->mask & LVCF_WIDTH)
                entry.width = column->cx;
            if (column->mask & LVCF_FMT)
                entry.format = column->fmt;
            if ((column->mask & LVCF_TEXT) && column->pszText)
                entry.text = column->pszText;
            InvalidateRect(hwnd, nullptr, TRUE);
            return model.insert_column(static_cast<int>(wParam), std::move(entry));
        }
        case LVM_GETCOLUMNWIDTH:
            return static_cast<int>(wParam) < model.column_count()
                ? model.column(static_cast<int>(wParam)).width
                : 0;
        case LVM_SETCOLUMNWIDTH:
            InvalidateRect(hwnd, nullptr, TRUE);
            // The width is the signed low word: 0xFFFF arrives at the model as -1, the value of
            // LVSCW_AUTOSIZE, and not as 65535.
            return model.set_column_width(
                static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
        case LVM_INSERTITEMW:
            return insert_item(hwnd, *state, reinterpret_cast<LVITEMW const*>(lParam));
        case LVM_SETITEMW:
            return set_item(hwnd, *state, reinterpret_cast<LVITEMW const*>(lParam));
        case LVM_GETITEMW:
            return get_item(*state, reinterpret_cast<LVITEMW*>(lParam));
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW const*>(lParam);
            if (!item || !item->pszText || is_callback_text(item->pszText))
                return FALSE;
            InvalidateRect(hwnd, nullptr, TRUE);
            return model.set_text(static_cast<int>(wParam), item->iSubItem, item->pszText);
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item || !model.valid(static_cast<int>(wParam)))
                return 0;
            auto text = model.text(static_cast<int>(wParam), item->iSubItem);
            copy_text(text, item->pszText, item->cchTextMax);
            // Returns the number of characters that fit, without the null: a text of 10 with room
            // for 4 gives 3.
            return static_cast<LRESULT>(std::min<size_t>(
                text.size(), item->cchTextMax > 0 ? static_cast<size_t>(item->cchTextMax - 1) : 0));
        }
        case LVM_DELETEITEM: {
            int index = static_cast<int>(wParam);
            if (!model.valid(index))
                return FALSE;
            NMLISTVIEW notify {};
            notify.iItem = index;
            notify.lParam = model.item(index).param;
            // Sent while the item is still in the model, so that the parent can query it once
            // more. The deletion follows whatever the parent answers.
            notify_parent(hwnd, LVN_DELETEITEM, &notify.hdr);
            model.delete_item(index);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LVM_DELETEALLITEMS:
            delete_all(hwnd, *state);
            return TRUE;
        case LVM_GETSELECTIONMARK:
            return model.selection_mark();
        case LVM_SETSELECTIONMARK: {
            int previous = model.set_selection_mark(static_cast<int>(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return previous;
        }
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<LVITEMW const*>(lParam);
            if (!item)
                return FALSE;
            // Index -1, documented for this message as meaning all items, is let through to the
            // model; any other index has to be valid.
            int index = static_cast<int>(static_cast<intptr_t>(wParam));
            if (index != -1 && !model.valid(index))
                return FALSE;
            send_item_changed(hwnd, *state, model.set_state(index, item->state, item->stateMask));
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return model.state(static_cast<int>(wParam), static_cast<unsigned>(lParam));
        case LVM_GETNEXTITEM:
            // The flags are in the low word of lParam. A start of -1 must stay negative, as it
            // asks for a search from the beginning.
            return model.next_item(
                static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<unsigned>(LOWORD(lParam)));
        case LVM_GETSELECTEDCOUNT:
            return model.selected_count();
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            int item = static_cast<int>(wParam);
            if (!rect || !model.valid(item))
                return FALSE;
            // LVM_GETSUBITEMRECT passes the sub-item index in the rectangle's top member, which
            // has to be read before the result overwrites it.
            int sub_item = message == LVM_GETSUBITEMRECT ? rect->top : 0;
            // Sub-item 0 is accepted even in a list without columns.
            if (sub_item < 0 || (sub_item > 0 && sub_item >= model.column_count()))
                return FALSE;
            *rect = sub_item_bounds(hwnd, *state, item, sub_item);
            return TRUE;
        }
        case LVM_ENSUREVISIBLE:
            if (!model.valid(static_cast<int>(wParam)))
                return FALSE;
            // The message succeeds for any valid item, whether or not the list had to scroll.
            scroll_into_view(hwnd, *state, static_cast<int>(wParam));
            return TRUE;
        case LVM_GETTOPINDEX:
            return model.top_index();
        case LVM_GETCOUNTPERPAGE:
            return rows_per_page(hwnd, *state);
        case LVM_SETBKCOLOR:
            state->background = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETBKCOLOR:
            return state->background;
        case LVM_SETTEXTCOLOR:
            state->text = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETTEXTCOLOR:
            return state->text;
        case LVM_SETTEXTBKCOLOR:
            state->text_background = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETTEXTBKCOLOR:
            return state->text_background;
        // The replaced list is handed back and not destroyed, so it is the caller's from then on.
        // The lists still held when the window goes are the ones released there.
        case LVM_SETIMAGELIST: {
            auto images = reinterpret_cast<HIMAGELIST>(lParam);
            HIMAGELIST previous = nullptr;
            switch (wParam) {
            case LVSIL_SMALL:
                previous = state->small_images;
                state->small_images = images;
                break;
            case LVSIL_NORMAL:
                previous = state->normal_images;
                state->normal_images = images;
                break;
            case LVSIL_STATE:
                previous = state->state_images;
                state->state_images = images;
                break;
            default:
                return 0;
            }
            // A new small list can change the row height and so move every row, which is why the
            // whole window is redrawn.
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case LVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? state->small_images
                    : wParam == LVSIL_NORMAL                       ? state->normal_images
                                                                   : state->state_images);
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD previous = state->extended_style;
            // A mask of 0 means all bits. With style 0x20 set, mask 1 and value 1 give 0x21, but
            // mask 0 and value 1 give 0x01.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
            state->extended_style = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
            InvalidateRect(hwnd, nullptr, TRUE);
            return previous;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return state->extended_style;
        case LVM_REDRAWITEMS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC list_view_window_procedure()
{
    return list_procedure;
}

// The rows on screen and the selected one, as their painters drew them
// (texts and named pictures), or as their own texts where nothing was drawn
// yet; and the count, for the window tree.
void describe_list_view(HWND hwnd, User::AccessibleNode& node)
{
    auto* state = states.get(hwnd);
    if (!state)
        return;
    auto const& model = state->model;
    node.row_count = model.count();
    // The selection mark is used first. If it is not valid, the search from -1 finds an item that
    // is selected; with none, the node says -1.
    int selected = model.selection_mark();
    if (!model.valid(selected))
        selected = model.next_item(-1, LVNI_SELECTED);
    node.selected_row = model.valid(selected) ? selected : -1;
    auto add_row = [&](int index) {
        auto const& item = model.item(index);
        User::ListRowNode row;
        row.index = index;
        row.selected = index == node.selected_row;
        // A row that was drawn without any words or named pictures falls back to its own texts,
        // just like one not drawn yet.
        bool drew_words = item.drawn && (!item.drawn->texts.empty() || !item.drawn->pictures.empty());
        if (drew_words) {
            for (auto const& text : item.drawn->texts)
                row.texts.push_back(Kernel::utf8_from_utf16(text));
            for (auto const& picture : item.drawn->pictures)
                row.pictures.push_back(Kernel::utf8_from_utf16(picture));
        } else {
            // At least one pass, so a list without columns still gives its items' first text.
            for (int column = 0; column < std::max(model.column_count(), 1); ++column) {
                if (auto text = model.text(index, column); !text.empty())
                    row.texts.push_back(Kernel::utf8_from_utf16(text));
            }
        }
        node.rows.push_back(std::move(row));
    };
    int first = model.top_index();
    // Counts whole rows, so a row cut off at the bottom edge is painted but not listed here.
    int last = std::min(model.count(), first + rows_per_page(hwnd, *state));
    // A selected row out of view is added on the side where it lies, which keeps the indices
    // rising. With rows 5 to 8 in view, a selected row 2 gives 2, 5, 6, 7, 8 and a selected row 12
    // gives 5, 6, 7, 8, 12.
    if (node.selected_row >= 0 && node.selected_row < first)
        add_row(node.selected_row);
    for (int index = std::max(first, 0); index < last; ++index)
        add_row(index);
    if (node.selected_row >= last)
        add_row(node.selected_row);
}

}
