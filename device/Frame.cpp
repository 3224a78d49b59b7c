// Frames copied out of the screen surface and written as PNG with Cairo.
#include "Frame.h"

#include <cairo.h>

#include <cstring>

namespace Device {

// Moves pictures between Cairo image surfaces, whose rows may be padded, and a Frame's pixel
// vector, whose rows follow each other without gaps. Both PNG writers rebuild a temporary surface
// from the frame and destroy it themselves, so encoding needs neither the screen surface nor its
// thread.
Frame frame_from_surface(cairo_surface_t* surface)
{
    Frame frame;
    cairo_surface_flush(surface);
    frame.width = cairo_image_surface_get_width(surface);
    frame.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    frame.pixels.resize(size_t(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        // The stride counts bytes and can exceed width * 4, so each row's start is found in bytes
        // before the cast to pixels.
        auto const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * stride);
        // RGB24 leaves the top byte undefined; clearing it lets publish_frame compare two frames
        // by their pixels alone.
        for (int x = 0; x < frame.width; ++x)
            frame.pixels[size_t(y) * frame.width + x] = row[x] & 0x00FFFFFF;
    }
    return frame;
}

static cairo_surface_t* surface_from_frame(Frame const& frame)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(data + size_t(y) * stride, frame.pixels.data() + size_t(y) * frame.width,
            size_t(frame.width) * 4);
    // Cairo must be told that its pixels were written directly, not through its drawing calls.
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::string encode_png(Frame const& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    cairo_surface_t* surface = surface_from_frame(frame);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, unsigned char const* data, unsigned int length) {
            // Cairo hands over the PNG in pieces, so each one is appended.
            static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

bool write_png(Frame const& frame, std::filesystem::path const& path, std::string* reason)
{
    // A default Frame has size 0 by 0 and ends here, before any file is created.
    if (frame.width <= 0 || frame.height <= 0) {
        if (reason)
            *reason = "no frame has been painted yet";
        return false;
    }
    cairo_surface_t* surface = surface_from_frame(frame);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // The status is a plain value, so the surface can go before the check and both outcomes free
    // it.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (reason)
            *reason = std::string("cannot write ") + path.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}
