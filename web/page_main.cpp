// The functions the page's script calls. Everything else the page does goes through its
// message queue (page_bridge.h).

#include "page_window.h"

#include <emscripten.h>

#include <memory>

namespace {

std::unique_ptr<tamrin::web::PageWindow> window;

}  // namespace

extern "C" {

// Opens the program's window over the viewport: 0 Tamrin, 1 TamrinCompact, with the browser's
// system colours as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE void tamrin_open(int program, unsigned buttonFace, unsigned buttonText) {
    const tamrin::SystemColors colors{
        .clMenuBar = buttonFace, .clBtnFace = buttonFace, .clWindowText = buttonText};
    window = std::make_unique<tamrin::web::PageWindow>(
        program == 1 ? tamrin::web::Program::Compact : tamrin::web::Program::Demonstrator, colors);
}

EMSCRIPTEN_KEEPALIVE void tamrin_dispatch() {
    window->DispatchMessages();
}

// For tests and benchmarks.
EMSCRIPTEN_KEEPALIVE void tamrin_present_now() {
    window->PresentNow();
}
EMSCRIPTEN_KEEPALIVE void tamrin_set_busy_wait_iterations(int iterations) {
    window->SetBusyWaitIterations(iterations);
}
EMSCRIPTEN_KEEPALIVE double tamrin_busy_wait_ms() {
    return window->BusyWaitMs();
}

}  // extern "C"
