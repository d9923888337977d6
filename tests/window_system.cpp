#include "window_system.h"

#include "desktop_colors.h"
#include "form.h"
#include "gui_support.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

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
            return CountOnScreen(shot, color) == CountPixels(form.Framebuffer(), color);
        });
    });
}

bool CompactWindowIsShown(TForm& form) {
    return WaitUntil([&] {
        const QImage shot = ScreenShot(form);
        return CountOnScreen(shot, DesktopColors().clBtnFace) > shot.width() * shot.height() / 2;
    });
}

bool FollowsRatio(const TForm& form, qreal ratio) {
    return form.devicePixelRatioF() == ratio &&
           form.ClientWidth() == int(std::lround(form.width() * ratio)) &&
           form.ClientHeight() == int(std::lround(form.height() * ratio));
}

}  // namespace tamrin::test
