// What an X server exposes of TamrinCompact's window again (Xvfb, run by with_xvfb.sh with no
// window manager, with openbox, and with openbox and a compositor; TAMRIN_TEST_WINDOW_MANAGER
// says which) gets its background back. Skipped on any other platform.

#include "frm_main.h"

#include "application.h"
#include "desktop_colors.h"
#include "gui_support.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tamrin {
namespace {

using compact::TFrmMain;

// The controls' row at the top of the client area; the figure is drawn below it too, but
// what is left of it there is not needed to tell a drawing from the background.
constexpr int kControlsRowHeight = 30;

class CompactOnX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server: run by with_xvfb.sh";
        form.SetBusyWaitIterationsForTesting(0);
    }

    static QString Desktop() { return qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER"); }
    static bool WindowManagerRuns() { return Desktop() != QStringLiteral("none"); }
    // A compositor keeps every window's contents: nothing is ever exposed again.
    static bool CompositorRuns() { return Desktop().endsWith(QStringLiteral("+xcompmgr")); }

    // Shown maximised, after a run whose end stays drawn, on the screen too.
    void ShowAfterARun() {
        form.ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(test::WaitUntil([&] { return form.isMaximized() && form.width() > 1000; }));
        QCoreApplication::processEvents();
        form.Edit1->setText(QStringLiteral("0,5"));
        form.Button1->click();
        ASSERT_GT(DrawnInFramebuffer(), 10000);
        ASSERT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == DrawnInFramebuffer(); }))
            << DrawnOnScreen() << " drawn pixels on the screen, " << DrawnInFramebuffer()
            << " in the framebuffer";
    }

    // The pixels of the framebuffer, below the controls' row, that are not the background.
    int DrawnInFramebuffer() const {
        const PixelBuffer& surface = form.Framebuffer();
        int drawn = 0;
        for (int y = kControlsRowHeight; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                drawn += surface.Pixel(x, y) != DesktopColors().clBtnFace;
        return drawn;
    }

    // What the screen shows where the window's client area is.
    QImage ClientAreaOnScreen() const {
        const QPoint origin = form.mapToGlobal(QPoint(0, 0));
        return form.screen()
            ->grabWindow(0, origin.x(), origin.y(), form.width(), form.height())
            .toImage();
    }

    // The same as DrawnInFramebuffer, on the screen.
    int DrawnOnScreen() const {
        const QImage shot = ClientAreaOnScreen();
        int drawn = 0;
        for (int y = kControlsRowHeight; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                drawn += PixelBuffer::Decode(shot.pixel(x, y)) != DesktopColors().clBtnFace;
        return drawn;
    }

    // Once this returns, the X server and the window manager have dealt with everything asked
    // of them before, and what they sent this program has been handled: a new window's
    // exposure comes after theirs.
    static void SettleWindowSystem() {
        QWidget probe;
        probe.setGeometry(0, 0, 8, 8);
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        QCoreApplication::processEvents();
    }

    // The pixels below the controls' row where the screen shows other than expected.
    int DifferencesOnScreen(const PixelBuffer& expected) const {
        const QImage shot = ClientAreaOnScreen();
        int differences = 0;
        for (int y = kControlsRowHeight; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                differences += PixelBuffer::Decode(shot.pixel(x, y)) != expected.Pixel(x, y);
        return differences;
    }

    // The drawn pixels of the framebuffer within a part of the client area.
    int DrawnIn(const QRect& part) const {
        int drawn = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                drawn += form.Framebuffer().Pixel(x, y) != DesktopColors().clBtnFace;
        return drawn;
    }

    // A white window over that part of the client area, shown and closed again. No window
    // manager handles it, so that it lies exactly there and nothing moves or resizes the form.
    void CoverAndUncover(const QRect& part) {
        QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setAutoFillBackground(true);
        QPalette palette = cover.palette();
        palette.setColor(QPalette::Window, Qt::white);
        cover.setPalette(palette);
        cover.setGeometry(QRect(form.mapToGlobal(part.topLeft()), part.size()));
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        const QPoint middle = part.center();
        ASSERT_TRUE(test::WaitUntil([&] {
            return ClientAreaOnScreen().pixel(middle) == QColor(Qt::white).rgb();
        })) << "the other window is on the screen";
    }

    TFrmMain form;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

PixelBuffer WithBackgroundIn(const PixelBuffer& pixels, const QRect& part) {
    PixelBuffer result = test::Copy(pixels);
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            result.SetPixel(x, y, DesktopColors().clBtnFace);
    return result;
}

// Another window maximised over the drawing and then closed: where no compositor keeps the
// window's contents, the window system exposes it again and the background comes back; a
// compositor exposes nothing, and the drawing stays, as a repaint never happened.
TEST_F(CompactOnX11Test, AWindowCoveringTheDrawingAndClosedAgainBringsBackTheBackground) {
    ShowAfterARun();
    const int drawn = DrawnInFramebuffer();
    {
        QWidget cover;
        cover.setAutoFillBackground(true);
        QPalette palette = cover.palette();
        palette.setColor(QPalette::Window, Qt::white);
        cover.setPalette(palette);
        cover.setGeometry(form.screen()->availableGeometry());
        cover.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        const QPoint middle(form.width() / 2, form.height() / 2);
        ASSERT_TRUE(test::WaitUntil([&] {
            return ClientAreaOnScreen().pixel(middle) == QColor(Qt::white).rgb();
        })) << "the other window is on the screen";
    }
    SettleWindowSystem();
    if (CompositorRuns()) {
        EXPECT_EQ(DrawnInFramebuffer(), drawn);
        EXPECT_EQ(DrawnOnScreen(), drawn);
        return;
    }
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnInFramebuffer() == 0; }))
        << DrawnInFramebuffer() << " drawn pixels left in the framebuffer";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == 0; }))
        << DrawnOnScreen() << " drawn pixels left on the screen";
}

