#include "form.h"

#include "accessible_texts.h"
#include "application.h"
#include "device_scale.h"
#include "exposure_watch.h"
#include "figure_accessible.h"
#include "framebuffer_view.h"
#include "window_loss.h"

#include "normal_frame_geometry.h"

#include <QAccessible>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

namespace tamrin {

namespace {

// Qt's raster engine shares out a copy of 96 rows or more among its thread pool; waking the
// threads costs far more than copying the few tiles of a present, so bands stay below that.
constexpr int kRowsPerCopy = 64;

// How often a window manager that answers "not maximised" is asked again: enough for one that
// missed the first request, and no endless argument with one that will not maximise.
constexpr int kMaximizeRequests = 3;

}  // namespace

TForm::TForm(FormBorder border, QWidget* parent) : QWidget(parent), border_(border) {
    if (border_ == FormBorder::None)
        setWindowFlag(Qt::FramelessWindowHint);
    // Every pixel of the window comes from the framebuffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // On Wayland the framebuffer is shown in a surface below the window's own, which must
    // therefore be see-through wherever the controls leave it.
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        setAttribute(Qt::WA_TranslucentBackground);
    // A window destroyed from outside is closed for good: the program ends as after a close.
    WatchForWindowLoss(*this, [] { Application().Terminate(); });
    InstallFormAccessibility();
    figureName_ = QString::fromUtf8(accessible::kFigureName);
    figureDescription_ = QString::fromUtf8(accessible::kFigureIdle);
}

TForm::~TForm() {
    if (figureAccessibleId_)
        QAccessible::deleteAccessibleInterface(figureAccessibleId_);
}

void TForm::SetFigureText(const QString& name, const QString& description) {
    const bool renamed = name != figureName_;
    const bool redescribed = description != figureDescription_ || runShown_;
    figureName_ = name;
    figureDescription_ = description;
    // Only where assistive technology listens: the figure's object is made on first use.
    if (!QAccessible::isActive())
        return;
    if (renamed) {
        QAccessibleEvent event(FigureAccessible(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (redescribed) {
        QAccessibleEvent event(FigureAccessible(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString TForm::FigureDescription() const {
    return runShown_ ? RunDescription(*runShown_, true) : figureDescription_;
}

QAccessibleInterface* TForm::FigureAccessible() {
    if (!figureAccessibleId_)
        figureAccessibleId_ = QAccessible::registerAccessibleInterface(NewFigureAccessible(*this));
    return QAccessible::accessibleInterface(figureAccessibleId_);
}

QString TForm::RunDescription(const RunState& state, bool running) const {
    const double turns = std::clamp(state.t / (2 * std::numbers::pi), 0.0, 1.0);
    const QString offset = QString::number(state.h, 'g', 15).replace(u'.', u',');
    QString text = QString::fromUtf8(accessible::kFigureOffset).arg(offset) + u' ';
    if (running) {
        text += QString::fromUtf8(accessible::kFigureProgress).arg(int(turns * 100)) + u' ';
        return text + QString::fromUtf8(accessible::kFigureRunning);
    }
    if (state.StopRequested)
        text += QString::fromUtf8(accessible::kFigureStopped) + u' ';
    return text + FigureAfterRun();
}

int TForm::Width() const {
    return ToDevice(frameGeometry().width());
}

int TForm::Height() const {
    return ToDevice(frameGeometry().height());
}

void TForm::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    // On Wayland the mask is only where clicks go: the compositor shows what lies below only
    // where the window's pixels are transparent, which the form's see-through background and
    // the presenter's alpha see to. X11 keeps to the mask, which needs no compositor (without
    // one, transparent pixels show black).
    UpdateColorKeyMask();
}

void TForm::ShowMaximized() {
    // With no window manager a maximised window keeps its size, so ask for the whole area too.
    // A borderless window has nothing to restore to; a framed one keeps its own size for that,
    // and takes the whole area only if it still has that size when first painted (a window
    // manager resizes a window it maximises before it maps it).
    if (border_ == FormBorder::None)
        setGeometry(screen()->availableGeometry());
    else if (!isVisible())
        geometryBeforeMaximizing_ = geometry();
    maximizeRequestsLeft_ = kMaximizeRequests;
    showMaximized();
}

void TForm::SetNormalFrameGeometry(const QRect& frame) {
    KeepNormalFrameGeometry(*this, frame);
}

void TForm::InvalidateBackground() {
    if (restorePending_)
        return;
    restorePending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { RestoreBackground(); }, Qt::QueuedConnection);
}

void TForm::Present() {
    if (!Exposed())
        return;
    StartPresenter();
    refresh_.MarkPresented(RefreshInterval::Clock::now());
    if (DropFailedPresenter()) {
        // What the presenter was given since it failed never reached the screen.
        surface_.ForgetChanges();
        Count(QRegion(0, 0, ClientWidth(), ClientHeight()));
        repaint();
        return;
    }
    if (presenter_) {
        PresentThroughPresenter();
        return;
    }
    // The child controls fill their own background, so Qt leaves them out of this repaint.
    const QRegion damage = RegionOf(surface_.TakeChanges());
    if (damage.isEmpty())
        return;
    Count(damage);
    repaint(ToLogical(damage));
}

bool TForm::PresentDue() {
    if (!refresh_.Due(RefreshInterval::Clock::now(), screen()->refreshRate()))
        return false;
    // A present still being taken up means the window system is behind: the changes wait for
    // the next frame rather than the run for the window system.
    return !presenter_ || presenter_->Ready();
}

void TForm::RunAnimation(RunState& state, FrameLoopHooks choices) {
    // The run in progress is the figure's until its frames are over, or an error ends it.
    struct RunShown {
        TForm& form;
        const RunState* outer;
        ~RunShown() { form.runShown_ = outer; }
    } shown{*this, std::exchange(runShown_, &state)};
    SetFigureText(QString::fromUtf8(accessible::kFigureRunningName), {});
    pacing_.Run(*this, state, Canvas(), choices);
    runShown_ = shown.outer;
    SetFigureText(QString::fromUtf8(accessible::kFigureDoneName), RunDescription(state, false));
}

void TForm::UsePixelTransferForTesting(std::unique_ptr<PixelTransfer> transfer) {
    presenter_.UseForTesting(std::move(transfer));
}

bool TForm::event(QEvent* event) {
    // Qt is about to paint and flush the window for a reason of its own (a control's blinking
    // text cursor, say). What was drawn since the last present goes out in that same flush,
    // not in one more of its own, and the next present waits a whole refresh interval: the
    // window system gets no more flushes than the display can show. Painting now, rather than
    // asking for an update, keeps Qt from posting a request of its own for the next turn.
    if (event->type() == QEvent::UpdateRequest)
        Present();
    // The window manager's answers to a maximise come as a state change and a new size; one
    // that came before the window was shown on the screen is looked at with the first paint.
    if (maximizeRequestsLeft_ > 0 &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize ||
         event->type() == QEvent::Paint))
        CheckMaximizedSoon();
    // Moved to a screen of another scale, the window can keep its logical size and get no
    // resize event; a paint is the last moment to notice before the old framebuffer shows.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Paint)
        FollowDevicePixelRatio();
    // A surface of the window system's that was hidden or moved to another screen may be gone
    // or have another scale: the next paint sets the transfer up anew.
    const bool hidden = event->type() == QEvent::Hide && !event->spontaneous();
    if (hidden || event->type() == QEvent::ScreenChangeInternal)
        presenter_.Forget();
    return QWidget::event(event);
}

void TForm::paintEvent(QPaintEvent* event) {
    if (geometryBeforeMaximizing_)
        CoverScreenIfMaximizingWasIgnored();
    StartPresenter();
    if (presenter_) {
        // Nothing the thread is still putting may land after what this paint shows.
        presenter_->WaitIdle();
        // The window's own surface was left see-through for it: all of it is Qt's again.
        if (DropFailedPresenter())
            update();
    }
    if (presenter_) {
        if (!presenter_->PaintsOverControls()) {
            ShowInPresenterSurface(event->region());
            return;
        }
    }
    const qreal ratio = devicePixelRatioF();
    const QImage framebuffer = ImageOf(surface_.Pixels());
    QPainter painter(this);
    // Draw in device pixels, so that the framebuffer is copied pixel for pixel.
    painter.scale(1 / ratio, 1 / ratio);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& device : ToDevice(event->region())) {
        for (int bandTop = device.top(); bandTop <= device.bottom(); bandTop += kRowsPerCopy) {
            const QRect band(device.left(), bandTop, device.width(),
                             std::min(kRowsPerCopy, device.bottom() + 1 - bandTop));
            painter.drawImage(band.topLeft(), framebuffer, band);
        }
    }
    if (testAttribute(Qt::WA_TranslucentBackground) && !mask().isEmpty()) {
        // The pixels of the colour key, outside the mask, become transparent.
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& seeThrough : event->region() - mask())
            painter.fillRect(seeThrough, Qt::transparent);
    }
}

void TForm::resizeEvent(QResizeEvent* event) {
    FollowScale();
    // The widget's own size: when a window manager maximises the window, Qt forwards the
    // window's resize event, whose size() can still be the old one.
    surface_.Resize(ToDevice(width()), ToDevice(height()));
    RestoreBackground();
    QWidget::resizeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    // As the exit button: a run in progress finishes first, then the program ends.
    event->ignore();
    Application().Terminate();
}

void TForm::showEvent(QShowEvent* event) {
    WatchForReexposure();
    QWidget::showEvent(event);
}

void TForm::WatchForReexposure() {
    exposureWatch_ = ExposureWatch::Install(
        *this, exposureWatch_, [this](const QRegion& logical) { RestoreBackgroundIn(logical); });
}

void TForm::RestoreBackgroundIn(const QRegion& logical) {
    PixelGrid& pixels = surface_.Pixels();
    const QRegion device = ToDevice(logical) & QRect(0, 0, pixels.Width(), pixels.Height());
    if (device.isEmpty())
        return;
    PixelBuffer background(pixels.Width(), pixels.Height());
    TCanvas canvas(background);
    PaintBackground(canvas);
    // Rows that hold only background already keep the screen as it is: an exposure that
    // lost nothing costs no repaint.
    QRegion restored;
    const PixelBuffer& source = background;
    const PixelGrid& current = pixels;
    for (const QRect& rect : device) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const std::uint32_t* from = source.Scanline(y) + rect.left();
            if (std::equal(from, from + rect.width(), current.Scanline(y) + rect.left()))
                continue;
            std::copy_n(from, rect.width(), pixels.Scanline(y) + rect.left());
            restored += QRect(rect.left(), y, rect.width(), 1);
        }
    }
    if (restored.isEmpty())
        return;
    UpdateColorKeyMask();
    // Into the backing store before Qt flushes the exposed region from it.
    repaint(ToLogical(restored));
}

void TForm::FollowDevicePixelRatio() {
    const bool rescaled = FollowScale();
    const int width = ToDevice(this->width());
    const int height = ToDevice(this->height());
    if (!rescaled && surface_.Pixels().Width() == width && surface_.Pixels().Height() == height)
        return;
    surface_.Resize(width, height);
    RestoreBackground();
}

bool TForm::FollowScale() {
    // The output's scale changed (or Qt's own): the same device size may have another logical
    // size, and the presenter's surface another scale and place.
    const qreal ratio = devicePixelRatioF();
    if (ratio == surfaceRatio_)
        return false;
    surfaceRatio_ = ratio;
    presenter_.Forget();
    return true;
}

void TForm::CoverScreenIfMaximizingWasIgnored() {
    const bool ignored = isMaximized() && geometry() == *geometryBeforeMaximizing_;
    geometryBeforeMaximizing_.reset();
    if (!ignored)
        return;
    // Not from inside the paint event. Setting the geometry makes Qt forget the state.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setGeometry(screen()->availableGeometry());
            setWindowState(windowState() | Qt::WindowMaximized);
        },
        Qt::QueuedConnection);
}

