#pragma once

#include "color.h"
#include "presenter.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tamrin {

// A window's presenter, for as long as the window system's surface it puts the pictures on
// lasts: set up at the window's first paint where the window system allows one, and gone when
// that surface goes or changes scale, or when the presenter fails.
class PresenterLife {
public:
    // Sets a presenter up for the window's surface, once until Forget. failed is called from the
    // presenter's thread when it fails.
    void Start(QWidget& window, std::optional<TColor> transparentColor,
               std::function<void()> failed);
    // The window's surface is gone or has another scale: the next Start sets one up anew.
    void Forget() {
        presenter_.reset();
        tried_ = false;
    }
    // A failed presenter goes, and none is set up again until Forget; true if one went.
    bool DropFailed();

    explicit operator bool() const { return presenter_ != nullptr; }
    Presenter* operator->() const { return presenter_.get(); }

    // Presents go through this transfer instead, until Forget.
    void UseForTesting(std::unique_ptr<PixelTransfer> transfer);

private:
    bool tried_ = false;
    std::unique_ptr<Presenter> presenter_;
};

}  // namespace tamrin
