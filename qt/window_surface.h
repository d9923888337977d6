#pragma once

#include "canvas.h"
#include "pixel_buffer.h"
#include "tile_damage.h"

#include <QImage>
#include <QRegion>

#include <chrono>
#include <optional>

namespace tamrin {

// The framebuffer of a window, in device pixels: what the program draws on the window and what
// the window shows. It learns which tiles changed since the last present, so that a present
// copies only those, and when the next present is due.
class WindowSurface {
public:
    using Clock = std::chrono::steady_clock;

    // A new, clean framebuffer of that size. The canvas keeps its pen, brush and position.
    void Resize(int width, int height);

    TCanvas& Canvas() { return canvas_; }
    // Drawing on them cannot resize them: the damage stays at their size (see Resize).
    PixelGrid& Pixels() { return pixels_; }
    const PixelBuffer& Pixels() const { return pixels_; }

    // The pixels as an image, without a copy; valid until the next Resize.
    QImage Image() const;

    // What the canvas changed since the last call, in device pixels; leaves everything clean.
    QRegion TakeDamage();
    void ForgetDamage() { damage_.Reset(pixels_.Width(), pixels_.Height()); }

    // The screen cannot show more than its refresh rate, so a present is due only when one
    // refresh interval has passed since the last one (or there has been none).
    bool PresentDue(Clock::time_point now, double refreshRateHz) const;
    void MarkPresented(Clock::time_point now) { lastPresent_ = now; }

private:
    PixelBuffer pixels_;
    TileDamage damage_;
    TCanvas canvas_{pixels_, &damage_};
    std::optional<Clock::time_point> lastPresent_;
};

}  // namespace tamrin
