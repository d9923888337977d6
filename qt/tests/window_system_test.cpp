// Both programs' windows on real window systems: an X server (Xvfb) with no window manager and
// with openbox, run by with_xvfb.sh, and the Wayland compositors weston (Qt draws the frames)
// and sway (the compositor draws them), run by with_wayland.sh. Skipped on any other platform.

#include "compact_form.h"
#include "demonstrator_form.h"

#include "application.h"
#include "composition.h"
#include "desktop_colors.h"
#include "frame_loop.h"
#include "gui_support.h"
#include "program_identity.h"
#include "test_program_needs.h"
#include "window_system.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tamrin {
namespace {

// It tests real window systems, which its harness starts.
const test::DeclareTestProgramNeeds kNeeds({
    .harnessVariable = "TAMRIN_TEST_WINDOW_MANAGER",
    .harnessCommand = "tests/with_xvfb.sh none|openbox|openbox+xcompmgr PROGRAM, or "
                      "tests/with_wayland.sh weston|sway PROGRAM (ctest -R WindowSystemTest)",
});

using test::CompactWindowIsShown;
using test::CountOnScreen;
using test::FollowsRatio;
using test::FrameScript;
using test::ScreenHasColoursOf;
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

bool OnWayland() {
    return QGuiApplication::platformName() == QStringLiteral("wayland");
}

// Whether the process is stopped by a signal: the state in /proc/PID/stat, after the name.
bool ProcessIsStopped(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line[state] == 'T';
}

// sway's output, as a user changes its scale with swaymsg; back at scale 1 when it goes.
class OutputScale {
public:
    static bool CanChange() {
        return WindowManager() == QStringLiteral("sway") &&
               !QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty();
    }
    ~OutputScale() { Set(1); }
    bool Set(int scale) {
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"),
                      {QStringLiteral("output"), QStringLiteral("HEADLESS-1"),
                       QStringLiteral("scale"), QString::number(scale)});
        return swaymsg.waitForFinished() && swaymsg.exitStatus() == QProcess::NormalExit &&
               swaymsg.exitCode() == 0;
    }
};

class CompactWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!OnAWindowSystem())
            GTEST_SKIP() << "needs a window system: run by with_xvfb.sh or with_wayland.sh";
        StopTheCursorBlinking();
        // What the window system knows the program by, as the program itself announces it.
        AnnounceProgram(Program::kCompact);
        form = std::make_unique<compact::TFrmMain>();
        form->ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), test::kPatienceMs));
    }

    // Until the surface has the window's size, whatever size the window system gave it.
    bool SurfaceFollowsTheWindow() {
        return test::WaitUntil([&] {
            return form->ClientWidth() == form->width() && form->ClientHeight() == form->height();
        });
    }

    // Until the window has the size of a maximised one, its surface that size, and the screen
    // shows it. A window manager may maximise it only after it has been shown, and the program
    // then maximises it itself: a run handles no events, so a resize still to come at its start
    // would land after it and take its picture.
    testing::AssertionResult MaximisedWindowIsShown() {
        const QSize area = form->screen()->availableGeometry().size();
        const bool sized = test::WaitUntil([&] {
            if (test::OpenboxManages() && form->frameGeometry().size() != area)
                return false;
            if (!WindowsAreManaged() && form->geometry().size() != area)
                return false;
            return form->ClientWidth() == form->width() && form->ClientHeight() == form->height();
        });
        if (!sized)
            return testing::AssertionFailure()
                   << "frame " << Describe(form->frameGeometry()).toStdString() << ", window "
                   << Describe(form->geometry()).toStdString() << ", surface "
                   << form->ClientWidth() << "x" << form->ClientHeight();
        if (!CompactWindowIsShown(*form))
            return testing::AssertionFailure() << "the screen does not show the window";
        return testing::AssertionSuccess();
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
    if (test::OpenboxManages()) {
        form->showNormal();
        EXPECT_TRUE(test::WaitUntil([&] {
            return form->frameGeometry() == QRect(2, 268, 1017, 480);
        })) << Describe(form->frameGeometry()).toStdString();
    }
}

