// Both programs' windows on real window systems: an X server (Xvfb) with no window manager and
// with openbox, run by with_xvfb.sh, and the Wayland compositors weston (Qt draws the frames)
// and sway (the compositor draws them), run by with_wayland.sh. Skipped on any other platform.

#include "compact/frm_main.h"
#include "demonstrator/frm_main.h"

#include "application.h"
#include "composition.h"
#include "desktop_colors.h"
#include "frame_loop.h"
#include "gui_support.h"
#include "program_identity.h"
#include "window_system.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace tamrin {
namespace {

using test::FrameScript;
using test::WindowManager;
using test::WindowsAreManaged;

bool OnAWindowSystem() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("xcb") || platform == QStringLiteral("wayland");
}

QString Describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Where the client area is on the screen: an X11 client knows; a Wayland client finds it by
// its controls.
std::optional<QPoint> ClientOnScreen(TForm& form, const QImage& shot) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return form.mapToGlobal(QPoint(0, 0));
    return test::FindClientOnScreen(form, shot);
}

// Where the client area shows on the screen, its controls show as they render themselves.
testing::AssertionResult ControlsShowThemselves(TForm& form, const QImage& shot) {
    const std::optional<QPoint> client = ClientOnScreen(form, shot);
    if (!client)
        return testing::AssertionFailure() << "the first control is nowhere on the screen";
    return test::ControlsShowThemselves(form, shot, *client);
}

// The controls as they render themselves and the framebuffer around them, each pixel in its
// place: a figure shifted or painted over a control shows.
testing::AssertionResult ScreenShowsTheForm(TForm& form, const QImage& shot,
                                            std::optional<TColor> seeThrough = {}) {
    const std::optional<QPoint> client = ClientOnScreen(form, shot);
    if (!client)
        return testing::AssertionFailure() << "the first control is nowhere on the screen";
    testing::AssertionResult controls = test::ControlsShowThemselves(form, shot, *client);
    if (!controls)
        return controls;
    // Where the place is known (X11), the search that Wayland relies on must find it.
    const bool placeKnown = QGuiApplication::platformName() == QStringLiteral("xcb");
    if (placeKnown && test::FindClientOnScreen(form, shot) != client)
        return testing::AssertionFailure() << "the search finds the controls elsewhere";
    return test::ClientShowsTheFramebuffer(form, shot, *client, seeThrough);
}

// A blinking text cursor would make a control's rendering and the screen differ by a blink.
void StopTheCursorBlinking() {
    QApplication::setCursorFlashTime(0);
}

// The rightmost red pixel of the circle on the row of its centre, plus one: the figure's size.
int FigureSizeOnSurface(const PixelBuffer& surface, int row) {
    int right = -1;
    for (int x = 0; x < surface.Width(); ++x)
        if (surface.Pixel(x, row) == clRed)
            right = x;
    return right + 1;
}

class CompactWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!OnAWindowSystem())
            GTEST_SKIP() << "needs a window system: run by with_xvfb.sh or with_wayland.sh";
        StopTheCursorBlinking();
        // What the window system knows the program by, as the program itself announces it.
        AnnounceProgram(Program::kCompact);
        form = std::make_unique<compact::TFrmMain>();
        form->SetBusyWaitIterationsForTesting(0);
        form->ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Until the surface has the window's size, whatever size the window system gave it.
    bool SurfaceFollowsTheWindow() {
        return test::WaitUntil([&] {
            return form->ClientWidth() == form->width() && form->ClientHeight() == form->height();
        });
    }

    std::unique_ptr<compact::TFrmMain> form;
};

