// The window manager's records of window classes and windows. Handles are
// the SDK's HWND type (a pointer to an opaque struct) so window procedures
// are called with exactly the type the program declares.
#pragma once

#include "ControlState.h"
#include "Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HWND__;
typedef struct _cairo_surface cairo_surface_t;

namespace User {

using WindowHandle = HWND__*;
using WindowProc = intptr_t (*)(WindowHandle, unsigned, uintptr_t, intptr_t);
using DialogProc = intptr_t (*)(WindowHandle, unsigned, uintptr_t, intptr_t);

struct WindowClass {
    std::u16string name;
    uint16_t atom { 0 };
    unsigned style { 0 };
    WindowProc proc { nullptr };
    int class_extra { 0 };
    int window_extra { 0 };
    void* instance { nullptr };
    void* icon { nullptr };
    void* cursor { nullptr };
    void* background { nullptr };
    std::u16string menu_name;
    int window_count { 0 };
};

struct ScrollBarState {
    int min { 0 };
    int max { 0 };
    unsigned page { 0 };
    int pos { 0 };
};

// What the dialog manager keeps for a window that is a dialog (made from a
// template, or of a class whose procedure is DefDlgProcW).
struct DialogState {
    DialogProc proc { nullptr };
    intptr_t message_result { 0 };
    intptr_t user { 0 };
    void* font { nullptr };
    bool owns_font { false };
    bool modal { false };
    bool owner_disabled { false };
    bool ended { false };
    intptr_t result { 0 };
    WindowHandle saved_focus { nullptr };
    // The control that had the focus when the dialog last lost the
    // activation, kept whatever the dialog procedure answers to WM_ACTIVATE.
    WindowHandle focus_at_deactivation { nullptr };
    unsigned default_id { 1 };
    // Pixels per four horizontal / eight vertical dialog units, in hundredths.
    int base_x { 664 };
    int base_y { 1692 };
};

class Window {
public:
    WindowHandle handle { nullptr };
    WindowClass* window_class { nullptr };
    Window* parent { nullptr }; // child windows only
    Window* owner { nullptr }; // top-level windows only
    std::vector<Window*> children; // z-order, topmost first (= tab order)
    Rect rect; // in the parent's client coordinates; screen for top-level windows
    uint32_t style { 0 };
    uint32_t ex_style { 0 };
    intptr_t id { 0 };
    std::u16string text;
    WindowProc proc { nullptr };
    void* instance { nullptr };
    intptr_t user_data { 0 };
    std::vector<uint8_t> extra;
    ScrollBarState vscroll;
    ScrollBarState hscroll;
    std::unique_ptr<DialogState> dialog;
    std::unique_ptr<ControlState> control_state; // the state of the control this window is

    // Painting state: the part of the client area to repaint (client
    // coordinates), whether WM_ERASEBKGND is due, whether the frame is.
    Rect update;
    bool erase_pending { false };
    bool frame_pending { false };
    bool in_paint { false };
    bool paint_seen { false };
    bool created { false };
    bool destroying { false };

    // Top-level windows draw into a surface of their own; the screen is
    // composed from them.
    cairo_surface_t* surface { nullptr };

    bool is_child() const { return parent != nullptr; }
    bool is_visible_flag() const;
    bool is_disabled_flag() const;
};

}
