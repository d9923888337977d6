#pragma once

#include "color.h"
#include "presenter.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tamrin {

// Puts snapshots into a Wayland subsurface of its own, placed below the window's surface: the
// window's own surface is then see-through wherever the controls leave it, and the controls
// stay above the figure. The subsurface takes no input. Pixels of the see-through colour are
// given alpha 0, which every compositor composites. Null where the window is not on Wayland or
// the compositor lacks what it needs.
std::unique_ptr<PixelTransfer> OpenWaylandTransfer(QWidget& window,
                                                   std::optional<TColor> seeThrough);

}  // namespace tamrin