// Nobody maximises a window when no window manager runs: the window takes the whole area
// itself. Under a window manager it is maximised inside its frame, a title bar at least.
TEST_F(CompactWindowTest, TheMaximisedWindowCoversTheScreenWithItsFrame) {
    const QRect area = form->screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1280, 1024));
    if (WindowManager() == QStringLiteral("sway")) {
        // Its windows are tiled, not maximised; the only one fills its tile.
    } else {
        EXPECT_TRUE(test::WaitUntil([&] { return form->isMaximized(); }));
    }
    if (!WindowsAreManaged()) {
        EXPECT_TRUE(test::WaitUntil([&] { return form->geometry() == area; }));
    }
    EXPECT_TRUE(SurfaceFollowsTheWindow())
        << "surface " << form->ClientWidth() << "x" << form->ClientHeight();
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    if (!WindowsAreManaged()) {
        EXPECT_EQ(client, area) << Describe(client).toStdString();
        EXPECT_EQ(frame, client);
    } else if (test::FramesAreOutsideQtsKnowledge()) {
        // sway draws the title bar and border outside the surface and tells Qt nothing of them:
        // the outer size Qt knows is the client's.
        EXPECT_EQ(frame, client);
        EXPECT_LT(client.height(), area.height()) << "below the compositor's title bar";
        EXPECT_LE(client.width(), area.width());
        QImage shot;
        EXPECT_TRUE(test::WaitUntil([&] {
            shot = test::ScreenShot(*form);
            return !shot.isNull() && PixelBuffer::Decode(shot.pixel(100, area.height() / 2)) ==
                                         DesktopColors().clBtnFace;
        })) << "the window is shown";
        EXPECT_NE(PixelBuffer::Decode(shot.pixel(100, 3)), DesktopColors().clBtnFace)
            << "the title bar, not the window's background";
    } else {
        EXPECT_EQ(frame.size(), area.size()) << Describe(frame).toStdString();
        EXPECT_LT(client.height(), area.height()) << "below a title bar";
    }

    // The run lays the figure out from the outer size: S = the shorter side - 40.
    form->Button1->click();
    const int shorter = std::min(form->Width(), form->Height());
    EXPECT_EQ(FigureSizeOnSurface(form->Framebuffer(), (shorter - 40) / 2), shorter - 40);

    // Un-maximised, it has its design place and outer size, frame included.
    if (WindowManager() == QStringLiteral("openbox")) {
        form->showNormal();
        EXPECT_TRUE(test::WaitUntil([&] {
            return form->frameGeometry() == QRect(2, 268, 1017, 480);
        })) << Describe(form->frameGeometry()).toStdString();
    }
}

int CountOnScreen(const QImage& shot, TColor color) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += PixelBuffer::Decode(shot.pixel(x, y)) == color;
    return count;
}

// The run handles no events until it ends, yet its frames reach the screen: mid-run the held
// triangle, at the end the final triangles, and never over the controls. Where the window is on
// the screen is the window system's business, so the screen is read by colours of which it
// shows nothing else, and then in the place where the controls show.
TEST_F(CompactWindowTest, TheRunReachesTheScreenWhileItRunsAndAtItsEnd) {
    ASSERT_TRUE(SurfaceFollowsTheWindow());
    ASSERT_TRUE(test::WaitUntil([&] {
        const QImage shot = test::ScreenShot(*form);
        return CountOnScreen(shot, DesktopColors().clBtnFace) > shot.width() * shot.height() / 2;
    })) << "the window is shown";
    FrameScript script(*form);
    int blueOnScreen = -1;
    testing::AssertionResult controlsMidRun = testing::AssertionFailure() << "no frame 3000";
    script.At(3000, [&] {
        const QImage shot = test::ScreenShot(*form);
        blueOnScreen = CountOnScreen(shot, clBlue);
        controlsMidRun = ControlsShowThemselves(*form, shot);
    });
    form->Button1->click();
    EXPECT_GT(blueOnScreen, 100) << "a held triangle";
    EXPECT_TRUE(controlsMidRun);

    // A compositor shows a window's new pixels at its next repaint of the screen, not at once.
    const TColor ending[] = {clBlue, clGreen, clRed, clNavy};
    for (TColor color : ending)
        EXPECT_GT(test::CountPixels(form->Framebuffer(), color), 0) << color;
    QImage shot;
    EXPECT_TRUE(test::WaitUntil([&] {
        shot = test::ScreenShot(*form);
        return std::all_of(std::begin(ending), std::end(ending), [&](TColor color) {
            return CountOnScreen(shot, color) == test::CountPixels(form->Framebuffer(), color);
        });
    }));
    for (TColor color : ending)
        EXPECT_EQ(CountOnScreen(shot, color), test::CountPixels(form->Framebuffer(), color))
            << color;
    EXPECT_TRUE(test::WaitUntil([&] {
        shot = test::ScreenShot(*form);
        return ScreenShowsTheForm(*form, shot);
    }));
    EXPECT_TRUE(ScreenShowsTheForm(*form, shot));
}