using test::kCompactEnding;

// A user changes the display's scale: the window keeps its device size on the same screen, its
// logical size halves or doubles. The window, its surface and what shows it follow, whether a
// run is on or not; a run handles no events, so its window follows once it has ended.
TEST_F(CompactWindowTest, TheWindowFollowsTheOutputsScaleBeforeDuringAndAfterARun) {
    if (test::WindowManager() != QStringLiteral("sway"))
        GTEST_SKIP() << test::kDoesNotApplyHere << "the output's scale is changed through sway";
    if (!OutputScale::CanChange())
        GTEST_SKIP() << "needs swaymsg";
    ASSERT_TRUE(SurfaceFollowsTheWindow());
    OutputScale output;

    ASSERT_TRUE(output.Set(2));
    EXPECT_TRUE(test::WaitUntil([&] { return FollowsRatio(*form, 2); }));
    form->Button1->click();
    EXPECT_TRUE(ScreenHasColoursOf(*form, kCompactEnding)) << "a run after the change";

    FrameScript script(*form);
    script.At(1000, [&] { EXPECT_TRUE(output.Set(1)); });
    form->Button1->click();
    EXPECT_TRUE(test::WaitUntil([&] { return FollowsRatio(*form, 1); }));
    EXPECT_EQ(test::CountPixels(form->Framebuffer(), DesktopColors().clBtnFace),
              form->ClientWidth() * form->ClientHeight())
        << "the background came back";
    form->Button1->click();
    EXPECT_TRUE(ScreenHasColoursOf(*form, kCompactEnding)) << "a run after a change during one";

    ASSERT_TRUE(output.Set(2));
    EXPECT_TRUE(test::WaitUntil([&] { return FollowsRatio(*form, 2); }));
    EXPECT_EQ(test::CountPixels(form->Framebuffer(), DesktopColors().clBtnFace),
              form->ClientWidth() * form->ClientHeight())
        << "the background came back";
    EXPECT_TRUE(ScreenHasColoursOf(*form, kCompactEnding)) << "the run's end is gone";
}

