// The date-time picker ("SysDateTimePick32"): custom formats through the
// shared picture formatter, DTM_SETSYSTEMTIME / DTM_GETSYSTEMTIME,
// DTM_SETMCCOLOR, DTS_RIGHTALIGN, a greyed look when disabled. Left/Right
// choose a field (wrapping), the keypad types into it, Action opens the
// full-screen page; every change by the user sends DTN_DATETIMECHANGE.
// Up/Down are left to the dialog, which moves the focus with them.
// Digits collect into a pending entry (DateTimeFields.h); leaving the field
// or the control, a soft key (WM_CANCELMODE) and DTM_GETSYSTEMTIME complete
// it, so the parent only ever sees finished values.
#include "ControlSupport.h"
#include "ControlTree.h"
#include "Controls.h"
#include "DateTimeFields.h"
#include "DateTimePage.h"

#include <kernel/CivilTime.h>
#include <kernel/Utf.h>
#include <nls/Locale.h>

#include <algorithm>

namespace Controls {

namespace {

    // Runs a picker window whose value lives in a DateTimeFields object, kept with the window's
    // other settings in states. Keys and typed characters go from picker_procedure() to that
    // object, whose answer tells whether the value changed; notify_change() then redraws and
    // reports it to the parent. Painting renders the value afresh and highlights the chosen field.
    // A pending digit entry has to be completed before the value is handed out or the page opens.
    // Values set by DTM_SETSYSTEMTIME are redrawn but not reported, so a parent can set one
    // without hearing its own change back.
    struct PickerState {
        DateTimeFields fields;
        HFONT font { nullptr };
        COLORREF month_colors[6] { RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 84, 166), RGB(255, 255, 255),
            RGB(255, 255, 255), RGB(128, 128, 128) };
        char16_t swallow_char { 0 };
    };

    WindowStates<PickerState> states;