// A present hands the window system the tiles that changed and nothing else: nothing at all
// when nothing did. Where the pixels would land on the controls (X11), what lies under them
// stays out too.
TEST_F(CompactWindowTest, APresentHandsOverOnlyTheChangedTilesAndNothingWhenNothingChanged) {
    ASSERT_TRUE(SurfaceFollowsTheWindow());
    const QRect edit = form->Edit1->geometry();
    const bool controlsLeftOut = QGuiApplication::platformName() == QStringLiteral("xcb");
    // A tile the edit covers in part: the part is left out where the controls are.
    const QRect tile(edit.left() / 32 * 32, 0, 32, 32);
    const QRect underEdit = tile & edit;
    ASSERT_FALSE(underEdit.isEmpty());
    ASSERT_NE(underEdit, tile);
    ASSERT_GE(form->ClientHeight(), 224);
    const struct {
        const char* change;
        QPoint at;
        TColor color;
        long presents;
        long long pixels;
    } cases[] = {
        {"a pixel set to its own colour", {200, 200}, form->Framebuffer().Pixel(200, 200), 0, 0},
        {"a pixel inside the figure's area", {200, 200}, clRed, 1, 32 * 32},
        {"a pixel under the edit", edit.topLeft() + QPoint(2, 2), clRed, 1,
         32 * 32 - (controlsLeftOut ? underEdit.width() * underEdit.height() : 0)},
    };
    // With no turn of the event loop in between, nothing but these presents reaches the window
    // system.
    form->Present();
    TForm::PresentCounts before = form->PresentCountsForTesting();
    form->Present();
    EXPECT_EQ(form->PresentCountsForTesting().presents, before.presents) << "nothing changed";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.change);
        form->Canvas().Pixels(test.at.x(), test.at.y()) = test.color;
        form->Present();
        const TForm::PresentCounts after = form->PresentCountsForTesting();
        EXPECT_EQ(after.presents - before.presents, test.presents);
        EXPECT_EQ(after.pixels - before.pixels, test.pixels);
        before = after;
    }
}

// A new size, asked for by the program or given by the window system, is a new surface
// with the plain background: what a run drew is gone.
TEST_F(CompactWindowTest, AResizedWindowGetsASurfaceOfItsSizeWithThePlainBackground) {
    ASSERT_TRUE(SurfaceFollowsTheWindow());
    form->Button1->click();
    ASSERT_GT(test::CountPixels(form->Framebuffer(), clRed), 0);

    form->showNormal();
    form->resize(800, 600);
    // sway tiles its windows: a tiled window keeps the size of its tile.
    if (WindowManager() != QStringLiteral("sway")) {
        EXPECT_TRUE(test::WaitUntil([&] { return form->size() == QSize(800, 600); }))
            << form->width() << "x" << form->height();
    }
    EXPECT_TRUE(SurfaceFollowsTheWindow())
        << "surface " << form->ClientWidth() << "x" << form->ClientHeight() << ", window "
        << form->width() << "x" << form->height();
    EXPECT_EQ(test::CountPixels(form->Framebuffer(), clRed), 0);
    EXPECT_EQ(test::CountPixels(form->Framebuffer(), DesktopColors().clBtnFace),
              form->ClientWidth() * form->ClientHeight());
}