void TForm::CheckMaximizedSoon() {
    // Once Qt, and the frame keeper, have finished with the event.
    if (maximizeCheckPending_)
        return;
    maximizeCheckPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            maximizeCheckPending_ = false;
            AskAgainIfNotMaximized();
        },
        Qt::QueuedConnection);
}

void TForm::AskAgainIfNotMaximized() {
    if (maximizeRequestsLeft_ == 0 || !isVisible() || !Exposed())
        return;
    const QSize area = screen()->availableGeometry().size();
    const QSize outer = frameGeometry().size();
    // Maximised in effect, whatever state is reported with it: from now on, the state is the
    // user's (asking again then would make the whole area the size to restore to).
    if (outer.width() >= area.width() && outer.height() >= area.height()) {
        maximizeRequestsLeft_ = 0;
        return;
    }
    // Maximised but not yet of that size: the new size is on its way.
    if (isMaximized() || (windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    --maximizeRequestsLeft_;
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm::RestoreBackground() {
    restorePending_ = false;
    surface_.PaintAfresh([this](TCanvas& canvas) { PaintBackground(canvas); });
    // Qt repaints all of it from the framebuffer: nothing is left for a present.
    surface_.ForgetChanges();
    UpdateColorKeyMask();
    update();
}

void TForm::UpdateColorKeyMask() {
    if (!transparentColor_ || surface_.Pixels().Width() == 0 || surface_.Pixels().Height() == 0)
        return;
    // MaskInColor marks the pixels of that colour as transparent in the bitmap, so the region
    // is the rest: what stays visible. The child controls are never see-through.
    const QImage key =
        ImageOf(surface_.Pixels())
            .createMaskFromColor(PixelBuffer::Encode(*transparentColor_), Qt::MaskInColor);
    const QRegion visible = ToLogical(QRegion(QBitmap::fromImage(key))) + ChildrenArea();
    if (visible != mask())
        setMask(visible);
}

void TForm::StartPresenter() {
    // From the presenter's thread: the window paints for itself from the next turn of the
    // event loop, or the next present, whichever comes first.
    auto failed = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (DropFailedPresenter())
                    update();
            },
            Qt::QueuedConnection);
    };
    presenter_.Start(*this, transparentColor_, failed);
}

