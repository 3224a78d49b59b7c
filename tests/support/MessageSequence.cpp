// The message-sequence recorder and its comparison: see MessageSequence.h.
#include "MessageSequence.h"

#include <user/WindowManager.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

namespace Sequence {

// Logs the messages that reach a parent window of its own and the windows it has subclassed, then
// compares the log with a table of expected ones. Window procedures are plain functions with no
// object behind them, so both find the live recorder through g_recorder, which the constructor
// sets and the destructor clears. A message passes through record, which filters it and copies out
// its code and id, before parent_answer, DefWindowProcW or the watched window's own procedure
// handles it. Afterwards matches walks table and log together with same, and describe turns a
// mismatch into text.
static Recorder* g_recorder = nullptr;
static constexpr char16_t const* parent_class = u"SequenceRecorder";

std::string message_name(UINT message)
{
    struct Name {
        UINT message;
        char const* name;
    };
    static constexpr Name names[] = {
        { WM_CREATE, "WM_CREATE" },
        { WM_DESTROY, "WM_DESTROY" },
        { WM_SIZE, "WM_SIZE" },
        { WM_ACTIVATE, "WM_ACTIVATE" },
        { WM_SETFOCUS, "WM_SETFOCUS" },
        { WM_KILLFOCUS, "WM_KILLFOCUS" },
        { WM_ENABLE, "WM_ENABLE" },
        { WM_SETTEXT, "WM_SETTEXT" },
        { WM_GETTEXT, "WM_GETTEXT" },
        { WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH" },
        { WM_PAINT, "WM_PAINT" },
        { WM_CLOSE, "WM_CLOSE" },
        { WM_ERASEBKGND, "WM_ERASEBKGND" },
        { WM_SHOWWINDOW, "WM_SHOWWINDOW" },
        { WM_SETFONT, "WM_SETFONT" },
        { WM_GETFONT, "WM_GETFONT" },
        { WM_NOTIFY, "WM_NOTIFY" },
        { WM_NCCREATE, "WM_NCCREATE" },
        { WM_NCDESTROY, "WM_NCDESTROY" },
        { WM_GETDLGCODE, "WM_GETDLGCODE" },
        { WM_KEYDOWN, "WM_KEYDOWN" },
        { WM_KEYUP, "WM_KEYUP" },
        { WM_CHAR, "WM_CHAR" },
        { WM_INITDIALOG, "WM_INITDIALOG" },
        { WM_COMMAND, "WM_COMMAND" },
        { WM_TIMER, "WM_TIMER" },
        { WM_HOTKEY, "WM_HOTKEY" },
        { WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC" },
        { WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT" },
        { WM_CTLCOLORBTN, "WM_CTLCOLORBTN" },
        { EM_SETSEL, "EM_SETSEL" },
        { EM_GETSEL, "EM_GETSEL" },
        { EM_LIMITTEXT, "EM_LIMITTEXT" },
        { LVM_SETITEMSTATE, "LVM_SETITEMSTATE" },
        { DTM_SETSYSTEMTIME, "DTM_SETSYSTEMTIME" },
        { DTM_GETSYSTEMTIME, "DTM_GETSYSTEMTIME" },
    };
    for (auto const& entry : names) {
        if (entry.message == message)
            return entry.name;
    }
    // A message outside the table is shown as at least four hex digits, so 0x400 becomes "0x0400".
    // The longest result, eight digits, still fits the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", message);
    return text;
}

LRESULT CALLBACK recorder_parent_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // While CreateWindowExW runs, m_parent is still null, so the parent's creation messages fail
    // this test and go unlogged to DefWindowProcW.
    if (g_recorder && hwnd == g_recorder->m_parent) {
        g_recorder->record(Parent, hwnd, message, wParam, lParam);
        if (g_recorder->parent_answer) {
            if (auto answer = g_recorder->parent_answer(message, wParam, lParam))
                return *answer;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK recorder_watch_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_recorder)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    auto found = std::find_if(g_recorder->m_watched.begin(), g_recorder->m_watched.end(),
        [&](auto const& entry) { return entry.window == hwnd; });
    if (found == g_recorder->m_watched.end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Copied out of the entry because the calls below may run code that watches another window,
    // and growing m_watched would invalidate the iterator.
    WNDPROC original = found->original;
    // Logged before the window handles it, so messages sent during the handling come after this
    // one in the log.
    g_recorder->record(found->where, hwnd, message, wParam, lParam);
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

Recorder::Recorder(RECT area)
    : m_left_out { WM_PAINT, WM_ERASEBKGND, WM_GETTEXT, WM_GETTEXTLENGTH, WM_GETFONT, WM_CTLCOLORSTATIC,
        WM_CTLCOLOREDIT, WM_CTLCOLORBTN }
{
    g_recorder = this;
    WNDCLASSW existing;
    // The class stays registered when a recorder goes, so a later one in the same process finds it
    // and skips the registration.
    if (!GetClassInfoW(nullptr, parent_class, &existing)) {
        WNDCLASSW wc {};
        wc.lpfnWndProc = recorder_parent_procedure;
        wc.lpszClassName = parent_class;
        RegisterClassW(&wc);
    }
    m_parent = CreateWindowExW(0, parent_class, u"Recorder", WS_POPUP | WS_VISIBLE, area.left, area.top,
        area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
    m_received.clear();
}

Recorder::~Recorder()
{
    // The original procedures go back before the parent is destroyed, so children that die with it
    // no longer pass through the recorder. A test may already have destroyed some windows, hence
    // the IsWindow checks.
    for (auto const& watched : m_watched) {
        if (IsWindow(watched.window))
            SetWindowLongPtrW(watched.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.original));
    }
    if (IsWindow(m_parent))
        DestroyWindow(m_parent);
    g_recorder = nullptr;
}

void Recorder::watch(HWND window)
{
    auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recorder_watch_procedure)));
    m_watched.push_back({ window, original, Control });
}

void Recorder::watch_as_parent(HWND window)
{
    watch(window);
    // Relies on watch having just appended the entry. With Parent as its place, record also takes
    // code and id from the window's WM_COMMAND messages.
    m_watched.back().where = Parent;
}

void Recorder::answer_notifications(std::function<LRESULT(NMHDR*)> answer)
{
    // Takes the place of any parent_answer set before. Messages other than WM_NOTIFY yield nullopt
    // and so fall through to DefWindowProcW.
    parent_answer
        = [answer = std::move(answer)](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY)
            return std::nullopt;
        return answer(reinterpret_cast<NMHDR*>(lParam));
    };
}

void Recorder::log_also(std::initializer_list<UINT> messages)
{
    for (UINT message : messages)
        m_left_out.erase(message);
}

bool Recorder::logs(UINT message) const
{
    return !m_left_out.contains(message);
}

void Recorder::record(unsigned where, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the log entry is dropped here: the callers still answer or forward a message that is
    // left out.
    if (!logs(message))
        return;
    unsigned arrival = User::WindowManager::the().handling_posted() ? Posted : Sent;
    Message entry { message, where | arrival, wParam, lParam, 0, 0 };
    if (where == Control)
        entry.id = GetDlgCtrlID(hwnd);
    // The header behind lParam may be gone by the time the log is compared, so its code and id are
    // copied now; the logged lparam is just the address.
    if (message == WM_NOTIFY && lParam) {
        auto const* header = reinterpret_cast<NMHDR const*>(lParam);
        entry.code = header->code;
        entry.id = static_cast<int>(header->idFrom);
    } else if (message == WM_COMMAND && where == Parent) {
        entry.code = HIWORD(wParam);
        entry.id = LOWORD(wParam);
    }
    m_received.push_back(entry);
}

// An expected entry shows only the fields its flags compare, while a received one shows id, code
// and wparam regardless. Codes are printed signed, so LVN_ITEMCHANGED reads as -101.
static std::string describe(Message const& m, bool expected)
{
    std::string text = (m.flags & Parent) ? "parent " : "control ";
    text += message_name(m.message);
    if (!expected || (m.flags & Id))
        text += " id " + std::to_string(m.id);
    if (!expected || (m.flags & Code))
        text += " code " + std::to_string(static_cast<int>(m.code));
    if (!expected || (m.flags & WParam))
        text += " wp " + std::to_string(m.wparam);
    if (expected && (m.flags & LParam))
        text += " lp " + std::to_string(m.lparam);
    if (m.flags & Sent)
        text += " sent";
    if (m.flags & Posted)
        text += " posted";
    if (m.flags & Optional)
        text += " (optional)";
    return text;
}

// Only the flags of the expected entry decide what is compared. It must name Control or Parent,
// since a received message carries one of them and an entry with neither matches nothing.
static bool same(Message const& expected, Message const& got)
{
    if (expected.message != got.message
        || (expected.flags & (Control | Parent)) != (got.flags & (Control | Parent)))
        return false;
    if ((expected.flags & WParam) && expected.wparam != got.wparam)
        return false;
    if ((expected.flags & LParam) && expected.lparam != got.lparam)
        return false;
    if ((expected.flags & Code) && expected.code != got.code)
        return false;
    if ((expected.flags & Id) && expected.id != got.id)
        return false;
    // A received message is either Sent or Posted, so an expected entry names one of them, or
    // neither to accept both.
    if ((expected.flags & (Sent | Posted))
        && (expected.flags & (Sent | Posted)) != (got.flags & (Sent | Posted)))
        return false;
    return true;
}

// Control and parent messages are counted together. Messages other than WM_NOTIFY and a parent's
// WM_COMMAND are logged with code 0, so they are counted with code 0.
int count(std::vector<Message> const& received, UINT message, UINT code)
{
    return int(std::count_if(received.begin(), received.end(),
        [&](Message const& m) { return m.message == message && m.code == code; }));
}

testing::AssertionResult matches(
    std::span<Message const> expected, std::vector<Message> const& received, char const* what)
{
    // e and r are the next expected and received entries. With A, optional B, C expected and A, C
    // received, A matches, B is passed over at e 1, r 1, and C matches at e 2, r 1. An optional
    // entry that fits takes the message, and there is no going back to try another pairing.
    size_t e = 0;
    size_t r = 0;
    bool ok = true;
    while (e < expected.size() || r < received.size()) {
        if (e < expected.size() && r < received.size() && same(expected[e], received[r])) {
            ++e;
            ++r;
        } else if (e < expected.size() && (expected[e].flags & Optional)) {
            ++e;
        } else {
            // Reached on a wrong message, on a required one that is missing, and on extra messages
            // after the table has run out.
            ok = false;
            break;
        }
    }
    if (ok)
        return testing::AssertionSuccess();
    std::string text = std::string(what) + ": the sequence differs at expected " + std::to_string(e)
        + ", received " + std::to_string(r) + "\n";
    size_t rows = std::max(expected.size(), received.size());
    // Rows pair entries by index, not by match, so the sides shift against each other after a
    // skipped optional entry; the positions in the heading count from 0.
    for (size_t i = 0; i < rows; ++i) {
        std::string left = i < expected.size() ? describe(expected[i], true) : "";
        std::string right = i < received.size() ? describe(received[i], false) : "";
        // Pads short text to 48 columns; the max keeps longer text from being cut.
        left.resize(std::max<size_t>(left.size(), 48), ' ');
        text += "  " + left + " | " + right + "\n";
    }
    return testing::AssertionFailure() << text;
}

}