// Another client destroys the window in the middle of a run, as `xdotool windowclose` does: the
// run goes to its end, then the program ends, as after a close. Only X11 lets a client do it.
TEST_F(CompactWindowTest, AWindowDestroyedFromOutsideDuringARunEndsTheProgramAfterTheRun) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "a Wayland client's surface is destroyed by that client alone";
    FrameScript script(*form);
    bool destroyed = false;
    script.At(50, [&] { destroyed = test::DestroyFromAnotherClient(*form); });
    test::GuardedMessageLoop loop;
    QTimer::singleShot(0, form.get(), [&] {
        form->Button1->click();
        loop.Arm();
    });
    EXPECT_EQ(loop.Run(), 0) << "the program ends";
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(script.Frames(), test::FramesOfFullRun());
    EXPECT_GT(test::CountPixels(form->Framebuffer(), clNavy), 0) << "the run's final figure";
}

class DemonstratorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!OnAWindowSystem())
            GTEST_SKIP() << "needs a window system: run by with_xvfb.sh or with_wayland.sh";
        Application().OnException = [this](const std::exception& error) { errors << error.what(); };
        StopTheCursorBlinking();
        AnnounceProgram(Program::kDemonstrator);
        form = std::make_unique<demonstrator::TFrmMain>();
        form->SetBusyWaitIterationsForTesting(0);
        script = std::make_unique<FrameScript>(*form);
    }
    void TearDown() override { Application().OnException = nullptr; }

    void Show() {
        form->ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(test::WaitUntil([&] {
            return form->ClientWidth() == form->width() && form->ClientHeight() == form->height();
        }));
        // The first frame of the backdrop is on the screen.
        ASSERT_TRUE(test::WaitUntil([&] {
            const QImage shot = test::ScreenShot(*form);
            return !shot.isNull() &&
                   PixelBuffer::Decode(shot.pixel(640, 512)) == DesktopColors().clMenuBar;
        }));
    }

    // Types the text into the edit and presses Enter; returns when the run has ended.
    void TypeAndEnter(const QString& text) {
        form->Edit1->setFocus();
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }

    // The picture is kept from run to run: each composition is drawn over the one before.
    testing::AssertionResult PictureIsTheComposition(const QString& text, double h) {
        const QString path = dir.Path() + QStringLiteral("/F_") + text + QStringLiteral(".bmp");
        std::string error;
        const auto bmp = test::ReadBmpFile(path.toStdString(), &error);
        if (!bmp)
            return testing::AssertionFailure() << path.toStdString() << ": " << error;
        if (!expected)
            expected.emplace(form->ClientWidth(), form->ClientHeight(), clWhite);
        test::DrawComposition(ComputeFigureLayout(form->Width(), form->Height(), h), h, *expected);
        return test::SamePixels(test::ToPixelBuffer(*bmp), *expected);
    }

    // Pixels of the figure's area (left of the explanation) that no control covers.
    template <typename Visit>
    void ForEachFigurePixel(Visit visit) {
        for (int y = 0; y < form->ClientHeight(); ++y)
            for (int x = 100; x < 740; ++x)
                if (!form->childAt(x, y))
                    visit(x, y);
    }

    test::InTemporaryDirectory dir;
    std::unique_ptr<demonstrator::TFrmMain> form;
    std::unique_ptr<FrameScript> script;
    std::optional<PixelBuffer> expected;
    QStringList errors;
};

TEST_F(DemonstratorWindowTest, TheBorderlessWindowCoversTheScreen) {
    Show();
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->frameGeometry().size(), screen.size())
        << Describe(form->frameGeometry()).toStdString();
    EXPECT_EQ(form->geometry().size(), screen.size());
    EXPECT_EQ(form->Width(), 1280);
    EXPECT_EQ(form->Height(), 1024);
}

