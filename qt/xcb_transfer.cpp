/*
 * Opens and runs the X11 way of presenting snapshots. The factory first checks that Qt runs on X11
 * and that the window takes the framebuffer's words unconverted, and returns null otherwise. After
 * that Put drives each present: it fits the staging pixmap to the surface, uploads the changed
 * rectangles, copies them to the window and flushes. The connection is borrowed from Qt, so only
 * the contexts and the pixmap are freed here.
 */
#include "xcb_transfer.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tamrin {

namespace {

// A present reaches the window in one request, so that neither the screen nor a compositor
// ever shows part of one: its rectangles go into a pixmap the size of the surface first, and
// one copy clipped to them puts them on the window.
class XcbTransfer : public PixelTransfer {
public:
    XcbTransfer(xcb_connection_t* connection, xcb_window_t window)
        : connection_(connection),
          window_(window),
          putGc_(xcb_generate_id(connection)),
          copyGc_(xcb_generate_id(connection)) {
        // The uploads have a context of their own because CopyToWindow leaves its clip set on
        // copyGc_; sharing one would clip the next uploads to the previous present's rectangles.
        xcb_create_gc(connection_, putGc_, window_, 0, nullptr);
        // A copy from a pixmap loses nothing, so it needs no exposure events.
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection_, copyGc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        // The request's fixed part is 24 bytes; the length limit counts 4-byte units.
        maxRequestBytes_ = std::size_t(xcb_get_maximum_request_length(connection_)) * 4 - 24;
    }
    ~XcbTransfer() override {
        FreeStaging();
        xcb_free_gc(connection_, copyGc_);
        xcb_free_gc(connection_, putGc_);
        xcb_flush(connection_);
    }

    void Put(const Snapshot& snapshot) override {
        // CopyToWindow reads the first rectangle, so an empty list must stop here.
        if (snapshot.rects.empty())
            return;
        FitStaging(snapshot.surfaceWidth, snapshot.surfaceHeight);
        // The pixels lie packed, one rectangle after another in the order of the list, so the
        // pointer moves on by each rectangle's area.
        const std::uint32_t* pixels = snapshot.pixels.data();
        for (const DirtyRect& rect : snapshot.rects) {
            PutRect(rect, pixels);
            pixels += std::size_t(rect.width) * std::size_t(rect.height);
        }
        CopyToWindow(snapshot.rects);
        xcb_flush(connection_);
    }

    bool PaintsOverControls() const override { return true; }

private:
    void FitStaging(int width, int height) {
        if (staging_ && width == stagingWidth_ && height == stagingHeight_)
            return;
        // A new pixmap's contents are undefined. They stay off the window because the copy is
        // clipped to the rectangles just uploaded.
        FreeStaging();
        staging_ = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, 24, staging_, window_, std::uint16_t(width),
                          std::uint16_t(height));
        stagingWidth_ = width;
        stagingHeight_ = height;
    }

    void FreeStaging() {
        if (staging_)
            xcb_free_pixmap(connection_, staging_);
        // Zero means no pixmap, so a second call frees nothing.
        staging_ = 0;
    }

    void PutRect(const DirtyRect& rect, const std::uint32_t* pixels) {
        const std::size_t rowBytes = std::size_t(rect.width) * 4;
        // With room for 262116 bytes, a rectangle 1000 pixels wide has rows of 4000 bytes and gets
        // 65 rows a request; 150 rows go as 65, 65 and 20. The minimum of 1 keeps the loop below
        // advancing.
        const int rowsPerRequest = int(std::max<std::size_t>(1, maxRequestBytes_ / rowBytes));
        for (int row = 0; row < rect.height; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, rect.height - row);
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, staging_, putGc_,
                          std::uint16_t(rect.width), std::uint16_t(rows), std::int16_t(rect.x),
                          std::int16_t(rect.y + row), 0, 24, std::uint32_t(rows * rowBytes),
                          reinterpret_cast<const std::uint8_t*>(
                              pixels + std::size_t(row) * std::size_t(rect.width)));
        }
    }

    void CopyToWindow(const std::vector<DirtyRect>& rects) {
        clip_.clear();
        // The copy covers the box around all the rectangles: 64 by 64 ones at (0, 0) and (128, 64)
        // give a box of 192 by 128 at (0, 0). The clip keeps the gaps between them untouched on
        // the window.
        int left = rects.front().x, top = rects.front().y;
        int right = left, bottom = top;
        for (const DirtyRect& rect : rects) {
            clip_.push_back({std::int16_t(rect.x), std::int16_t(rect.y), std::uint16_t(rect.width),
                             std::uint16_t(rect.height)});
            left = std::min(left, rect.x);
            top = std::min(top, rect.y);
            right = std::max(right, rect.x + rect.width);
            bottom = std::max(bottom, rect.y + rect.height);
        }
        xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_UNSORTED, copyGc_, 0, 0,
                                std::uint32_t(clip_.size()), clip_.data());
        xcb_copy_area(connection_, staging_, window_, copyGc_, std::int16_t(left),
                      std::int16_t(top), std::int16_t(left), std::int16_t(top),
                      std::uint16_t(right - left), std::uint16_t(bottom - top));
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_gcontext_t putGc_;
    xcb_gcontext_t copyGc_;
    xcb_pixmap_t staging_ = 0;
    int stagingWidth_ = 0;
    int stagingHeight_ = 0;
    // Kept between presents so that its memory is reused.
    std::vector<xcb_rectangle_t> clip_;
    std::size_t maxRequestBytes_ = 0;
};

// The framebuffer's 0xFFRRGGBB words are what a 24-bit true-colour visual takes as 32-bit
// little-endian Z pixmap pixels.
bool FramebufferMatchesVisual(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Stays false when the server lists no format of depth 24.
    bool pixelsAre32Bits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == 24)
            pixelsAre32Bits = formats.data->bits_per_pixel == 32;
    }
    // This waits for the server's answer. A failed request gives null, which counts as no match.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const bool depth24 = geometry && geometry->depth == 24;
    std::free(geometry);
    return pixelsAre32Bits && depth24;
}

}  // namespace

std::unique_ptr<PixelTransfer> OpenXcbTransfer(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    // winId() creates the native window if the widget has none yet.
    const auto id = xcb_window_t(window.winId());
    if (!FramebufferMatchesVisual(connection, id))
        return nullptr;
    return std::make_unique<XcbTransfer>(connection, id);
}

}  // namespace tamrin
