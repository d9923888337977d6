/*
 * Checks what a form really looks like on the X11 or Wayland screen, as opposed to what Qt
 * believes it painted. A test takes a shot of the whole screen, finds the form's client area in it
 * by searching for a control's own rendering, then compares controls and framebuffer with the shot
 * from that origin. Beside this, xcb requests on Qt's own connection tell which window manager
 * runs and which window takes a click, and a second connection destroys a window from outside.
 * What the screen shows lags behind the program, so several checks retry until a deadline.
 */
#include "window_system.h"

#include "application.h"
#include "desktop_colors.h"
#include "form.h"
#include "gui_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <vector>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tamrin::test {

namespace {

// Drops the alpha byte so that only colour is compared: 0xFF102030 and 0x00102030 both become
// 0x102030.
QRgb Rgb(QRgb pixel) {
    return pixel & 0xFFFFFF;
}

// The order is that of the form's children, and FindClientOnScreen takes the first as its
// landmark. Child windows are left out because they have a place of their own on the screen.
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
            // The bounds test must come first, so that no pixel outside the shot is read. The bool
            // adds 1 for each differing pixel.
            differences +=
                !shot.rect().contains(at) || Rgb(shot.pixel(at)) != Rgb(part.pixel(x, y));
        }
    }
    return differences;
}

// Reads scan lines directly as 32-bit pixels, so both images must be Format_RGB32 and the part
// must fit inside the shot at the place given; FindClientOnScreen sees to both. It gives up at the
// first difference, which keeps a search over the whole screen affordable.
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

// The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by xcb
// with malloc, hence std::free as the deleter.
xcb_atom_t Atom(xcb_connection_t* connection, const QByteArray& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length 256 counts 32-bit units, so at most 1024 bytes come back. A property that is not set
// gives an empty array, just as a failed request does.
QByteArray Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        &std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The name a window gives itself, in lower case.
QString NameOf(xcb_connection_t* connection, xcb_window_t window) {
    QByteArray name = Property(connection, window, Atom(connection, "_NET_WM_NAME"));
    if (name.isEmpty())
        name = Property(connection, window, XCB_ATOM_WM_NAME);
    return QString::fromUtf8(name).toLower();
}

// A window manager names the window of its _NET_SUPPORTING_WM_CHECK; a compositing manager
// owns the selection _NET_WM_CM_S0 through a window of its own.
QString WindowManagerOfTheXServer() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The property holds a window id; its size is checked before the bytes are read as one.
    const QByteArray check =
        Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"));
    // "none" means an X server without a named manager, while the empty string returned above
    // means that Qt is not running on X11 at all.
    QString name = QStringLiteral("none");
    if (check.size() == sizeof(xcb_window_t))
        name = NameOf(connection, *reinterpret_cast<const xcb_window_t*>(check.data()));
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> compositor(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, Atom(connection, "_NET_WM_CM_S0")),
            nullptr),
        &std::free);
    if (compositor && compositor->owner != XCB_WINDOW_NONE)
        name += u'+' + NameOf(connection, compositor->owner);
    return name;
}

}  // namespace

QString WindowManager() {
    // Worked out once and kept for the whole process, so a window manager started later goes
    // unnoticed. The environment variable wins whenever it is set; without it, the first call
    // needs the application object to exist.
    static const QString name = qEnvironmentVariableIsSet("TAMRIN_TEST_WINDOW_MANAGER")
                                    ? qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER")
                                    : WindowManagerOfTheXServer();
    return name;
}

bool WindowsAreManaged() {
    return !WindowManager().isEmpty() && WindowManager() != QStringLiteral("none");
}

bool OpenboxManages() {
    // Only the part before the plus sign counts, so a compositing manager's name behind it does
    // not matter.
    return WindowManager().section(u'+', 0, 0) == QStringLiteral("openbox");
}

bool FramesAreOutsideQtsKnowledge() {
    return WindowManager() == QStringLiteral("sway");
}

testing::AssertionResult RunTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    // Waits in slices of 10 ms and handles events in between, because the tool may act on this
    // program's own windows and need them to respond. The state test ends the loop for a tool that
    // could not be started, for which waitForFinished keeps returning false.
    while (!tool.waitForFinished(10) && tool.state() != QProcess::NotRunning) {
        if (std::chrono::steady_clock::now() > deadline)
            return testing::AssertionFailure() << program.toStdString() << " never ended";
        QCoreApplication::processEvents();
    }
    if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << program.toStdString() << ' ' << arguments.join(u' ').toStdString() << ": "
           << (tool.error() == QProcess::FailedToStart ? "not started"
                                                       : tool.readAllStandardError().toStdString());
}

