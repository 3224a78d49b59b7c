// Window-manager benchmarks:
//   RawCairoFill          a full-screen Cairo fill: the yardstick
//   PaintEightControls    repaint a full-screen dialog of eight controls and
//                         compose the screen from it
//   KeyPressToIdle        Down on a running device until it is idle again
#include <TestDevice.h>

#include <user/WindowManager.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <commctrl.h>
#include <windows.h>

namespace {

// Builds the dialog template in memory, in dialog units. Rows are 22 apart: labels start at y 2,
// 24, 46 and 68, and each has its field 9 below, edits at 11 and 33, check boxes at 55 and 77.
std::vector<uint8_t> eight_controls()
{
    Device::DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Bench");
    for (int i = 0; i < 4; ++i)
        builder.item(u"Static", u"Label text", 100 + i, 0, 3, 2 + i * 22, 90, 8);
    for (int i = 0; i < 2; ++i)
        builder.item(u"Edit", u"Editable text", 200 + i, WS_TABSTOP | WS_BORDER, 3, 11 + i * 22, 90, 12);
    for (int i = 0; i < 2; ++i)
        builder.item(
            u"Button", u"Check me", 300 + i, WS_TABSTOP | 3 /* BS_AUTOCHECKBOX */, 3, 55 + i * 22, 90, 10);
    return builder.build();
}

INT_PTR CALLBACK bench_dialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // The template's size is in dialog units, so the dialog is stretched here to fill the work
        // area in pixels. FALSE asks for no repaint.
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        MoveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        return TRUE;
    }
    return FALSE;
}

void RawCairoFill(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 176, 220);
    cairo_t* cr = cairo_create(surface);
    int shade = 0;
    for (auto _ : state) {
        // The red part steps through 0 to 255 and wraps, so successive fills differ in colour.
        cairo_set_source_rgb(cr, (shade++ & 255) / 255.0, 0.5, 0.5);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(RawCairoFill);

void PaintEightControls(benchmark::State& state)
{
    // The benchmark's thread is the GUI thread here: the device only hosts
    // the window manager, it runs no thread of its own.
    Device::Device device;
    auto& manager = User::WindowManager::the();
    manager.reset();
    InitCommonControls();
    auto dialog_template = eight_controls();
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, bench_dialog, 0);
    if (!dialog) {
        state.SkipWithError("the dialog could not be made");
        return;
    }
    // The template has no WS_VISIBLE, so the dialog must be shown before UpdateWindow can paint
    // it.
    ShowWindow(dialog, SW_SHOW);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 176, 220);
    for (auto _ : state) {
        // UpdateWindow paints only when something is invalid; without this line later rounds would
        // time little more than the compose.
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        manager.compose(screen);
    }
    cairo_surface_destroy(screen);
    DestroyWindow(dialog);
    manager.reset();
}
BENCHMARK(PaintEightControls);

void KeyPressToIdle(benchmark::State& state)
{
    auto dialog_template = eight_controls();
    // bench_dialog never ends the modal dialog, so it stays up for every press. The lambda holds
    // the template by reference, which is why the template is declared before the device and
    // outlives it.
    auto device = Device::TestDevice::start([&] {
        return int(DialogBoxIndirectParamW(
            nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr, bench_dialog, 0));
    });
    for (auto _ : state) {
        device->press(Device::Key::Down);
        device->wait_for_idle();
    }
}
// The dialog's work runs outside this thread, so its CPU time would miss most of the wait; wall
// time counts it.
BENCHMARK(KeyPressToIdle)->UseRealTime();

}

BENCHMARK_MAIN();