// A compositor that stops answering (kill -STOP) holds on to the buffers it was given. The run
// goes on and ends without it, and once the compositor is back the screen catches up.
TEST_F(CompactWindowTest, ARunEndsWhileTheCompositorIsStoppedAndTheScreenCatchesUp) {
    const pid_t compositor = qEnvironmentVariableIntValue("TAMRIN_TEST_COMPOSITOR_PID");
    if (!OnWayland())
        GTEST_SKIP() << test::kDoesNotApplyHere << "an X server holds no buffers of the window's";
    if (compositor <= 0)
        GTEST_SKIP() << "needs a Wayland compositor of with_wayland.sh";
    ASSERT_TRUE(MaximisedWindowIsShown());
    // Should the run hang, the compositor goes on after a while all the same, and the test fails.
    // The while only ends a hang: a sanitizer build's run on a loaded machine takes a minute or so.
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::thread rescue([&] {
        std::unique_lock lock(mutex);
        if (!over.wait_for(lock, std::chrono::minutes(4), [&] { return done; }))
            kill(compositor, SIGCONT);
    });
    // At the programs' own pace, the compositor stays stopped for a few seconds.
    FrameScript script(*form);
    script.At(10, [&] { kill(compositor, SIGSTOP); });
    form->Button1->click();
    // Long enough for the window's thread to give up waiting for a buffer for the last present.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool stoppedThroughout = ProcessIsStopped(compositor);
    kill(compositor, SIGCONT);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    over.notify_all();
    rescue.join();

    EXPECT_TRUE(stoppedThroughout) << "the run ended only once the compositor went on";
    EXPECT_GT(script.Frames(), 10);
    // The window's thread catches up of itself: Qt's event loop, which would bring more
    // presents, stays still.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kPatienceMs);
    bool caughtUp = false;
    while (!caughtUp && std::chrono::steady_clock::now() < deadline) {
        const QImage shot = test::ScreenShot(*form);
        caughtUp = std::all_of(kCompactEnding.begin(), kCompactEnding.end(), [&](TColor color) {
            return CountOnScreen(shot, color) == test::CountPixels(form->Framebuffer(), color);
        });
        if (!caughtUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(caughtUp);
}

// A test form that lowers the file-size limit for its first paint, after Qt has made its own
// buffer and before the window's thread makes its own.
class FormBeyondTheFileSizeLimit : public compact::TFrmMain {
public:
    bool limited = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (painted_) {
            TFrmMain::paintEvent(event);
            return;
        }
        painted_ = true;
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit lowered = before;
        lowered.rlim_cur = 4096;
        limited = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        TFrmMain::paintEvent(event);
        WaitForPresentsForTesting();
        setrlimit(RLIMIT_FSIZE, &before);
    }

private:
    bool painted_ = false;
};

// A shared-memory file beyond the file-size limit cannot be sized (EFBIG, and SIGXFSZ, which
// ends a process that lets it): the window paints through Qt instead of showing nothing.
TEST(WaylandBuffersTest, WithoutMemoryForItsBuffersTheWindowPaintsThroughQt) {
    if (!OnWayland())
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "only the Wayland transfer puts its buffers into files";
    test::DefaultFileSizeSignal();
    AnnounceProgram(Program::kCompact);
    FormBeyondTheFileSizeLimit form;
    form.ShowMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    ASSERT_TRUE(test::WaitUntil([&] { return FollowsRatio(form, 1); }));
    ASSERT_TRUE(form.limited);
    EXPECT_TRUE(test::WaitUntil([&] { return !form.PresentsFromItsOwnThreadForTesting(); }));
    EXPECT_TRUE(CompactWindowIsShown(form));
    form.Button1->click();
    EXPECT_TRUE(ScreenHasColoursOf(form, kCompactEnding));
}

// The run handles no events until it ends, yet its frames reach the screen: mid-run the held
// triangle, at the end the final triangles, and never over the controls. Where the window is on
// the screen is the window system's business, so the screen is read by colours of which it
// shows nothing else, and then in the place where the controls show.
TEST_F(CompactWindowTest, TheRunReachesTheScreenWhileItRunsAndAtItsEnd) {
    ASSERT_TRUE(MaximisedWindowIsShown());
    FrameScript script(*form);
    int blueOnScreen = -1;
    testing::AssertionResult controlsMidRun = testing::AssertionFailure() << "no frame 3000";
    script.At(3000, [&] {
        const QImage shot = test::ScreenShotOnceItShows(
            *form, [](const QImage& shot) { return CountOnScreen(shot, clBlue) > 100; });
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
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "a Wayland client's surface is destroyed by that client alone";
    ASSERT_TRUE(MaximisedWindowIsShown());
    FrameScript script(*form);
    bool destroyed = false;
    script.At(50, [&] { destroyed = test::DestroyFromAnotherClient(*form); });
    test::GuardedMessageLoop loop;
    int navyAtTheRunsEnd = 0;
    QTimer::singleShot(0, form.get(), [&] {
        form->Button1->click();
        // Read before the events that came during the run are handled: an exposure among them
        // brings the background back, as it would after any run.
        navyAtTheRunsEnd = test::CountPixels(form->Framebuffer(), clNavy);
        loop.Arm();
    });
    EXPECT_EQ(loop.Run(), 0) << "the program ends";
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(script.Frames(), test::FramesOfFullRun());
    EXPECT_GT(navyAtTheRunsEnd, 0) << "the run's final figure";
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
        script = std::make_unique<FrameScript>(*form);
    }
    void TearDown() override { Application().OnException = nullptr; }

    void Show() {
        form->ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), test::kPatienceMs));
        // The window system may give the window its place only after it has been shown.
        const QSize screen = form->screen()->geometry().size();
        ASSERT_TRUE(test::WaitUntil([&] {
            return form->frameGeometry().size() == screen && form->ClientWidth() == form->width() &&
                   form->ClientHeight() == form->height();
        })) << Describe(form->frameGeometry()).toStdString();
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
    const QPoint corners[] = {{2, 2}, {1277, 2}, {2, 1021}, {1277, 1021}};
    // A window manager shapes its frame after the window, a compositor shows the change at its
    // next repaint: the corners are looked at once the screen shows them as they were.
    QImage shot;
    EXPECT_TRUE(test::WaitUntil([&] {
        shot = test::ScreenShot(*form);
        return shot.size() == before.size() &&
               std::all_of(std::begin(corners), std::end(corners), [&](QPoint corner) {
                   return shot.pixel(corner) == before.pixel(corner);
               });
    }));
    ASSERT_EQ(shot.size(), QSize(1280, 1024));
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

// Which window each mouse press of the program reached, and where in it; whether the pointer
// has entered one of its windows.
class PressRecorder : public QObject {
public:
    struct Press {
        QWidget* window;
        QPoint where;
    };
    PressRecorder() { qApp->installEventFilter(this); }
    ~PressRecorder() override { qApp->removeEventFilter(this); }
    std::vector<Press> presses;
    bool entered = false;

private:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        entered = entered || event->type() == QEvent::Enter;
        // A second press soon after the first, near it, comes as a double click.
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick;
        if (press && receiver->isWidgetType()) {
            const auto* press = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(receiver);
            presses.push_back(
                {widget->window(), widget->mapTo(widget->window(), press->position().toPoint())});
        }
        return false;
    }
};

