// Opens TamrinCompact's window over the page's viewport.

#include "compact_form.h"
#include "page_main.h"

#include <emscripten.h>

// The browser's system colours as 0xRRGGBB.
extern "C" EMSCRIPTEN_KEEPALIVE void tamrin_open_compact(unsigned buttonFace,
                                                         unsigned buttonText) {
    using namespace tamrin::web;
    OpenPageForm(*new compact::TFrmMain(PageColors(buttonFace, buttonText)));
}
