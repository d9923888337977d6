/*
 * Forwards each call of the C++ side to the page script's object. Pointers reach the script as
 * byte addresses in the program's memory, so it shifts them by the element size to index the typed
 * heap views. The yield and the error box suspend the C++ stack until their promise settles; the
 * other calls return directly.
 */
#include "page_bridge.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Each of these calls the page script's object of the same name, Module.page.

EM_JS(void, js_set_caption, (const char* caption),
      { Module.page.setCaption(UTF8ToString(caption)); });
EM_JS(void, js_set_memo_text, (const char16_t* text),
      { Module.page.setMemoText(UTF16ToString(text)); });

// Returns 0, which is MessageKind::None, when the queue is empty, and then leaves key unwritten.
// The shift turns a byte address into an index of 32-bit numbers: address 1024 is HEAP32[256]. A
// message without a key gives 0.
EM_JS(int, js_take_message, (int* key), {
    const message = Module.page.takeMessage();
    if (!message)
        return 0;
    HEAP32[key >> 2] = message.key || 0;
    return message.kind;
});

EM_JS(void, js_post_repaint, (), { Module.page.postRepaint(); });

// The field's text, every UTF-16 code unit of it (a NUL included), and its length.
EM_JS(char16_t*, js_edit_text, (int* length), {
    const text = Module.page.editText();
    const pointer = _malloc(text.length * 2 + 2);
    for (let i = 0; i < text.length; ++i)
        HEAPU16[(pointer >> 1) + i] = text.charCodeAt(i);
    HEAP32[length >> 2] = text.length;
    return pointer;
});

EM_JS(int, js_erase_checked, (), { return Module.page.eraseChecked() ? 1 : 0; });
EM_JS(int, js_device_width, (), { return Module.page.deviceWidth(); });
EM_JS(int, js_device_height, (), { return Module.page.deviceHeight(); });
EM_JS(int, js_display_refreshed, (), { return Module.page.displayRefreshed() ? 1 : 0; });

// The rectangles go over as a view of the caller's numbers, not a copy, so the view holds good
// only while the caller's array lives. Two rectangles make a view of eight numbers. The pixels go
// over as a bare byte address.
EM_JS(void, js_put_rects, (const int* rects, int count, const uint8_t* rgba, int width, int height),
      {
          Module.page.putRects(HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4), rgba, width,
                               height);
      });

// The caller's stack is put aside at the await while the browser runs its tasks, and goes on from
// here when the promise resolves.
EM_ASYNC_JS(void, js_yield_to_browser, (), { await Module.page.yieldToBrowser(); });

// The text becomes a JavaScript string before the wait begins; the C++ caller resumes once the
// page's promise settles.
EM_ASYNC_JS(void, js_show_error, (const char* text),
            { await Module.page.showError(UTF8ToString(text)); });

// The name is read by its length, so it needs no terminating NUL. Both the name and the bytes are
// copied before the page gets them (slice copies, where subarray would only view), so the caller
// may free its buffers on return.
EM_JS(void, js_offer_picture,
      (const char16_t* name, int nameLength, const uint8_t* bytes, size_t size), {
          const units = HEAPU16.subarray(name >> 1, (name >> 1) + nameLength);
          Module.page.offerPicture(String.fromCharCode.apply(null, units),
                                   HEAPU8.slice(bytes, bytes + size));
      });

EM_JS(void, js_program_ended, (), { Module.page.programEnded(); });
EM_JS(void, js_frame_paused, (double busyWaitMs), { Module.page.framePaused(busyWaitMs); });
EM_JS(void, js_run_started, (), { Module.page.runStarted(); });
EM_JS(void, js_run_ended, (), { Module.page.runEnded(); });

}  // namespace

namespace tamrin::web {

void SetCaption(const char* caption) {
    js_set_caption(caption);
}

void SetMemoText(const std::u16string& text) {
    // c_str supplies the terminating NUL up to which UTF16ToString reads.
    js_set_memo_text(text.c_str());
}

PageMessage TakeMessage() {
    // Set beforehand, because the script writes no key when the queue is empty.
    int key = 0;
    const int kind = js_take_message(&key);
    return {MessageKind(kind), key};
}

void PostRepaint() {
    js_post_repaint();
}

std::u16string EditText() {
    int length = 0;
    // The script allocates this buffer with malloc, even for an empty text, and ownership passes
    // to this function: it must be copied before the free below. The separate length keeps a NUL
    // within the text from cutting the copy short.
    char16_t* text = js_edit_text(&length);
    std::u16string copy(text, std::size_t(length));
    std::free(text);
    return copy;
}

bool EraseChecked() {
    return js_erase_checked() != 0;
}
int DeviceWidth() {
    return js_device_width();
}
int DeviceHeight() {
    return js_device_height();
}
bool DisplayRefreshed() {
    return js_display_refreshed() != 0;
}

void PutRects(const int* rects, int count, const std::uint8_t* rgba, int width, int height) {
    js_put_rects(rects, count, rgba, width, height);
}

void YieldToBrowser() {
    js_yield_to_browser();
}

double NowMs() {
    return emscripten_get_now();
}

void ShowError(const std::string& text) {
    js_show_error(text.c_str());
}

void OfferPicture(const std::u16string& fileName, const std::uint8_t* bytes, std::size_t size) {
    js_offer_picture(fileName.data(), int(fileName.size()), bytes, size);
}

void ProgramEnded() {
    js_program_ended();
}

void FramePaused(double busyWaitMs) {
    js_frame_paused(busyWaitMs);
}

void RunStarted() {
    js_run_started();
}

void RunEnded() {
    js_run_ended();
}

}  // namespace tamrin::web