// The olive corners of the backdrop show what lies below the window; clicks there pass too.
TEST_F(DemonstratorWindowTest, TheOliveCornersShowWhatLiesBelow) {
    const QImage before = test::ScreenShot(*form);
    ASSERT_FALSE(before.isNull());
    Show();
    const QImage shot = test::ScreenShot(*form);
    ASSERT_EQ(shot.size(), QSize(1280, 1024));
    const QPoint corners[] = {{2, 2}, {1277, 2}, {2, 1021}, {1277, 1021}};
    for (const QPoint& corner : corners) {
        SCOPED_TRACE(Describe(QRect(corner, QSize(1, 1))).toStdString());
        ASSERT_EQ(form->Framebuffer().Pixel(corner.x(), corner.y()), clOlive);
        EXPECT_EQ(shot.pixel(corner), before.pixel(corner))
            << std::hex << "shown 0x" << shot.pixel(corner) << ", below 0x" << before.pixel(corner);
        EXPECT_NE(PixelBuffer::Decode(shot.pixel(corner)), clOlive);
        EXPECT_FALSE(form->mask().contains(corner));
    }
    EXPECT_EQ(PixelBuffer::Decode(shot.pixel(640, 512)), DesktopColors().clMenuBar);
    EXPECT_EQ(PixelBuffer::Decode(shot.pixel(640, 0)), clBlack) << "the backdrop's outline";
    EXPECT_TRUE(form->mask().contains(QPoint(640, 512)));
}

