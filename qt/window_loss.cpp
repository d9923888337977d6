#include "window_loss.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace tamrin {

namespace {

// Qt asks for the structure events of its X windows, a DestroyNotify among them.
class WindowLossWatch : public QObject, public QAbstractNativeEventFilter {
public:
    WindowLossWatch(QWidget& window, std::function<void()> lost)
        : QObject(&window), window_(window), lost_(std::move(lost)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit only says that the event was sent by a client.
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // A window Qt destroyed itself is no longer the widget's when the event comes.
        const WId current = window_.internalWinId();
        if (current != 0 && destroyed->window == current)
            lost_();
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> lost_;
};

}  // namespace

void WatchForWindowLoss(QWidget& window, std::function<void()> lost) {
    new WindowLossWatch(window, std::move(lost));
}

}  // namespace tamrin