// A real click, through the X server: on an olive corner it reaches the window below, in the
// middle of the backdrop the demonstrator's.
TEST_F(DemonstratorWindowTest, ClicksOnTheOliveCornersReachTheWindowBelow) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "the clicks come from xdotool, through the X server (sway's from a "
                        "virtual pointer, in a test of their own; headless weston has none)";
    QWidget below;
    below.setWindowFlag(Qt::FramelessWindowHint);
    below.setGeometry(form->screen()->geometry());
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, test::kPatienceMs));
    Show();
    struct Click {
        QPoint where;
        QWidget* reaches;
    };
    const Click clicks[] = {{{2, 2}, &below},
                            {{1277, 2}, &below},
                            {{2, 1021}, &below},
                            {{1277, 1021}, &below},
                            {{640, 512}, form.get()}};
    for (const Click& click : clicks) {
        SCOPED_TRACE(Describe(QRect(click.where, QSize(1, 1))).toStdString());
        // A window manager raises the window a click reaches: the demonstrator's goes on top
        // again before each click.
        form->raise();
        form->activateWindow();
        if (WindowsAreManaged()) {
            ASSERT_TRUE(test::WaitUntil([&] { return form->isActiveWindow(); }));
        }
        // The window manager restacks and shapes its frames in its own time: the click goes
        // once the X server has the demonstrator's window on top, and sends this click where
        // it is meant to go (on a corner, only the window's shape lets it through).
        ASSERT_TRUE(test::WaitUntil([&] {
            return test::XServerSendsClicksTo(*form, {640, 512});
        })) << "the demonstrator's window is not on top";
        EXPECT_TRUE(test::WaitUntil([&] {
            return test::XServerSendsClicksTo(*click.reaches, click.where);
        })) << "the X server sends the click elsewhere";
        PressRecorder recorder;
        ASSERT_TRUE(test::RunTool(QStringLiteral("xdotool"),
                                  {"mousemove", "--sync", QString::number(click.where.x()),
                                   QString::number(click.where.y()), "click", "1"}));
        EXPECT_TRUE(test::WaitUntil([&] { return !recorder.presses.empty(); })) << "no press";
        ASSERT_EQ(recorder.presses.size(), 1u);
        EXPECT_EQ(recorder.presses.front().window, click.reaches)
            << (click.reaches == &below ? "reached the demonstrator" : "passed below");
        EXPECT_EQ(recorder.presses.front().where, click.where) << "both windows are at 0,0";
    }
}