    CalendarDateTime now_local()
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return { now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond };
    }

    // Picks the locale's pattern from the DTS_ style bits, for a new picker and again when
    // DTM_SETFORMATW passes null. A locale without the entry gives M/d/yyyy, whichever style was
    // asked for.
    std::u16string default_format(LONG style)
    {
        auto locale = Nls::device_locale();
        constexpr Nls::InfoType short_date = 0x1F;
        constexpr Nls::InfoType long_date = 0x20;
        constexpr Nls::InfoType time_format = 0x1003;
        Nls::InfoType type = short_date;
        // DTS_TIMEFORMAT is 9 and contains the DTS_UPDOWN bit, so the whole value is compared. A
        // plain AND would turn a date picker with up-down style into a time picker.
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            type = time_format;
        else if (style & DTS_LONGDATEFORMAT)
            type = long_date;
        auto const* value = locale->value(type);
        return value ? *value : std::u16string(u"M/d/yyyy");
    }

    // Callers change the value first and call this afterwards. The notification goes out last,
    // when the new value is stored and the redraw is queued, so a parent that queries the picker
    // from its handler reads the same value.
    void notify_change(HWND hwnd, PickerState& state)
    {
        InvalidateRect(hwnd, nullptr, TRUE);
        NMDATETIMECHANGE change {};
        change.dwFlags = GDT_VALID;
        auto const& v = state.fields.value();
        change.st.wYear = static_cast<WORD>(v.year);
        change.st.wMonth = static_cast<WORD>(v.month);
        change.st.wDay = static_cast<WORD>(v.day);
        // The weekday is worked out from the date, as in DTM_GETSYSTEMTIME, so the two always
        // agree. Milliseconds stay 0 from the initialiser.
        change.st.wDayOfWeek = static_cast<WORD>(Kernel::day_of_week(v.year, v.month, v.day));
        change.st.wHour = static_cast<WORD>(v.hour);
        change.st.wMinute = static_cast<WORD>(v.minute);
        change.st.wSecond = static_cast<WORD>(v.second);
        notify_parent(hwnd, DTN_DATETIMECHANGE, &change.nmhdr);
    }

    void paint_picker(HWND hwnd, PickerState& state)
    {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        bool enabled = IsWindowEnabled(hwnd);
        bool focused = enabled && is_focused(hwnd);
        paint_field_box(hdc, client, enabled, focused);
        HGDIOBJ old_font = SelectObject(hdc, state.font ? state.font : default_font());
        auto locale = Nls::device_locale();
        auto formatted = state.fields.render(*locale);
        auto const& text = formatted.text;
        int width = text_width(hdc, text);
        int height = font_height(hdc);
        int inner_width = client.right - client.left - 6;
        // The text keeps 3 pixels from either edge. In a client 100 wide, right-aligned text of 40
        // starts at 100 - 3 - 40 = 57; text of 120 would start at -23, which the next step moves
        // back to 3 while the picker has the focus.
        int x = (style_of(hwnd) & DTS_RIGHTALIGN) ? client.right - 3 - width : client.left + 3;
        if (width > inner_width && focused)
            x = client.left + 3; // keep the start in view
        int y = client.top + (client.bottom - client.top - height) / 2;
        COLORREF color = enabled ? Look::text : Look::grey_text;
        draw_text(hdc, text, { x, y, x + width + 2, y + height }, DT_SINGLELINE | DT_LEFT | DT_TOP, color);
        // The field is drawn a second time over the finished text, in highlight colours. Measuring
        // the text before the span gives its left edge, so the same font must still be selected
        // here.
        if (auto const* span = focused ? state.fields.current_span(formatted) : nullptr) {
            int start = x + text_width(hdc, std::u16string_view(text).substr(0, span->start));
            auto piece = std::u16string_view(text).substr(span->start, span->length);
            // An empty or very narrow piece still gets a bar 3 pixels wide, so the chosen field
            // can be seen.
            int piece_width = std::max(text_width(hdc, piece), 3);
            fill_rect(hdc, { start, y, start + piece_width, y + height }, Look::highlight);
            draw_text(hdc, piece, { start, y, start + piece_width + 2, y + height },
                DT_SINGLELINE | DT_LEFT | DT_TOP, Look::highlight_text);
        }
        SelectObject(hdc, old_font);
        EndPaint(hwnd, &paint);
    }

    // Shows the full-screen page with the present value and takes over what it returns. Callers
    // complete a pending entry first, so that the page starts from a finished value.
    void open_page(HWND hwnd, PickerState& state)
    {
        auto chosen = run_date_time_page(GetParent(hwnd), state.fields, state.month_colors[MCSC_MONTHBK]);
        // The focus comes back to the picker after Cancel as well as after Done.
        if (IsWindow(hwnd))
            SetFocus(hwnd);
        if (!chosen)
            return;
        // A copy, taken before set_value() overwrites the value it is compared with.
        auto before = state.fields.value();
        if (state.fields.set_value(*chosen)) {
            auto const& after = state.fields.value();
            // Done on an unchanged value sends nothing: the parent hears of it when at least one
            // of the six parts differs.
            if (before.year != after.year || before.month != after.month || before.day != after.day
                || before.hour != after.hour || before.minute != after.minute
                || before.second != after.second)
                notify_change(hwnd, state);
        }
    }

    // Redraws (a pending digit shows), and tells the parent when the value
    // changed.
    void after_entry(HWND hwnd, PickerState& state, bool changed)
    {
        InvalidateRect(hwnd, nullptr, TRUE);
        if (changed)
            notify_change(hwnd, state);
    }

    void type_digit(HWND hwnd, PickerState& state, int digit)
    {
        after_entry(hwnd, state, state.fields.type_digit(digit));
    }

    // Does nothing without a pending entry, so it can be called on any event that might end one.
    // The parent is told when completing the entry changed the value, which means its handler may
    // run inside this call.
    void complete_entry(HWND hwnd, PickerState& state)
    {
        if (state.fields.typing())
            after_entry(hwnd, state, state.fields.complete_entry());
    }

    // Returns true for the keys it uses up; the others, Up and Down among them, go on to
    // DefWindowProcW.
    bool key_down(HWND hwnd, PickerState& state, WPARAM key)
    {
        // A digit or Return handled here is normally followed by a WM_CHAR for the same press. The
        // character is noted so that WM_CHAR can drop it; otherwise one press of 5 would be
        // entered twice. Each new key press starts without a note.
        state.swallow_char = 0;
        if (key >= '0' && key <= '9') {
            state.swallow_char = static_cast<char16_t>(key);
            type_digit(hwnd, state, static_cast<int>(key - '0'));
            return true;
        }
        switch (key) {
        case VK_LEFT:
            after_entry(hwnd, state, state.fields.previous_field());
            return true;
        case VK_RIGHT:
            after_entry(hwnd, state, state.fields.next_field());
            return true;
        case VK_HOME:
        case VK_END:
            // End asks for the upper limit and Home for the lower one. No notification goes out
            // when the answer is false.
            if (state.fields.set_to_limit(key == VK_END))
                notify_change(hwnd, state);
            return true;
        case VK_RETURN:
            state.swallow_char = u'\r';
            // Has to come before open_page(), which passes the fields on as they stand.
            complete_entry(hwnd, state);
            open_page(hwnd, state);
            return true;
        default:
            return false;
        }
    }

    LRESULT CALLBACK picker_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The painter and the set-up of a new picker are handed to open_message(). When it has an
        // answer the message is finished; otherwise the window's state is there for the cases
        // below.
        auto opened = open_message(states, hwnd, message, wParam, lParam, paint_picker,
            [](PickerState& created, CREATESTRUCTW const& create) {
                created.fields.set_format(default_format(create.style));
                created.fields.set_value(now_local());
            });
        if (opened.answer)
            return *opened.answer;
        auto* state = opened.state;
        switch (message) {
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_CANCELMODE:
            // Losing the focus, being enabled or disabled and a soft key all end the entry. The
            // repaint follows in any case, because the highlight and the grey look depend on focus
            // and enabling.
            complete_entry(hwnd, *state);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN:
            // A disabled picker leaves its value alone and passes the key on.
            if (IsWindowEnabled(hwnd) && key_down(hwnd, *state, wParam))
                return 0;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_CHAR: {
            auto c = static_cast<char16_t>(wParam);
            if (take_swallowed_char(state->swallow_char, c))
                return 0;
            // Digits that arrive as characters without a matching key press are typed here. Other
            // characters are offered as an AM/PM marker and ignored if the fields do not take
            // them.
            if (c >= u'0' && c <= u'9') {
                type_digit(hwnd, *state, c - u'0');
            } else if (state->fields.type_marker(c)) {
                notify_change(hwnd, *state);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | arrow_and_return_codes(lParam);
        case DTM_SETFORMATW: {
            auto* format = reinterpret_cast<LPCWSTR>(lParam);
            // Null brings back the locale's pattern for the window's present style, which may
            // differ from the style it was created with.
            state->fields.set_format(format ? std::u16string(format) : default_format(style_of(hwnd)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case DTM_SETSYSTEMTIME: {
            auto* time = reinterpret_cast<SYSTEMTIME const*>(lParam);
            if (wParam == GDT_NONE)
                return FALSE; // no DTS_SHOWNONE: a picker always holds a value
            if (wParam != GDT_VALID || !time)
                return FALSE;
            // A date or time that the fields refuse leaves the picker as it was, with no redraw.
            // The weekday and milliseconds passed in are not used.
            if (!state->fields.set_value(
                    { time->wYear, time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond }))
                return FALSE;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case DTM_GETSYSTEMTIME: {
            auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!time)
                return GDT_ERROR;
            // A value read is a finished one: the entry under way completes.
            complete_entry(hwnd, *state);
            // Completing the entry can notify the parent, whose handler may destroy this window.
            // The state is therefore looked up again before it is read.
            state = states.get(hwnd);
            if (!state)
                return GDT_ERROR;
            auto const& v = state->fields.value();
            time->wYear = static_cast<WORD>(v.year);
            time->wMonth = static_cast<WORD>(v.month);
            time->wDay = static_cast<WORD>(v.day);
            time->wDayOfWeek = static_cast<WORD>(Kernel::day_of_week(v.year, v.month, v.day));
            time->wHour = static_cast<WORD>(v.hour);
            time->wMinute = static_cast<WORD>(v.minute);
            time->wSecond = static_cast<WORD>(v.second);
            time->wMilliseconds = 0;
            return GDT_VALID;
        }
        case DTM_SETMCCOLOR: {
            // WPARAM is unsigned, so this one test keeps the index within the six colours. The
            // page is given the MCSC_MONTHBK entry; the others are stored for DTM_GETMCCOLOR.
            if (wParam > MCSC_TRAILINGTEXT)
                return static_cast<LRESULT>(-1);
            COLORREF previous = state->month_colors[wParam];
            state->month_colors[wParam] = static_cast<COLORREF>(lParam);
            return previous;
        }
        case DTM_GETMCCOLOR:
            return wParam > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(-1) : state->month_colors[wParam];
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

}

WNDPROC date_time_window_procedure()
{
    return picker_procedure;
}

// What the picker shows and which field the keys change, for the window
// tree.
void describe_date_time_picker(HWND hwnd, User::AccessibleNode& node)
{
    auto* state = states.get(hwnd);
    if (!state)
        return;
    node.value = Kernel::utf8_from_utf16(state->fields.render(*Nls::device_locale()).text);
    if (!is_focused(hwnd))
        return;
    // With no current field, Era stands in: it has no case here, so the node's field name is left
    // unset.
    switch (state->fields.current_field().value_or(PictureField::Era)) {
    case PictureField::Year:
        node.field = "year";
        break;
    case PictureField::Month:
        node.field = "month";
        break;
    case PictureField::Day:
        node.field = "day";
        break;
    case PictureField::Hour12:
    case PictureField::Hour24:
        node.field = "hour";
        break;
    case PictureField::Minute:
        node.field = "minute";
        break;
    case PictureField::Second:
        node.field = "second";
        break;
    case PictureField::TimeMarker:
        node.field = "AM/PM";
        break;
    default:
        break;
    }
}

}
