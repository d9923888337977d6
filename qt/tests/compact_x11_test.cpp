// What an X server exposes of TamrinCompact's window again (Xvfb, run by with_xvfb.sh with no
// window manager, with openbox, and with openbox and a compositor) gets its background back.
// Skipped on any other platform.

#include "compact_form.h"

#include "application.h"
#include "desktop_colors.h"
#include "gui_support.h"
#include "test_program_needs.h"
#include "window_system.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace tamrin {
namespace {

// It tests an X server, which its harness starts.
const test::DeclareTestProgramNeeds kNeeds({
    .harnessVariable = "TAMRIN_TEST_WINDOW_MANAGER",
    .harnessCommand = "tests/with_xvfb.sh none|openbox|openbox+xcompmgr PROGRAM "
                      "(ctest -R CompactOnX11Test)",
});

using compact::TFrmMain;

// The controls' row at the top of the client area; the figure is drawn below it too, but
// what is left of it there is not needed to tell a drawing from the background.
constexpr int kControlsRowHeight = 30;

class CompactOnX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server: run by with_xvfb.sh";
    }

    // A compositor keeps every window's contents: nothing is ever exposed again.
    static bool CompositorRuns() { return test::WindowManager().contains(u'+'); }

    // Shown maximised, after a run whose end stays drawn, on the screen too.
    void ShowAfterARun() {
        form.ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe, test::kPatienceMs));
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, test::kPatienceMs));
        const QPoint middle = part.center();
        ASSERT_TRUE(test::WaitUntil([&] {
            return ClientAreaOnScreen().pixel(middle) == QColor(Qt::white).rgb();
        })) << "the other window is on the screen";
    }

    // Runs xdotool with the arguments and the form's window last.
    testing::AssertionResult Xdotool(QStringList arguments) {
        return test::RunTool(QStringLiteral("xdotool"), arguments << QString::number(form.winId()));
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, test::kPatienceMs));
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
    if (test::WindowsAreManaged())
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "a window manager takes an unmapped window for withdrawn; minimising "
                        "hides and shows a window under one";
    ShowAfterARun();
    const QSize size = form.size();
    ASSERT_TRUE(Xdotool({"windowunmap", "--sync"}));
    ASSERT_TRUE(test::WaitUntil([&] { return !form.windowHandle()->isExposed(); }));
    ASSERT_TRUE(Xdotool({"windowmap", "--sync"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    SettleWindowSystem();
    EXPECT_EQ(form.size(), size) << "no resize brought the background back";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnInFramebuffer() == 0; }))
        << DrawnInFramebuffer() << " drawn pixels left in the framebuffer";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == 0; }))
        << DrawnOnScreen() << " drawn pixels left on the screen";
}

// Minimised and restored (to its maximised size, so that no resize restores anything): the
// window was unmapped and is exposed as a whole.
// Every size the window is given while the object lives.
class SizeRecorder : public QObject {
public:
    explicit SizeRecorder(QWidget& window) : window_(window) { window_.installEventFilter(this); }
    ~SizeRecorder() override { window_.removeEventFilter(this); }
    std::string Sizes() const { return sizes_.join(u' ').toStdString(); }

private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            sizes_ << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        }
        return false;
    }

    QWidget& window_;
    QStringList sizes_;
};

// Minimised and restored, maximised throughout: the window was unmapped and is exposed as a
// whole. No resize may happen on the way, as a new size alone brings back the background.
TEST_F(CompactOnX11Test, MinimisingAndRestoringBringsBackTheBackground) {
    if (!test::WindowsAreManaged())
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "nothing minimises a window without a window manager";
    ShowAfterARun();
    const SizeRecorder sizes(form);
    // Asked of the window manager as a task bar asks it, leaving the maximised state alone:
    // Qt's own change of the window state takes the maximised state off and puts it on again,
    // and openbox resizes the window on the way.
    ASSERT_TRUE(Xdotool({"windowminimize", "--sync"}));
    ASSERT_TRUE(test::WaitUntil([&] { return !form.windowHandle()->isExposed(); }));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    SettleWindowSystem();
    EXPECT_EQ(sizes.Sizes(), "") << "resized on the way";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnInFramebuffer() == 0; }))
        << DrawnInFramebuffer() << " drawn pixels left in the framebuffer";
    EXPECT_TRUE(test::WaitUntil([&] { return DrawnOnScreen() == 0; }))
        << DrawnOnScreen() << " drawn pixels left on the screen";
}

}  // namespace
}  // namespace tamrin
