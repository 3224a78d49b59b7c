// The date-time picker's page and its two content windows (the month
// calendar and the value list): see DateTimePage.h.
#include "DateTimePage.h"
#include "ControlSupport.h"
#include "Controls.h"

#include "FullScreenPages.h"
#include <kernel/CivilTime.h>
#include <nls/Locale.h>

#include <algorithm>

namespace Controls {

namespace {

    // Lets the user change a date or time on a page of its own. run_date_time_page() copies the
    // picker's fields into a DatePage, whose content window is a month calendar when the format
    // shows a day, and otherwise a list of values for one field at a time. The window gets the
    // address of the page's model at creation and keeps it in GWLP_USERDATA; its procedure edits
    // the model on key presses and repaints from it. The caller's fields are never touched, and
    // the new value comes back only after IDOK.
    struct PageModel {
        DateTimeFields fields;
        COLORREF month_background { RGB(255, 255, 255) };
    };

    // Null until WM_NCCREATE has stored the pointer, and a window can get messages before that
    // one; the procedures pass those to DefWindowProcW.
    PageModel* model_of(HWND hwnd)
    {
        return reinterpret_cast<PageModel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }

    // Both procedures call this before model_of(), since WM_NCCREATE is what stores the model.
    // When `handled` comes back true the result is final, even if it is 0; otherwise the result
    // means nothing.
    LRESULT common_messages(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
    {
        handled = true;
        switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            // Claims the background is erased: the painters fill the whole client area, and
            // erasing it first would only add flicker.
            return 1;
        case WM_GETDLGCODE:
            // Digits are read as the keypad's keys, never as characters.
            return DLGC_WANTARROWS;
        default:
            handled = false;
            return 0;
        }
    }

    void paint_month(HWND hwnd, PageModel& model)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        fill_rect(hdc, client, model.month_background);
        auto locale = Nls::device_locale();
        auto const& value = model.fields.value();

        HGDIOBJ old = SelectObject(hdc, bold_font());
        // The height is taken from the DC, so the font has to be selected before each
        // font_height() call.
        int line = font_height(hdc) + 4;
        RECT title { client.left, client.top + 2, client.right, client.top + 2 + line };
        fill_rect(hdc, { client.left, client.top, client.right, title.bottom + 1 }, Look::highlight);
        std::u16string heading = locale->month_name(value.month, false) + u" "
            + Nls::format_picture(u"yyyy", value, *locale, Nls::PictureLetters::Date).text;
        draw_text(hdc, heading, title, DT_SINGLELINE | DT_VCENTER | DT_CENTER, Look::highlight_text);
        // Arrows hint that Left/Right and Up/Down move the day.
        draw_text(hdc, u"<", { client.left + 4, title.top, client.left + 20, title.bottom },
            DT_SINGLELINE | DT_VCENTER, Look::highlight_text);
        draw_text(hdc, u">", { client.right - 20, title.top, client.right - 4, title.bottom },
            DT_SINGLELINE | DT_VCENTER | DT_RIGHT, Look::highlight_text);

