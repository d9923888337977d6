/*
 * Chooses the way a window's pixels reach the window system and owns the Presenter that uses it,
 * with tried_ limiting Start to one attempt.
 */
#include "presenter_life.h"

#include "wayland_transfer.h"
#include "xcb_transfer.h"

#include <QWidget>
#include <QWindow>

namespace tamrin {

void PresenterLife::Start(QWidget& window, std::optional<TColor> transparentColor,
                          std::function<void()> failed) {
    // Without a native window tried_ stays false, so a later call can still set a presenter up.
    if (tried_ || !window.windowHandle() || !window.windowHandle()->handle())
        return;
    tried_ = true;
    std::unique_ptr<PixelTransfer> transfer = OpenXcbTransfer(window);
    if (!transfer)
        transfer = OpenWaylandTransfer(window, transparentColor);
    if (!transfer)
        return;
    presenter_ = std::make_unique<Presenter>(std::move(transfer), std::move(failed));
}

bool PresenterLife::DropFailed() {
    if (!presenter_ || !presenter_->Failed())
        return false;
    // Not tried again until the window's surface or scale changes.
    presenter_.reset();
    return true;
}

void PresenterLife::UseForTesting(std::unique_ptr<PixelTransfer> transfer) {
    // Marks the attempt as made, so that Start leaves this presenter in place.
    tried_ = true;
    presenter_ = std::make_unique<Presenter>(std::move(transfer));
}

}  // namespace tamrin
