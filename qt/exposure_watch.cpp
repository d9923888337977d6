#include "exposure_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>

namespace tamrin {

ExposureWatch::ExposureWatch(QWidget& form, Handler reexposed)
    : QObject(&form), form_(form), reexposed_(std::move(reexposed)) {}

ExposureWatch* ExposureWatch::Install(QWidget& form, ExposureWatch* watch, Handler reexposed) {
    // Only X11 throws away what a covered or unmapped window showed and asks for it again (a
    // compositor there keeps it and asks for nothing). A Wayland compositor and the offscreen
    // platform keep every window's buffer; their exposures only say that a window is shown.
    QWindow* window = form.windowHandle();
    if (!window || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return watch;
    if (!watch)
        watch = new ExposureWatch(form, std::move(reexposed));
    // Installing the same filter again only moves it to the front.
    window->installEventFilter(watch);
    return watch;
}

bool ExposureWatch::eventFilter(QObject* watched, QEvent* event) {
    const auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    if (event->type() == QEvent::Paint && exposedBefore_)
        reexposed_(static_cast<QPaintEvent*>(event)->region());
    if (event->type() == QEvent::Expose) {
        // Still exposed: the same exposure's paint event came first.
        const bool shownAgain = window->isExposed() && !exposed_;
        if (shownAgain && exposedBefore_)
            reexposed_(form_.rect());
        exposed_ = window->isExposed();
        exposedBefore_ = exposedBefore_ || exposed_;
    }
    return false;
}

}  // namespace tamrin