        int cell_width = (client.right - client.left) / 7;
        // The division leaves up to 6 pixels over, and half of them go on the left: a width of 240
        // gives cells of 34, 238 in all, and an offset of 1.
        int left = client.left + ((client.right - client.left) - cell_width * 7) / 2;
        int top = title.bottom + 3;
        SelectObject(hdc, default_font());
        int row = font_height(hdc) + 5;
        for (int d = 0; d < 7; ++d) {
            auto name = locale->abbreviated_day_name(d).substr(0, 2);
            draw_text(hdc, name, { left + d * cell_width, top, left + (d + 1) * cell_width, top + row },
                DT_SINGLELINE | DT_VCENTER | DT_CENTER, d == 0 ? RGB(170, 40, 40) : Look::grey_text);
        }
        top += row;
        fill_rect(hdc, { client.left + 2, top - 1, client.right - 2, top }, Look::field_border);
        // The headings and these slots must number the weekdays from 0 in the same order. If the
        // 1st falls on weekday 3, day 1 has slot 3 (row 0, column 3) and day 5 has slot 7 (row 1,
        // column 0). A 31-day month starting on weekday 6 reaches slot 36, so the grid can take
        // six rows.
        int first = Kernel::day_of_week(value.year, value.month, 1);
        int days = Kernel::days_in_month(value.year, value.month);
        for (int day = 1; day <= days; ++day) {
            int slot = first + day - 1;
            RECT cell { left + (slot % 7) * cell_width, top + (slot / 7) * row,
                left + (slot % 7 + 1) * cell_width, top + (slot / 7 + 1) * row };
            std::u16string number = Nls::format_picture(
                u"d", { value.year, value.month, day, 0, 0, 0 }, *locale, Nls::PictureLetters::Date)
                                        .text;
            bool chosen = day == value.day;
            if (chosen) {
                fill_rect(hdc, { cell.left + 1, cell.top, cell.right - 1, cell.bottom }, Look::highlight);
                SelectObject(hdc, bold_font());
            }
            draw_text(hdc, number, cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                chosen ? Look::highlight_text : Look::text);
            if (chosen)
                SelectObject(hdc, default_font());
        }
        SelectObject(hdc, old);
        EndPaint(hwnd, &paint);
    }

    LRESULT CALLBACK month_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        bool handled;
        LRESULT result = common_messages(hwnd, message, wParam, lParam, handled);
        if (handled)
            return result;
        auto* model = model_of(hwnd);
        if (!model)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
        case WM_PAINT:
            paint_month(hwnd, *model);
            return 0;
        case WM_KEYDOWN: {
            int days = 0;
            switch (wParam) {
            case VK_LEFT:
                days = -1;
                break;
            case VK_RIGHT:
                days = 1;
                break;
            case VK_UP:
                days = -7;
                break;
            case VK_DOWN:
                days = 7;
                break;
            case VK_RETURN:
                // Posted, not sent, so that this key message is finished before the page acts on
                // IDOK.
                PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                return 0;
            default:
                return DefWindowProcW(hwnd, message, wParam, lParam);
            }
            // add_days() refuses a move past the year limits, and then there is nothing to redraw.
            // Otherwise the whole window is redrawn, since the move may change the month in the
            // heading and the grid.
            if (model->fields.add_days(days))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // The text of the current field after `steps` steps from the page's value.
    std::u16string field_text_after(DateTimeFields const& fields, int steps, Nls::Locale const& locale)
    {
        // Steps a copy, so drawing the list leaves the model alone. step() completes a pending
        // entry even for 0 steps: with 1 pending in the month, the rows run around month 1, while
        // the line at the top, drawn from the model itself, still shows the typed digit.
        DateTimeFields probe = fields;
        probe.step(steps);
        auto formatted = probe.render(locale);
        if (auto const* span = probe.current_span(formatted))
            return formatted.text.substr(span->start, span->length);
        return formatted.text;
    }

    void paint_values(HWND hwnd, PageModel& model)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        fill_rect(hdc, client, Look::window);
        auto locale = Nls::device_locale();
        HGDIOBJ old = SelectObject(hdc, default_font());
        auto whole = model.fields.render(*locale).text;
        draw_text(hdc, whole, { client.left + 4, client.top + 4, client.right - 4, client.top + 22 },
            DT_SINGLELINE | DT_CENTER, Look::grey_text);
        SelectObject(hdc, large_font());
        int row = font_height(hdc) + 8;
        // The centre of the space under the text line: with a client area from 0 to 226, (26 +
        // 226) / 2 puts it at 126.
        int middle = (client.top + 26 + client.bottom) / 2;
        // The wrapping comes from step(): at minute 59 the rows stand for 57, 58, 59, 0 and 1. The
        // year stops at its limits, so at 9999 the rows below repeat it.
        for (int offset = -2; offset <= 2; ++offset) {
            RECT cell { client.left + 20, middle + offset * row - row / 2, client.right - 20,
                middle + offset * row + row / 2 };
            if (offset == 0) {
                fill_rect(hdc, cell, Look::highlight);
                draw_text(hdc, field_text_after(model.fields, 0, *locale), cell,
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER, Look::highlight_text);
            } else {
                draw_text(hdc, field_text_after(model.fields, offset, *locale), cell,
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                    std::abs(offset) == 1 ? Look::text : Look::grey_text);
            }
        }
        SelectObject(hdc, old);
        EndPaint(hwnd, &paint);
    }

