// The functions the page's script calls, but for the opening of a program's window, which
// demonstrator_main.cpp and compact_main.cpp each make. Everything else the page does goes
// through its message queue (page_bridge.h).

#include "page_main.h"

#include <emscripten.h>

namespace {

tamrin::web::TForm* window = nullptr;

}  // namespace

namespace tamrin::web {

void OpenPageForm(TForm& form) {
    window = &form;
}

SystemColors PageColors(unsigned buttonFace, unsigned buttonText) {
    return {.clMenuBar = buttonFace, .clBtnFace = buttonFace, .clWindowText = buttonText};
}

}  // namespace tamrin::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void tamrin_dispatch() {
    window->TakeQueuedMessages();
}

}  // extern "C"