// Another window over part of the drawing, closed again: where no compositor keeps the
// window's contents, what it covered gets the background back and the rest keeps the drawing;
// a compositor keeps all of it.
TEST_F(CompactOnX11Test, AWindowOverPartOfTheDrawingBringsBackTheBackgroundThereOnly) {
    ShowAfterARun();
    const QRect part(100, 100, 400, 300);
    ASSERT_GT(DrawnIn(part), 0);
    ASSERT_GT(DrawnInFramebuffer() - DrawnIn(part), 0);
    const PixelBuffer expected = CompositorRuns() ? test::Copy(form.Framebuffer())
                                                  : WithBackgroundIn(form.Framebuffer(), part);
    CoverAndUncover(part);
    SettleWindowSystem();
    EXPECT_TRUE(test::WaitUntil([&] { return test::SamePixels(form.Framebuffer(), expected); }));
    EXPECT_TRUE(test::SamePixels(form.Framebuffer(), expected));
    EXPECT_TRUE(test::WaitUntil([&] { return DifferencesOnScreen(expected) == 0; }))
        << DifferencesOnScreen(expected) << " pixels on the screen differ";
}

// Exposed again where it holds only the background, the window has lost nothing that a
// repaint would bring back: nothing is repainted or presented.
TEST_F(CompactOnX11Test, ExposingOnlyBackgroundRepaintsAndPresentsNothing) {
    ShowAfterARun();
    const QRect part(form.width() - 200, 100, 150, 300);
    ASSERT_EQ(DrawnIn(part), 0);
    const PixelBuffer before = test::Copy(form.Framebuffer());
    const TForm::PresentCounts presents = form.PresentCountsForTesting();
    const PaintCounter counter(form);
    CoverAndUncover(part);
    SettleWindowSystem();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(form.PresentCountsForTesting().presents, presents.presents);
    EXPECT_TRUE(test::SamePixels(form.Framebuffer(), before));
    EXPECT_EQ(DifferencesOnScreen(before), 0);
}

// Unmapped and mapped again by another client (with no window manager, nothing minimises
// windows): the window is shown again as a whole and gets its background back.
TEST_F(CompactOnX11Test, AWindowMappedAgainBringsBackTheBackground) {
    if (WindowManagerRuns())
        GTEST_SKIP() << "a window manager takes an unmapped window for withdrawn; minimising "
                        "hides and shows a window under one";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is not installed";
    ShowAfterARun();
    const QSize size = form.size();
    const QString id = QString::number(form.winId());
    ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("windowunmap"), "--sync", id}), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !form.windowHandle()->isExposed(); }));
    ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("windowmap"), "--sync", id}), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    SettleWindowSystem();
    EXPECT_EQ(form.size(), size) << "no resize brought the background back";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnInFramebuffer() == 0; }))
        << DrawnInFramebuffer() << " drawn pixels left in the framebuffer";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == 0; }))
        << DrawnOnScreen() << " drawn pixels left on the screen";
}

// Minimised and restored (to its maximised size, so that no resize restores anything): the
// window was unmapped and is exposed as a whole.
TEST_F(CompactOnX11Test, MinimisingAndRestoringBringsBackTheBackground) {
    if (!WindowManagerRuns())
        GTEST_SKIP() << "nothing minimises a window without a window manager";
    ShowAfterARun();
    const QSize size = form.size();
    form.showMinimized();
    ASSERT_TRUE(test::WaitUntil([&] { return !form.windowHandle()->isExposed(); }));
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    SettleWindowSystem();
    EXPECT_EQ(form.size(), size);
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnInFramebuffer() == 0; }))
        << DrawnInFramebuffer() << " drawn pixels left in the framebuffer";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == 0; }))
        << DrawnOnScreen() << " drawn pixels left on the screen";
}

}  // namespace
}  // namespace tamrin