    LRESULT CALLBACK value_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        bool handled;
        LRESULT result = common_messages(hwnd, message, wParam, lParam, handled);
        if (handled)
            return result;
        auto* model = model_of(hwnd);
        if (!model)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
        case WM_PAINT:
            paint_values(hwnd, *model);
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_UP:
                // Smaller values are drawn above, so Up steps back.
                model->fields.step(-1);
                break;
            case VK_DOWN:
                model->fields.step(1);
                break;
            case VK_LEFT:
                model->fields.previous_field();
                break;
            case VK_RIGHT:
                model->fields.next_field();
                break;
            case VK_RETURN:
                PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                return 0;
            default:
                if (wParam >= '0' && wParam <= '9') {
                    model->fields.type_digit(static_cast<int>(wParam - '0'));
                    break;
                }
                return DefWindowProcW(hwnd, message, wParam, lParam);
            }
            // Redrawn whatever the calls returned: a move to another field or a first digit can
            // return false and still change what is shown.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // A format without editable fields has no current field and is treated as Day here. Hours,
    // minutes, seconds and the marker all share the caption Time.
    char16_t const* caption_for(std::optional<PictureField> field, bool calendar)
    {
        if (calendar)
            return u"Date";
        switch (field.value_or(PictureField::Day)) {
        case PictureField::Year:
            return u"Year";
        case PictureField::Month:
            return u"Month";
        case PictureField::Day:
            return u"Day";
        default:
            return u"Time";
        }
    }

    class DatePage final : public PageContent {
    public:
        // The copy includes the chosen field and any pending digits, so the page carries on where
        // the picker was.
        DatePage(DateTimeFields const& fields, COLORREF background, bool calendar)
            : m_calendar(calendar)
        {
            m_model.fields = fields;
            m_model.month_background = background;
        }

        // Hands the window the address of m_model, so this object must not move or go away while
        // the window exists.
        HWND create(HWND page, RECT area) override
        {
            return CreateWindowExW(0, m_calendar ? month_page_class : value_page_class, u"",
                WS_CHILD | WS_VISIBLE | WS_TABSTOP, area.left, area.top, area.right - area.left,
                area.bottom - area.top, page, nullptr, nullptr, &m_model);
        }

        std::optional<INT_PTR> command(HWND, int id) override { return id == IDOK ? IDOK : IDCANCEL; }
        // Done completes a digit entry still under way.
        CalendarDateTime value()
        {
            m_model.fields.complete_entry();
            return m_model.fields.value();
        }

    private:
        PageModel m_model;
        bool m_calendar;
    };

}

WNDPROC month_page_window_procedure()
{
    return month_procedure;
}

WNDPROC value_page_window_procedure()
{
    return value_procedure;
}

std::optional<CalendarDateTime> run_date_time_page(
    HWND owner, DateTimeFields const& fields, COLORREF month_background)
{
    // Depends on all the editable fields, not the chosen one: MM/dd/yy hh:mm opens the calendar
    // even when the hour is current.
    bool calendar = fields.shows(PictureField::Day);
    DatePage page(fields, month_background, calendar);
    INT_PTR result = run_page(owner, caption_for(fields.current_field(), calendar), { u"Done", IDOK },
        { u"Cancel", IDCANCEL }, page);
    if (result != IDOK)
        return std::nullopt;
    return page.value();
}

}