// With erasing off the triangles pile up. Mid-run, the screen shows some of them, and nothing
// blue that the framebuffer lacks; at the end of the run it shows the framebuffer exactly. The
// controls show as they render themselves throughout, though the figure's tiles reach them.
TEST_F(DemonstratorWindowTest, TheRunReachesTheScreenWhileItRunsAndAtItsEnd) {
    Show();
    form->CheckBox->setChecked(false);
    int blueOnScreen = 0;
    int blueOnlyOnScreen = 0;
    testing::AssertionResult controlsMidRun = testing::AssertionFailure() << "no frame 3000";
    script->At(3000, [&] {
        const QImage shot = test::ScreenShot(*form);
        ASSERT_FALSE(shot.isNull());
        controlsMidRun = ControlsShowThemselves(*form, shot);
        ForEachFigurePixel([&](int x, int y) {
            if (PixelBuffer::Decode(shot.pixel(x, y)) != clBlue)
                return;
            ++blueOnScreen;
            // A triangle is shown before the curves are drawn again over it.
            const TColor drawn = form->Framebuffer().Pixel(x, y);
            blueOnlyOnScreen += drawn != clBlue && drawn != clGreen && drawn != clRed;
        });
    });
    TypeAndEnter(QStringLiteral("0,5"));
    ASSERT_EQ(script->Frames(), test::FramesOfFullRun());
    EXPECT_GT(blueOnScreen, 1000);
    EXPECT_EQ(blueOnlyOnScreen, 0);
    EXPECT_TRUE(controlsMidRun);

    // Before the event loop turns again, and with it the repaint that the picture brings.
    const QImage shot = test::ScreenShot(*form);
    ASSERT_FALSE(shot.isNull());
    int differences = 0;
    int blue = 0;
    ForEachFigurePixel([&](int x, int y) {
        const TColor drawn = form->Framebuffer().Pixel(x, y);
        // The olive corners show what lies below.
        differences += drawn != clOlive && PixelBuffer::Decode(shot.pixel(x, y)) != drawn;
        blue += drawn == clBlue;
    });
    EXPECT_EQ(differences, 0);
    EXPECT_GT(blue, 100'000);
    EXPECT_TRUE(ScreenShowsTheForm(*form, shot, clOlive));

    // Then the background comes back.
    EXPECT_TRUE(test::WaitUntil([&] {
        const QImage later = test::ScreenShot(*form);
        return !later.isNull() &&
               PixelBuffer::Decode(later.pixel(246, 492)) == DesktopColors().clMenuBar;
    }));
}

TEST_F(DemonstratorWindowTest, AWholeRunWritesItsPictureAndEscStopsTheNext) {
    Show();
    TypeAndEnter(QStringLiteral("0,5"));
    EXPECT_EQ(script->Frames(), test::FramesOfFullRun());
    EXPECT_TRUE(PictureIsTheComposition(QStringLiteral("0,5"), 0.5));

    const int before = script->Frames();
    script->At(before + 10, [&] { test::PostKey(*form, Qt::Key_Escape, QStringLiteral("\x1b")); });
    TypeAndEnter(QStringLiteral("-0,25"));
    EXPECT_EQ(script->Frames() - before, 11) << "stopped at the end of frame 10";
    EXPECT_TRUE(PictureIsTheComposition(QStringLiteral("-0,25"), -0.25));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

bool EndedWell(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// As a user types: the keys come from the compositor's keyboard, not from Qt Test. Each wtype
// call is a new keyboard, which Qt takes up only as its event loop turns: wtype waits a moment
// before its first key. The run goes at the programs' own pace, so that Esc comes in time.
TEST_F(DemonstratorWindowTest, KeysFromTheCompositorsKeyboardStartAndStopARun) {
    if (WindowManager() != QStringLiteral("sway") ||
        QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty())
        GTEST_SKIP() << "needs sway's virtual keyboard and wtype";
    form->SetBusyWaitIterationsForTesting(kBusyWaitIterations);
    Show();
    ASSERT_TRUE(test::WaitUntil([&] { return form->isActiveWindow(); }));
    form->Edit1->setFocus();
    QProcess escape;
    script->At(10, [&] { escape.start(QStringLiteral("wtype"), {"-s", "300", "-k", "Escape"}); });
    QProcess typing;
    typing.start(QStringLiteral("wtype"), {"-s", "300", "0,5", "-s", "300", "-k", "Return"});
    EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(QStringLiteral("F_0,5.bmp")); }, 30000));
    EXPECT_TRUE(EndedWell(escape));
    EXPECT_TRUE(EndedWell(typing));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0,5"));
    EXPECT_GE(script->Frames(), 11);
    EXPECT_LT(script->Frames(), test::FramesOfFullRun()) << "stopped by Esc";
    EXPECT_TRUE(PictureIsTheComposition(QStringLiteral("0,5"), 0.5));
}

// The same for Tamrin, whose run hands over its messages every frame: the loss is noticed
// during the run, and the run and its picture still finish before the program ends.
TEST_F(DemonstratorWindowTest, AWindowDestroyedFromOutsideDuringARunEndsTheProgramAfterTheRun) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "a Wayland client's surface is destroyed by that client alone";
    Show();
    bool destroyed = false;
    bool terminatedDuringRun = false;
    script->At(50, [&] { destroyed = test::DestroyFromAnotherClient(*form); });
    script->At(test::FramesOfFullRun() - 1,
               [&] { terminatedDuringRun = Application().Terminated(); });
    test::GuardedMessageLoop loop;
    QTimer::singleShot(0, form.get(), [&] {
        TypeAndEnter(QStringLiteral("0,5"));
        loop.Arm();
    });
    EXPECT_EQ(loop.Run(), 0) << "the program ends";
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(terminatedDuringRun);
    EXPECT_EQ(script->Frames(), test::FramesOfFullRun());
    EXPECT_TRUE(PictureIsTheComposition(QStringLiteral("0,5"), 0.5));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Last: the program has ended after it.
TEST_F(DemonstratorWindowTest, ClosingTheWindowEndsTheProgram) {
    Show();
    ASSERT_FALSE(Application().Terminated());
    form->windowHandle()->close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Application().Run(), 0);
}

}  // namespace
}  // namespace tamrin
