// Waits until a compositing manager redirects the X server's windows, for with_xvfb.sh: exits 0
// once a new window's contents are its own, 1 after the seconds given (default 60) without.
//
// Probe: a white window under a black one of the same place. Unredirected, the screen holds
// one copy of each pixel and reading the white window's pixel gives the black one on top; a
// redirected window has a pixmap of its own, which keeps the white. The pair is made anew each
// try, so that each is redirected (or not) from its start.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr std::uint32_t kWhite = 0xffffff;
constexpr std::uint32_t kBlack = 0x000000;

xcb_window_t MapWindow(xcb_connection_t* connection, const xcb_screen_t& screen,
                       std::uint32_t colour) {
    const xcb_window_t window = xcb_generate_id(connection);
    // Override-redirect: no window manager frames or moves it.
    const std::uint32_t values[] = {colour, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0, 8, 8, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    return window;
}

// The pixel at 0,0 of the window, as the server reads it for a client.
std::uint32_t PixelOf(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 1, 1, ~0u), nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return kBlack;
    std::uint32_t pixel = 0;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int byte = 3; byte >= 0; --byte)
        pixel = pixel << 8 | data[byte];
    return pixel & 0xffffff;
}

bool WindowsAreRedirected(xcb_connection_t* connection, const xcb_screen_t& screen) {
    const xcb_window_t below = MapWindow(connection, screen, kWhite);
    const xcb_window_t above = MapWindow(connection, screen, kBlack);
    const bool ownContents = PixelOf(connection, below) == kWhite;
    xcb_destroy_window(connection, above);
    xcb_destroy_window(connection, below);
    xcb_flush(connection);
    return ownContents;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x11_await_compositing: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool redirected = false;
    while (!(redirected = WindowsAreRedirected(connection, *screens.data)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xcb_disconnect(connection);
    if (!redirected)
        std::fprintf(stderr, "x11_await_compositing: no compositing after %d seconds\n", seconds);
    return redirected ? 0 : 1;
}
