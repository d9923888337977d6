#include "window_system.h"

#include "form.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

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

}  // namespace tamrin::test