bool TForm::DropFailedPresenter() {
    return presenter_.DropFailed();
}

void TForm::PresentThroughPresenter() {
    QRegion changed = RegionOf(surface_.TakeChanges());
    if (presenter_->PaintsOverControls())
        changed -= ToDevice(ChildrenArea());
    SubmitToPresenter(changed);
}

void TForm::ShowInPresenterSurface(const QRegion& logical) {
    // The window's own surface stays see-through here; the figure's surface below shows it.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : logical)
        painter.fillRect(rect, Qt::transparent);
    SubmitToPresenter(ToDevice(logical) & QRect(0, 0, ClientWidth(), ClientHeight()));
}

void TForm::SubmitToPresenter(const QRegion& device) {
    if (device.isEmpty())
        return;
    Count(device);
    std::vector<DirtyRect> rects;
    rects.reserve(std::size_t(device.rectCount()));
    for (const QRect& rect : device)
        rects.push_back({rect.x(), rect.y(), rect.width(), rect.height()});
    presenter_->Submit(surface_.Pixels(), rects);
}

void TForm::Count(const QRegion& device) {
    ++presentCounts_.presents;
    for (const QRect& rect : device)
        presentCounts_.pixels += (long long)rect.width() * rect.height();
}

bool TForm::Exposed() const {
    const QWindow* window = windowHandle();
    return window && window->isExposed();
}

int TForm::ToDevice(int logical) const {
    return tamrin::ToDevice(logical, devicePixelRatioF());
}

QRegion TForm::ToLogical(const QRegion& device) const {
    return tamrin::ToLogical(device, devicePixelRatioF());
}

QRegion TForm::ToDevice(const QRegion& logical) const {
    return tamrin::ToDevice(logical, devicePixelRatioF());
}

QRegion TForm::ChildrenArea() const {
    QRegion area;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && !child->isHidden())
            area += child->geometry();
    }
    return area;
}

}  // namespace tamrin
