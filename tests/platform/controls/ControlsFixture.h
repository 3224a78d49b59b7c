// A headless phone for control and shell tests: a fixed 176 x 220 screen, a
// fixed clock the test advances, and a script of input that the window
// manager reads as the device's keys. A script that runs dry ends the
// running modal loops, so a broken flow fails instead of hanging.
#pragma once

#include <controls/Controls.h>
#include <kernel/CivilTime.h>
#include <kernel/Environment.h>
#include <shell/Shell.h>
#include <user/DialogTemplateBuilder.h>
#include <user/UserHost.h>
#include <user/WindowManager.h>

#include <commctrl.h>
#include <windows.h>

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Testing {

class FixedClock final : public Kernel::Clock {
public:
    Kernel::Ticks utc_now() const override { return m_now; }
    Kernel::Ticks to_local(Kernel::Ticks utc) const override { return utc; }
    void set(Kernel::CivilTime time) { m_now = *Kernel::ticks_from_civil(time); }
    void advance_ms(int64_t ms) { m_now += ms * Kernel::ticks_per_millisecond; }

private:
    Kernel::Ticks m_now { 0 };
};

class Phone final : public User::Host {
public:
    User::ScreenProfile const& screen() const override { return m_profile; }

    // Input arrives only while the window manager waits, that is once every
    // message is handled and every window painted, as on the device between
    // two key presses.
    std::optional<User::InputEvent> poll_input() override { return std::nullopt; }

    std::optional<User::InputEvent> wait_for_input(std::optional<std::chrono::milliseconds>) override
    {
        if (!m_inputs.empty()) {
            auto next = std::move(m_inputs.front());
            m_inputs.pop_front();
            return next;
        }
        // Nothing left to do: end every modal loop so the test goes on.
        ++m_ran_dry;
        return User::InputEvent { User::InputKind::Call, 0, [] { PostQuitMessage(0); } };
    }

    void key(UINT vk)
    {
        m_inputs.push_back({ User::InputKind::KeyDown, vk, {} });
        m_inputs.push_back({ User::InputKind::KeyUp, vk, {} });
    }
    void key_down(UINT vk) { m_inputs.push_back({ User::InputKind::KeyDown, vk, {} }); }
    void key_up(UINT vk) { m_inputs.push_back({ User::InputKind::KeyUp, vk, {} }); }
    void type(std::u16string_view text)
    {
        for (char16_t c : text)
            m_inputs.push_back({ User::InputKind::Char, c, {} });
    }
    // Runs on the GUI thread when the script gets there.
    void then(std::function<void()> call)
    {
        m_inputs.push_back({ User::InputKind::Call, 0, std::move(call) });
    }

    int ran_dry() const { return m_ran_dry; }
    // Every step taken; a last key's release may still be waiting, as the
    // loop it would have gone to has ended with the press.
    bool script_done() const
    {
        for (auto const& input : m_inputs) {
            if (input.kind != User::InputKind::KeyUp)
                return false;
        }
        return true;
    }

private:
    User::ScreenProfile m_profile {};
    std::deque<User::InputEvent> m_inputs;
    int m_ran_dry { 0 };
};

// Every test starts from an empty window manager on the phone above.
class PhoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_clock.set({ 2005, 5, 14, 9, 30, 0 });
        Kernel::set_clock(&m_clock);
        User::set_host(&m_phone);
        User::WindowManager::the().reset();
        // The system's classes and the shell's pages, as a device starts.
        Shell::register_classes();
    }

    void TearDown() override
    {
        User::WindowManager::the().reset();
        User::set_host(nullptr);
        Kernel::set_clock(nullptr);
    }

    // Handles queued messages and paints, as the device does between keys.
    void pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The screen as the device would show it now, 0xRRGGBB per pixel.
    struct Screen {
        int width;
        std::vector<uint32_t> pixels;
        uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    };
    // Inside a script step the modal loop that runs it has painted already,
    // and pumping here would steal the script's next input.
    Screen capture(bool inside_script = false)
    {
        if (!inside_script)
            pump();
        int width = m_phone.screen().width;
        int height = m_phone.screen().height;
        auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        User::WindowManager::the().compose(surface);
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        Screen screen { width, std::vector<uint32_t>(static_cast<size_t>(width * height)) };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                screen.pixels[static_cast<size_t>(y * width + x)]
                    = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        }
        cairo_surface_destroy(surface);
        return screen;
    }
    uint32_t pixel(int x, int y) { return capture().at(x, y); }

    // Paints what is invalid without reading input.
    void paint_now()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    void save_screen(char const* path)
    {
        pump();
        auto* surface
            = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_phone.screen().width, m_phone.screen().height);
        User::WindowManager::the().compose(surface);
        cairo_surface_write_to_png(surface, path);
        cairo_surface_destroy(surface);
    }

    static uint32_t rgb(int r, int g, int b)
    {
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }

    Phone m_phone;
    FixedClock m_clock;
};

}

namespace Testing {

// Dialog templates in memory, as the resource compiler lays them out: the
// platform's builder, with the font only when the style asks for one.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, char16_t const* caption, short cx, short cy)
        : m_builder(style, 0, 0, cx, cy, caption, {},
            (style & DS_SETFONT) ? User::TemplateFont::System8 : User::TemplateFont::None)
    {
    }

    TemplateBuilder& item(
        char16_t const* cls, char16_t const* text, DWORD style, short x, short y, short cx, short cy, WORD id)
    {
        m_builder.item(cls, text, id, style, x, y, cx, cy);
        return *this;
    }

    LPCDLGTEMPLATEW get()
    {
        m_bytes = m_builder.build();
        return reinterpret_cast<LPCDLGTEMPLATEW>(m_bytes.data());
    }

private:
    User::DialogTemplateBuilder m_builder;
    std::vector<uint8_t> m_bytes;
};

}
