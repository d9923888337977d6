#pragma once

#include <QObject>
#include <QRegion>

#include <functional>

class QWidget;

namespace tamrin {

// Qt answers the window system's exposures of a window from its backing store, which keeps the
// old picture. This hands them to the form first, but for the first one, which shows a window
// that has lost nothing yet. A region exposed again while the window stays exposed comes as a
// paint event of the window's handle; a window shown again after it was hidden (minimised,
// unmapped) is exposed as a whole.
class ExposureWatch : public QObject {
public:
    using Handler = std::function<void(const QRegion& logical)>;

    ExposureWatch(QWidget& form, Handler reexposed);

    // Watches the form's window from now on, where the window system throws away what a window
    // showed; watch is the one installed before, if any, and is returned.
    static ExposureWatch* Install(QWidget& form, ExposureWatch* watch, Handler reexposed);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& form_;
    Handler reexposed_;
    bool exposed_ = false;
    bool exposedBefore_ = false;
};

}  // namespace tamrin
