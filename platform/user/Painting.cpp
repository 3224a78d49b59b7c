// Invalidation and painting. Every top-level window draws into a surface of
// its own, its children into the same surface clipped to their ancestors,
// and the screen is composed from those surfaces in z-order, so a window
// below a full-screen dialog can repaint without showing through.
#include "WindowManager.h"

#include <gdi/GdiDevice.h>

#include <windows.h>

#include <cairo.h>

#include <algorithm>

namespace User {

// Tracks which parts of windows need drawing and supplies the device contexts to draw them with.
// Invalidation spreads down through visible children and leaves an update rectangle and erase and
// frame flags on each window it touches. The message loop finds such windows through
// find_window_to_paint, and begin_paint takes the pending state off the window and returns a
// context clipped to it. Contexts are listed in m_open_dcs and must come back through release_dc
// or end_paint. compose then copies the finished surfaces to the screen.
void WindowManager::release_surface(cairo_surface_t* surface)
{
    cairo_surface_destroy(surface);
}

// Each side is at least 1, so a window of 0 by 5 gets a 1 by 5 surface. A change of size replaces
// the surface and does not carry the old pixels over, so the window has to be painted again.
void WindowManager::ensure_surface(Window* top)
{
    int width = std::max(1, top->rect.width());
    int height = std::max(1, top->rect.height());
    if (top->surface && cairo_image_surface_get_width(top->surface) == width
        && cairo_image_surface_get_height(top->surface) == height)
        return;
    if (top->surface)
        cairo_surface_destroy(top->surface);
    top->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

// The rectangle is in the client coordinates of this window. Each level clips it to its own client
// area before adding it to the update.
void WindowManager::propagate_invalidation(Window* window, Rect const& client_part, bool erase)
{
    Rect client = client_rect(window);
    Rect part = client_part.intersected(client);
    if (!part.is_empty()) {
        // Two separate areas merge into the one rectangle around both: (0,0,10,10) and
        // (20,20,30,30) give (0,0,30,30). The erase flag only accumulates, so a later request
        // without erasing does not cancel an earlier one.
        window->update = window->update.united(part);
        window->erase_pending |= erase;
    }
    // Children are not clipped out of their parent, so whatever the parent
    // repaints they repaint over it.
    for (auto* child : window->children) {
        if (!child->is_visible_flag())
            continue;
        Rect overlap = client_part.intersected(child->rect);
        if (overlap.is_empty())
            continue;
        // A client area smaller than the whole child means the child has a frame, which the
        // parent's repaint also covers, so it must be redrawn too.
        Rect area = client_area_in_window(child);
        if (area.left || area.top || area.right != child->rect.width() || area.bottom != child->rect.height())
            child->frame_pending = true;
        // Moves from the parent's client coordinates to the child's. For a child at (50,40) with a
        // border of 1, the area (60,45,70,55) becomes (9,4,19,14).
        Rect in_child = overlap.translated(-child->rect.left - area.left, -child->rect.top - area.top);
        propagate_invalidation(child, in_child, erase);
    }
}

void WindowManager::invalidate(Window* window, Rect const* rect, bool erase)
{
    if (!window || !is_really_visible(window))
        return;
    // No rectangle means the whole window, so its own frame is marked as well. With a rectangle
    // only the client area is affected, though children it touches still get their frames marked.
    if (!rect) {
        Rect area = client_area_in_window(window);
        if (area.left || area.top || area.right != window->rect.width()
            || area.bottom != window->rect.height())
            window->frame_pending = true;
        propagate_invalidation(window, client_rect(window), erase);
        return;
    }
    propagate_invalidation(window, *rect, erase);
}

void WindowManager::invalidate_all()
{
    for (auto* top : m_top_levels)
        invalidate(top, nullptr, true);
}

void WindowManager::validate(Window* window, Rect const* rect)
{
    if (!window)
        return;
    // Only the client update is cleared. A pending frame stays pending, so the window can still be
    // given a WM_PAINT.
    if (!rect) {
        window->update = {};
        window->erase_pending = false;
        return;
    }
    // The update area is kept as one rectangle; validating a part of it
    // removes it only when it covers a whole side.
    Rect u = window->update;
    Rect r = *rect;
    // With an update of (0,0,100,100), validating (0,0,100,30) leaves (0,30,100,100). Validating
    // (0,0,50,30) changes nothing, as the rest would not be a rectangle; nor does a strip through
    // the middle.
    if (r.left <= u.left && r.right >= u.right) {
        if (r.top <= u.top && r.bottom >= u.bottom)
            u = {};
        else if (r.top <= u.top && r.bottom > u.top)
            u.top = r.bottom;
        else if (r.bottom >= u.bottom && r.top < u.bottom)
            u.bottom = r.top;
    } else if (r.top <= u.top && r.bottom >= u.bottom) {
        if (r.left <= u.left && r.right > u.left)
            u.left = r.right;
        else if (r.right >= u.right && r.left < u.right)
            u.right = r.left;
    }
    window->update = u.is_empty() ? Rect {} : u;
    if (window->update.is_empty())
        window->erase_pending = false;
}

// A hidden window ends the search for its whole subtree. A parent is returned before its children,
// so that they draw over what it painted. A window outside the filter is passed over, but its
// children are still searched.
Window* WindowManager::find_window_to_paint(Window* root, WindowHandle filter)
{
    if (!root->is_visible_flag())
        return nullptr;
    auto* wanted = window(filter);
    bool in_filter = !filter || root == wanted || is_descendant(wanted, root);
    if (in_filter && (!root->update.is_empty() || root->frame_pending))
        return root;
    // Bottom of the z-order first, so siblings on top paint last.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) {
        if (auto* found = find_window_to_paint(*it, filter))
            return found;
    }
    return nullptr;
}

// With whole_window the origin and the clip take in the frame; otherwise they are those of the
// client area. The window must not be null.
void* WindowManager::make_dc(Window* window, bool whole_window, std::optional<Rect> clip_in_client)
{
    auto* top = top_level_of(window);
    ensure_surface(top);
    // Everything in the top-level window's coordinates (its surface's).
    Rect top_screen = top->rect;
    Rect window_screen = window_rect_on_screen(window);
    // Subtracting the top-level corner gives surface coordinates: a window at (130,90) on screen
    // inside a top-level window at (100,50) lies at (30,40).
    Rect window_in_top = window_screen.translated(-top_screen.left, -top_screen.top);
    Rect client = client_area_in_window(window).translated(window_in_top.left, window_in_top.top);
    Rect clip = whole_window ? window_in_top : client;
    // Every ancestor narrows the clip to its client area, so a child that sticks out cannot draw
    // over a parent's frame or beyond it. Siblings are not cut out.
    for (auto* ancestor = window->parent; ancestor; ancestor = ancestor->parent) {
        Rect ancestor_in_top = window_rect_on_screen(ancestor).translated(-top_screen.left, -top_screen.top);
        Rect ancestor_client
            = client_area_in_window(ancestor).translated(ancestor_in_top.left, ancestor_in_top.top);
        clip = clip.intersected(ancestor_client);
    }
    if (clip_in_client)
        clip = clip.intersected(clip_in_client->translated(client.left, client.top));
    Point origin
        = whole_window ? Point { window_in_top.left, window_in_top.top } : Point { client.left, client.top };
    picture_changed();
    void* dc = Gdi::create_surface_dc(
        top->surface, origin.x, origin.y, { clip.left, clip.top, clip.right, clip.bottom });
    if (dc)
        m_open_dcs.push_back(dc);
    return dc;
}

void* WindowManager::begin_paint(Window* window, Rect& paint_rect, bool& erased)
{
    WindowHandle handle = window->handle;
    window->paint_seen = true;
    // The frame comes first, and its flag is cleared before the send so that a new request made
    // meanwhile is kept. The handler may destroy the window, hence the new lookup by handle.
    if (window->frame_pending) {
        window->frame_pending = false;
        send(window, WM_NCPAINT, 1, 0);
        window = this->window(handle);
        if (!window)
            return nullptr;
    }
    // The pending state is taken and cleared before any drawing, so an invalidation made while
    // painting builds up a new update instead of being wiped.
    paint_rect = window->update;
    bool erase = window->erase_pending;
    window->update = {};
    window->erase_pending = false;
    window->in_paint = true;
    void* dc = make_dc(window, false, paint_rect);
    // Stays true when no erasing was asked for. It turns false when WM_ERASEBKGND returns 0, which
    // tells the caller that the background is still to be drawn.
    erased = true;
    if (erase && dc)
        erased = send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    return dc;
}

void WindowManager::end_paint(Window* window, void* dc)
{
    // The window may be gone by now; the context is released all the same.
    if (window)
        window->in_paint = false;
    release_dc(dc);
}

void* WindowManager::get_dc(Window* window, bool whole_window)
{
    if (!window) {
        auto const& screen = host().screen();
        // The desktop surface is kept between calls, so what is drawn on it stays until the screen
        // size changes. Then it is made anew and filled with white.
        if (!m_desktop || cairo_image_surface_get_width(m_desktop) != screen.width
            || cairo_image_surface_get_height(m_desktop) != screen.height) {
            if (m_desktop)
                cairo_surface_destroy(m_desktop);
            m_desktop = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
            cairo_t* cr = cairo_create(m_desktop);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        picture_changed();
        void* dc = Gdi::create_surface_dc(m_desktop, 0, 0, { 0, 0, screen.width, screen.height });
        if (dc)
            m_open_dcs.push_back(dc);
        return dc;
    }
    return make_dc(window, whole_window, std::nullopt);
}

bool WindowManager::release_dc(void* dc)
{
    // Only contexts handed out here and still open are destroyed. Releasing one twice, or passing
    // an unknown pointer, returns false and leaves it untouched.
    auto it = std::find(m_open_dcs.begin(), m_open_dcs.end(), dc);
    if (it == m_open_dcs.end())
        return false;
    m_open_dcs.erase(it);
    Gdi::destroy_surface_dc(dc);
    return true;
}

void WindowManager::compose(cairo_surface_t* screen)
{
    cairo_t* cr = cairo_create(screen);
    // Pixels are replaced, not blended, so nothing of the previous picture is left under the new
    // one.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (m_desktop) {
        cairo_set_source_surface(cr, m_desktop, 0, 0);
    } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
    }
    cairo_paint(cr);
    // The front of the list is the topmost window, so going backwards draws it last. A window for
    // which no context was ever made has no surface and is skipped.
    for (auto it = m_top_levels.rbegin(); it != m_top_levels.rend(); ++it) {
        Window* top = *it;
        if (!top->is_visible_flag() || !top->surface)
            continue;
        cairo_set_source_surface(cr, top->surface, top->rect.left, top->rect.top);
        cairo_rectangle(cr, top->rect.left, top->rect.top, top->rect.width(), top->rect.height());
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Finishes any pending drawing, so that the pixels can be read directly afterwards.
    cairo_surface_flush(screen);
}

}
