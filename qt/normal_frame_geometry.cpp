#include "normal_frame_geometry.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tamrin {

namespace {

class NormalFrameKeeper : public QObject {
public:
    NormalFrameKeeper(QWidget& window, const QRect& frame)
        : QObject(&window), window_(window), frame_(frame) {
        // Until a frame is known, the window is all there is of it.
        Fit(QMargins());
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                CheckSoon();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // Once Qt has finished with the event: the frame may have come or changed with it.
    void CheckSoon() {
        if (checkPending_)
            return;
        checkPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkPending_ = false;
                Check();
            },
            Qt::QueuedConnection);
    }

    void Check() {
        constexpr Qt::WindowStates kNotNormal =
            Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
        const QWindow* handle = window_.windowHandle();
        if (!handle || !window_.isVisible() || (window_.windowState() & kNotNormal))
            return;
        // Maximised in effect: restored from minimised, a maximised window can be reported in
        // the normal state, at its maximised size, until its state is read again.
        const QSize area = window_.screen()->availableGeometry().size();
        const QSize outer = window_.frameGeometry().size();
        if (outer.width() >= area.width() && outer.height() >= area.height())
            return;
        const QMargins margins = handle->frameMargins();
        if (margins != fittedTo_)
            Fit(margins);
    }

    void Fit(const QMargins& margins) {
        fittedTo_ = margins;
        window_.resize(frame_.width() - margins.left() - margins.right(),
                       frame_.height() - margins.top() - margins.bottom());
        // A top-level window's position is its frame's.
        window_.move(frame_.topLeft());
    }

    QWidget& window_;
    QRect frame_;
    QMargins fittedTo_;
    bool checkPending_ = false;
};

}  // namespace

void KeepNormalFrameGeometry(QWidget& window, const QRect& frame) {
    new NormalFrameKeeper(window, frame);
}

}  // namespace tamrin