QImage ScreenShot(TForm& form) {
    form.WaitForPresentsForTesting();
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // A Wayland client cannot read the output itself; with_wayland.sh names a program that can.
    const QString program = qEnvironmentVariable("TAMRIN_TEST_SCREENSHOT");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    // Without a configured program, or when it fails, the result is a null image, which callers
    // have to test for.
    if (program.isEmpty() || QProcess::execute(program, {path}) != 0)
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// The last shot is returned even when the deadline passed without success, and it may be null, so
// the caller still has to judge it.
QImage ScreenShotOnceItShows(TForm& form, const std::function<bool(const QImage&)>& shows) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    QImage shot = ScreenShot(form);
    while ((shot.isNull() || !shows(shot)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shot = ScreenShot(form);
    }
    return shot;
}

bool DestroyFromAnotherClient(const QWidget& window) {
    // internalWinId does not create a native window as winId would; it is 0 while there is none.
    const WId id = window.internalWinId();
    if (id == 0)
        return false;
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    bool destroyed = false;
    if (!xcb_connection_has_error(other)) {
        // The checked request waits for the server's verdict, so the window is already gone when
        // this returns true.
        xcb_generic_error_t* error =
            xcb_request_check(other, xcb_destroy_window_checked(other, xcb_window_t(id)));
        destroyed = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(other);
    return destroyed;
}

bool XServerSendsClicksTo(const QWidget& window, QPoint where) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const WId id = window.internalWinId();
    if (!x11 || id == 0)
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The server names the child of a window that takes the point, its shapes considered: down
    // from the root to the innermost window there.
    for (xcb_window_t parent = root;;) {
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(
                connection,
                xcb_translate_coordinates(connection, root, parent, std::int16_t(where.x()),
                                          std::int16_t(where.y())),
                nullptr),
            &std::free);
        if (!reply || reply->child == XCB_WINDOW_NONE)
            return false;
        // True as soon as the walk reaches the window, even if one of its own child windows lies
        // at the point. Each round translates from the root again, so the coordinates never need
        // adjusting.
        if (reply->child == xcb_window_t(id))
            return true;
        parent = reply->child;
    }
}

GuardedMessageLoop::GuardedMessageLoop(int guardMs) : guard_(std::make_unique<QTimer>()) {
    guard_->setSingleShot(true);
    guard_->setInterval(guardMs);
    QObject::connect(guard_.get(), &QTimer::timeout, [] { QCoreApplication::exit(kHung); });
}

GuardedMessageLoop::~GuardedMessageLoop() = default;

void GuardedMessageLoop::Arm() {
    guard_->start();
}

int GuardedMessageLoop::Run() {
    const int status = Application().Run();
    // Stops the guard so that it cannot fire later and end another loop.
    guard_->stop();
    return status;
}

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
    // Two or more matches are as useless as none, since nothing tells which one is the form's.
    if (places.size() != 1)
        return std::nullopt;
    // A control at (8, 40) in the form that is found at (108, 140) on the screen puts the client
    // area at (100, 100).
    return places.front() - controls.front()->pos();
}

testing::AssertionResult ControlsShowThemselves(TForm& form, const QImage& shot, QPoint client) {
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
    // The notes were gathered on a success result, so a failure is built from their text.
    return testing::AssertionFailure() << result.message();
}

testing::AssertionResult ClientShowsTheFramebuffer(TForm& form, const QImage& shot, QPoint client,
                                                   std::optional<TColor> seeThrough) {
    QRegion controls;
    for (const QWidget* control : Controls(form))
        controls += control->geometry();
    const PixelBuffer& framebuffer = form.Framebuffer();
    int differences = 0;
    QPoint first;
    for (int y = 0; y < framebuffer.Height(); ++y) {
        for (int x = 0; x < framebuffer.Width(); ++x) {
            const TColor drawn = framebuffer.Pixel(x, y);
            // Pixels under a control's rectangle belong to the control. Without a see-through
            // colour the comparison is with an empty optional, which equals no colour.
            if (controls.contains(QPoint(x, y)) || drawn == seeThrough)
                continue;
            const QPoint at = client + QPoint(x, y);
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

int CountOnScreen(const QImage& shot, TColor color) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += PixelBuffer::Decode(shot.pixel(x, y)) == color;
    return count;
}

bool ScreenHasColoursOf(TForm& form, std::initializer_list<TColor> colours) {
    return WaitUntil([&] {
        const QImage shot = ScreenShot(form);
        return !shot.isNull() && std::all_of(colours.begin(), colours.end(), [&](TColor color) {
            // The counts must be equal, so a single pixel of that colour elsewhere on the screen
            // makes the check fail.
            return CountOnScreen(shot, color) == CountPixels(form.Framebuffer(), color);
        });
    });
}

bool CompactWindowIsShown(TForm& form) {
    return WaitUntil([&] {
        const QImage shot = ScreenShot(form);
        // A null shot compares 0 with 0 and therefore counts as not shown.
        return CountOnScreen(shot, DesktopColors().clBtnFace) > shot.width() * shot.height() / 2;
    });
}

// Sizes are rounded to the nearest pixel, halves upwards: a width of 427 at ratio 1.5 is 640.5, so
// 641 is expected.
bool FollowsRatio(const TForm& form, qreal ratio) {
    return form.devicePixelRatioF() == ratio &&
           form.ClientWidth() == int(std::lround(form.width() * ratio)) &&
           form.ClientHeight() == int(std::lround(form.height() * ratio));
}

}  // namespace tamrin::test
