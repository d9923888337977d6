#include "window_system.h"

#include "form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tamrin::test {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const QByteArray& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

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
    const QByteArray check =
        Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"));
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
    static const QString name = qEnvironmentVariableIsSet("TAMRIN_TEST_WINDOW_MANAGER")
                                    ? qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER")
                                    : WindowManagerOfTheXServer();
    return name;
}

bool WindowsAreManaged() {
    return !WindowManager().isEmpty() && WindowManager() != QStringLiteral("none");
}

bool OpenboxManages() {
    return WindowManager().section(u'+', 0, 0) == QStringLiteral("openbox");
}

bool FramesAreOutsideQtsKnowledge() {
    return WindowManager() == QStringLiteral("sway");
}

testing::AssertionResult RunTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    while (!tool.waitForFinished(10))
        QCoreApplication::processEvents();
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
    if (program.isEmpty() || QProcess::execute(program, {path}) != 0)
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace tamrin::test
