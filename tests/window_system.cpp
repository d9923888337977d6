/*
 * Lets GUI tests compare what the screen really shows with what a form and its controls should
 * show. A screenshot is taken first, the client area is then located in it by searching for a
 * control's own rendering, and that position is what the two checks of controls and framebuffer
 * start from. Environment variables tell which window manager runs and which program takes
 * screenshots. A guarded message loop and a way to destroy a window from outside serve tests of
 * the event loop and of lost windows.
 */
#include "window_system.h"

#include "application.h"
#include "form.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

#include <vector>

namespace tamrin::test {

namespace {

// Drops the top byte, so that alpha never counts as a difference.
QRgb Rgb(QRgb pixel) {
    return pixel & 0xFFFFFF;
}

// Direct children only, as a control's rendering already includes its own children. Child windows
// and hidden children are not part of the client area's picture.
std::vector<QWidget*> Controls(TForm& form) {
    std::vector<QWidget*> controls;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden())
            controls.push_back(child);
    return controls;
}

// What the control paints of itself and its children, at the screen's pixels.
QImage Rendering(QWidget& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of part that differ from the shot's at the place given; those outside the shot
// count as differing.
int DifferencesAt(const QImage& shot, const QImage& part, QPoint place) {
    int differences = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint at = place + QPoint(x, y);
            differences +=
                !shot.rect().contains(at) || Rgb(shot.pixel(at)) != Rgb(part.pixel(x, y));
        }
    }
    return differences;
}

// Reads rows as QRgb, so both images must be in a 32-bit format and part must fit inside the shot
// at this place. Stopping at the first difference keeps a search over the whole screen affordable.
bool SameAt(const QImage& shot, const QImage& part, int left, int top) {
    for (int y = 0; y < part.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        const auto* have = reinterpret_cast<const QRgb*>(shot.constScanLine(top + y)) + left;
        for (int x = 0; x < part.width(); ++x)
            if (Rgb(want[x]) != Rgb(have[x]))
                return false;
    }
    return true;
}

}  // namespace

QString WindowManager() {
    return qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER");
}

// Only the value "none" means unmanaged; an unset variable counts as managed.
bool WindowsAreManaged() {
    return WindowManager() != QStringLiteral("none");
}

bool FramesAreOutsideQtsKnowledge() {
    return WindowManager() == QStringLiteral("sway");
}

// Waits for pending presents first, or the shot could show an earlier state of the form. A null
// image means that no shot could be had.
QImage ScreenShot(TForm& form) {
    form.WaitForPresentsForTesting();
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // A Wayland client cannot read the output itself; with_wayland.sh names a program that can.
    const QString program = qEnvironmentVariable("TAMRIN_TEST_SCREENSHOT");
    // The directory is deleted on return, so the image must be loaded before that, as the last
    // line does.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    if (program.isEmpty() || QProcess::execute(program, {path}) != 0)
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

bool DestroyFromAnotherClient(const QWidget& window) {
    // Unlike winId(), this does not create a native window as a side effect; 0 means there is none
    // to destroy.
    const WId id = window.internalWinId();
    if (id == 0)
        return false;
    // xcb_connect returns an object even when it fails, so the connection is tested for errors and
    // disconnected either way.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    bool destroyed = false;
    if (!xcb_connection_has_error(other)) {
        // The check waits for the server's answer, so the window is gone when this returns true. A
        // null error means success; otherwise the error is ours to free.
        xcb_generic_error_t* error =
            xcb_request_check(other, xcb_destroy_window_checked(other, xcb_window_t(id)));
        destroyed = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(other);
    return destroyed;
}

GuardedMessageLoop::GuardedMessageLoop(int guardMs) : guard_(std::make_unique<QTimer>()) {
    guard_->setSingleShot(true);
    guard_->setInterval(guardMs);
    // The status kHung lets a test tell a loop ended by the guard from one that ended by itself.
    QObject::connect(guard_.get(), &QTimer::timeout, [] { QCoreApplication::exit(kHung); });
}

// Defined here, where QTimer is a complete type, as destroying the unique_ptr requires.
GuardedMessageLoop::~GuardedMessageLoop() = default;

// Run does not start the guard, so without this call the loop has no time limit.
void GuardedMessageLoop::Arm() {
    guard_->start();
}

int GuardedMessageLoop::Run() {
    const int status = Application().Run();
    // Stopped so that a guard still pending cannot end a later loop.
    guard_->stop();
    return status;
}

// Tries every place where the first control fits. A control found at (110, 230) whose position in
// the form is (10, 30) puts the client area at (100, 200).
std::optional<QPoint> FindClientOnScreen(TForm& form, const QImage& shot) {
    const std::vector<QWidget*> controls = Controls(form);
    if (controls.empty() || shot.isNull())
        return std::nullopt;
    const QImage part = Rendering(*controls.front());
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> places;
    for (int top = 0; top + part.height() <= screen.height(); ++top)
        for (int left = 0; left + part.width() <= screen.width(); ++left)
            if (SameAt(screen, part, left, top))
                places.emplace_back(left, top);
    // No match and several matches both give nothing: with two equal places there is no telling
    // which is the form.
    if (places.size() != 1)
        return std::nullopt;
    return places.front() - controls.front()->pos();
}

testing::AssertionResult ControlsShowThemselves(TForm& form, const QImage& shot, QPoint client) {
    // Starts as a success only to gather text; if a control differs, the text moves into a failure
    // that names each such control. A form without controls succeeds.
    testing::AssertionResult result = testing::AssertionSuccess();
    bool allShow = true;
    for (QWidget* control : Controls(form)) {
        const int differences = DifferencesAt(shot, Rendering(*control), client + control->pos());
        if (differences == 0)
            continue;
        allShow = false;
        result << control->objectName().toStdString() << ": " << differences
               << " pixels differ from its own rendering; ";
    }
    if (allShow)
        return result;
    return testing::AssertionFailure() << result.message();
}

testing::AssertionResult ClientShowsTheFramebuffer(TForm& form, const QImage& shot, QPoint client,
                                                   std::optional<TColor> seeThrough) {
    // Pixels under controls are left out, since there the screen shows the control and not the
    // framebuffer.
    QRegion controls;
    for (const QWidget* control : Controls(form))
        controls += control->geometry();
    const PixelBuffer& framebuffer = form.Framebuffer();
    int differences = 0;
    QPoint first;
    for (int y = 0; y < framebuffer.Height(); ++y) {
        for (int x = 0; x < framebuffer.Width(); ++x) {
            const TColor drawn = framebuffer.Pixel(x, y);
            // An empty seeThrough equals no colour, so then every pixel outside the controls is
            // compared.
            if (controls.contains(QPoint(x, y)) || drawn == seeThrough)
                continue;
            const QPoint at = client + QPoint(x, y);
            // A pixel outside the shot counts as differing, and the bounds test must come before
            // the pixel is read.
            if (shot.rect().contains(at) && PixelBuffer::Decode(shot.pixel(at)) == drawn)
                continue;
            if (differences++ == 0)
                first = QPoint(x, y);
        }
    }
    if (differences == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << differences << " pixels of the client area differ from the framebuffer, the first at "
           << first.x() << "," << first.y();
}

}  // namespace tamrin::test
