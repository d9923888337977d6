#pragma once

#include <QRegion>
#include <QtGlobal>

namespace tamrin {

// Lengths and regions between a window's logical pixels and its device pixels, at the window's
// device-pixel ratio.

// The window system rounds the same way when it sizes the window and its backing store.
int ToDevice(int logical, qreal ratio);

// Every device pixel that holds part of the logical region, and every logical pixel that holds
// part of the device region.
QRegion ToDevice(const QRegion& logical, qreal ratio);
QRegion ToLogical(const QRegion& device, qreal ratio);

}  // namespace tamrin