// sway tiles its windows, so no window of this program lies below the demonstrator's there:
// a click on an olive corner reaches no window of it at all. Real clicks from a virtual pointer,
// in order: the middle (it reaches the demonstrator, so the pointer is taken up), each corner,
// the middle again. Only the two in the middle may reach it.
TEST_F(DemonstratorWindowTest, OnSwayClicksOnTheOliveCornersPassThrough) {
    if (WindowManager() != QStringLiteral("sway"))
        GTEST_SKIP() << test::kDoesNotApplyHere << "needs sway's virtual pointer";
    Show();
    const QPoint middle(640, 512);
    const QPoint points[] = {middle, {2, 2}, {1277, 2}, {2, 1021}, {1277, 1021}, middle};
    QStringList arguments{QStringLiteral("1280"), QStringLiteral("1024")};
    for (const QPoint& point : points)
        arguments << QString::number(point.x()) << QString::number(point.y());
    PressRecorder recorder;
    QProcess click;
    click.start(QCoreApplication::applicationDirPath() + "/wayland_click", arguments);
    // Qt takes the new pointer up as its event loop turns: the clicks wait until it has.
    EXPECT_TRUE(test::WaitUntil([&] { return recorder.entered; }))
        << "the pointer never entered the window";
    click.write("\n");
    click.closeWriteChannel();
    EXPECT_TRUE(test::WaitUntil([&] { return click.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(click.exitStatus() == QProcess::NormalExit && click.exitCode() == 0)
        << click.readAllStandardError().toStdString();
    EXPECT_TRUE(test::WaitUntil([&] { return recorder.presses.size() >= 2; }));
    std::string reached;
    for (const PressRecorder::Press& press : recorder.presses)
        reached += Describe(QRect(press.where, QSize(1, 1))).toStdString() +
                   (press.window == form.get() ? " (demonstrator) " : " (other) ");
    ASSERT_EQ(recorder.presses.size(), 2u) << "presses: " << reached;
    for (const PressRecorder::Press& press : recorder.presses) {
        EXPECT_EQ(press.window, form.get());
        EXPECT_EQ(press.where, middle);
    }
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
        const auto countBlue = [&](const QImage& shot) {
            blueOnScreen = 0;
            blueOnlyOnScreen = 0;
            ForEachFigurePixel([&](int x, int y) {
                if (PixelBuffer::Decode(shot.pixel(x, y)) != clBlue)
                    return;
                ++blueOnScreen;
                // A triangle is shown before the curves are drawn again over it.
                const TColor drawn = form->Framebuffer().Pixel(x, y);
                blueOnlyOnScreen += drawn != clBlue && drawn != clGreen && drawn != clRed;
            });
            return blueOnScreen > 1000 && blueOnlyOnScreen == 0;
        };
        const QImage shot = test::ScreenShotOnceItShows(*form, countBlue);
        ASSERT_FALSE(shot.isNull());
        countBlue(shot);
        controlsMidRun = ControlsShowThemselves(*form, shot);
    });
    TypeAndEnter(QStringLiteral("0,5"));
    ASSERT_EQ(script->Frames(), test::FramesOfFullRun());
    EXPECT_GT(blueOnScreen, 1000);
    EXPECT_EQ(blueOnlyOnScreen, 0);
    EXPECT_TRUE(controlsMidRun);

    // Before the event loop turns again, and with it the repaint that the picture brings.
    int differences = 0;
    int blue = 0;
    const auto compare = [&](const QImage& shot) {
        differences = 0;
        blue = 0;
        ForEachFigurePixel([&](int x, int y) {
            const TColor drawn = form->Framebuffer().Pixel(x, y);
            // The olive corners show what lies below.
            differences += drawn != clOlive && PixelBuffer::Decode(shot.pixel(x, y)) != drawn;
            blue += drawn == clBlue;
        });
        return differences == 0;
    };
    const QImage shot = test::ScreenShotOnceItShows(*form, compare);
    ASSERT_FALSE(shot.isNull());
    compare(shot);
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
    if (WindowManager() != QStringLiteral("sway"))
        GTEST_SKIP() << test::kDoesNotApplyHere << "needs sway's virtual keyboard";
    if (QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty())
        GTEST_SKIP() << "wtype is not installed: scripts/setup.sh test installs it";
    Show();
    ASSERT_TRUE(test::WaitUntil([&] { return form->isActiveWindow(); }));
    form->Edit1->setFocus();
    QProcess escape;
    script->At(10, [&] { escape.start(QStringLiteral("wtype"), {"-s", "300", "-k", "Escape"}); });
    QProcess typing;
    typing.start(QStringLiteral("wtype"), {"-s", "300", "0,5", "-s", "300", "-k", "Return"});
    EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(QStringLiteral("F_0,5.bmp")); }));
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
        GTEST_SKIP() << test::kDoesNotApplyHere
                     << "a Wayland client's surface is destroyed by that client alone";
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
}

