// Opens Tamrin's window over the page's viewport.

#include "demonstrator_form.h"
#include "page_main.h"

#include <emscripten.h>

// The browser's system colours as 0xRRGGBB.
extern "C" EMSCRIPTEN_KEEPALIVE void tamrin_open_demonstrator(unsigned buttonFace,
                                                              unsigned buttonText) {
    using namespace tamrin::web;
    OpenPageForm(*new demonstrator::TFrmMain(PageColors(buttonFace, buttonText)));
}
