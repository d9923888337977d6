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

namespace tamrin::test {

QString WindowManager() {
    return qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER");
}

bool WindowsAreManaged() {
    return WindowManager() != QStringLiteral("none");
}

bool FramesAreOutsideQtsKnowledge() {
    return WindowManager() == QStringLiteral("sway");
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

bool DestroyFromAnotherClient(const QWidget& window) {
    const WId id = window.internalWinId();
    if (id == 0)
        return false;
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    bool destroyed = false;
    if (!xcb_connection_has_error(other)) {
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
    QObject::connect(guard_.get(), &QTimer::timeout, [] { QCoreApplication::exit(kHung); });
}

GuardedMessageLoop::~GuardedMessageLoop() = default;

void GuardedMessageLoop::Arm() {
    guard_->start();
}

int GuardedMessageLoop::Run() {
    const int status = Application().Run();
    guard_->stop();
    return status;
}

}  // namespace tamrin::test