// Pixels of the borderless window's surface that the screen shows otherwise, the controls and
// the see-through corners left out; -1 if the screen is not the surface's size. The window
// covers the output from its top left corner.
int DifferencesFromTheScreen(TForm& form) {
    const QImage shot = test::ScreenShot(form);
    const PixelBuffer& surface = form.Framebuffer();
    if (shot.size() != QSize(surface.Width(), surface.Height()))
        return -1;
    const qreal ratio = form.devicePixelRatioF();
    QRegion controls;
    for (const QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRectF device(QPointF(child->geometry().topLeft()) * ratio,
                            QSizeF(child->size()) * ratio);
        controls += device.toAlignedRect();
    }
    int differences = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            const TColor drawn = surface.Pixel(x, y);
            if (drawn == clOlive || controls.contains(QPoint(x, y)))
                continue;
            differences += PixelBuffer::Decode(shot.pixel(x, y)) != drawn;
        }
    }
    return differences;
}

bool ScreenShowsTheSurface(TForm& form) {
    return test::WaitUntil([&] { return DifferencesFromTheScreen(form) == 0; });
}

// As for the compact window, but a run of Tamrin handles events: its window follows at once.
TEST_F(DemonstratorWindowTest, TheWindowFollowsTheOutputsScaleBeforeDuringAndAfterARun) {
    if (test::WindowManager() != QStringLiteral("sway"))
        GTEST_SKIP() << test::kDoesNotApplyHere << "the output's scale is changed through sway";
    if (!OutputScale::CanChange())
        GTEST_SKIP() << "needs swaymsg";
    Show();
    OutputScale output;
    ASSERT_TRUE(output.Set(2));
    EXPECT_TRUE(test::WaitUntil([&] { return FollowsRatio(*form, 2); }));
    EXPECT_EQ(form->ClientWidth(), 1280) << "the same device size";
    EXPECT_TRUE(ScreenShowsTheSurface(*form)) << DifferencesFromTheScreen(*form);

    form->CheckBox->setChecked(false);
    script->At(500, [&] { EXPECT_TRUE(output.Set(1)); });
    bool followedDuringTheRun = false;
    bool shownDuringTheRun = false;
    script->At(501, [&] {
        followedDuringTheRun = test::WaitUntil([&] { return FollowsRatio(*form, 1); });
        form->Present();
        shownDuringTheRun = ScreenShowsTheSurface(*form);
    });
    TypeAndEnter(QStringLiteral("0,5"));
    ASSERT_EQ(script->Frames(), test::FramesOfFullRun());
    EXPECT_TRUE(followedDuringTheRun);
    EXPECT_TRUE(shownDuringTheRun) << DifferencesFromTheScreen(*form);
    EXPECT_GT(test::CountPixels(form->Framebuffer(), clBlue), 1000) << "drawn after the change";
    EXPECT_TRUE(ScreenShowsTheSurface(*form)) << DifferencesFromTheScreen(*form);

    ASSERT_TRUE(output.Set(2));
    EXPECT_TRUE(test::WaitUntil([&] { return FollowsRatio(*form, 2); }));
    EXPECT_EQ(test::CountPixels(form->Framebuffer(), clBlue), 0) << "the background came back";
    EXPECT_TRUE(ScreenShowsTheSurface(*form)) << DifferencesFromTheScreen(*form);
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
