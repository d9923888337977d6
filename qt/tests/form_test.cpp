#include "form.h"

#include "application.h"
#include "gui_support.h"
#include "recording_transfer.h"

#include <QBitmap>
#include <QPaintEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tamrin {
namespace {

constexpr TColor kBackground = 0x336699;

// A window whose background is one colour, with an olive band at the top and a black line at
// the bottom, and that notes what Qt asks it to paint.
class ProbeForm : public TForm {
public:
    ProbeForm() : TForm(FormBorder::None) { setGeometry(0, 0, 400, 300); }

    int backgroundPaints = 0;
    int paintEvents = 0;
    QRegion painted;

protected:
    void PaintBackground(TCanvas& canvas) override {
        ++backgroundPaints;
        PixelGrid& pixels = canvas.Buffer();
        pixels.Fill(kBackground);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                pixels.SetPixel(x, y, clOlive);
        canvas.Pen.Color = clBlack;  // a background has pen settings of its own
        canvas.MoveTo(0, pixels.Height() - 1);
        canvas.LineTo(pixels.Width(), pixels.Height() - 1);
    }
    void paintEvent(QPaintEvent* event) override {
        ++paintEvents;
        painted += event->region();
        TForm::paintEvent(event);
    }
};

// What the screen shows of the window.
TColor OnScreen(const QWidget& window, int x, int y) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    return PixelBuffer::Decode(shot.pixel(x, y));
}

class FormTest : public testing::Test {
protected:
    ProbeForm form;
};

TEST_F(FormTest, NothingIsPresentedBeforeTheWindowIsExposedAndNothingIsLost) {
    form.show();  // sized now, exposed only once the window system says so
    ASSERT_FALSE(form.windowHandle()->isExposed());
    form.Canvas().Pixels(100, 100) = clRed;
    form.Present();
    EXPECT_EQ(form.paintEvents, 0);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    EXPECT_EQ(OnScreen(form, 100, 100), clRed) << "the first expose shows what was drawn";
}

TEST_F(FormTest, APresentCopiesTheChangedTilesToTheScreenWithoutAnEventLoopTurn) {
    ASSERT_TRUE(test::ShowAndActivate(form));
    QCoreApplication::processEvents();
    form.painted = QRegion();

    form.Canvas().Pixels(100, 100) = clRed;
    form.Canvas().Pixels(101, 101) = clRed;
    form.Present();
    EXPECT_EQ(OnScreen(form, 100, 100), clRed);
    EXPECT_EQ(form.painted, QRegion(96, 96, 32, 32));

    const int paints = form.paintEvents;
    form.Canvas().Pixels(100, 100) = clRed;  // changes nothing
    form.Present();
    EXPECT_EQ(form.paintEvents, paints) << "a present with nothing changed copies nothing";
}

// A control that counts its paint events.
class ProbeControl : public QWidget {
public:
    using QWidget::QWidget;
    int paintEvents = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paintEvents; }
};

// The controls paint their own background, so a present leaves them alone: repainting a
// control with every present would cost more than the present.
TEST_F(FormTest, ChildControlsAreLeftOutOfAPresent) {
    ProbeControl child(&form);
    child.setGeometry(96, 96, 64, 32);
    child.setAutoFillBackground(true);
    ASSERT_TRUE(test::ShowAndActivate(form));
    QCoreApplication::processEvents();
    const int formPaints = form.paintEvents;
    const int childPaints = child.paintEvents;
    form.painted = QRegion();

    form.Canvas().Pixels(100, 100) = clRed;  // under the child
    form.Canvas().Pixels(140, 140) = clRed;  // in a tile the child covers in part
    form.Present();
    EXPECT_EQ(child.paintEvents, childPaints);
    EXPECT_EQ(form.paintEvents, formPaints + 1);
    EXPECT_EQ(form.painted.intersected(child.geometry()), QRegion());
    EXPECT_NE(OnScreen(form, 100, 100), clRed);
    EXPECT_EQ(OnScreen(form, 140, 140), clRed);
}

// A control's own repaint (its text cursor blinks during a run) is flushed to the window system
// anyway: what the program drew goes out with it instead of in a flush of its own.
TEST_F(FormTest, AControlsRepaintCarriesTheDrawingToTheScreen) {
    ProbeControl child(&form);
    child.setGeometry(200, 200, 64, 32);
    child.setAutoFillBackground(true);
    ASSERT_TRUE(test::ShowAndActivate(form));
    QCoreApplication::processEvents();
    const int formPaints = form.paintEvents;
    form.painted = QRegion();

    form.Canvas().Pixels(100, 100) = clRed;
    child.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(OnScreen(form, 100, 100), clRed);
    EXPECT_EQ(form.paintEvents, formPaints + 1);
    EXPECT_EQ(form.painted, QRegion(96, 96, 32, 32));

    form.Present();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.paintEvents, formPaints + 1) << "nothing left to present, nothing asked for";
}

TEST_F(FormTest, QtsOwnRepaintsShowTheDrawingAgainButTheBackgroundComesBackWhenInvalidated) {
    ASSERT_TRUE(test::ShowAndActivate(form));
    QCoreApplication::processEvents();
    const int backgrounds = form.backgroundPaints;

    form.Canvas().Pen.Color = clGreen;
    form.Canvas().MoveTo(50, 50);
    form.Canvas().LineTo(150, 50);
    form.Present();
    form.repaint();
    form.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.backgroundPaints, backgrounds);
    EXPECT_EQ(form.Framebuffer().Pixel(60, 50), clGreen);
    EXPECT_EQ(OnScreen(form, 60, 50), clGreen);

    form.InvalidateBackground();
    form.InvalidateBackground();
    EXPECT_EQ(form.Framebuffer().Pixel(60, 50), clGreen) << "not before the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(form.backgroundPaints, backgrounds + 1);
    EXPECT_EQ(form.Framebuffer().Pixel(60, 50), kBackground);
    EXPECT_TRUE(test::WaitUntil([&] { return OnScreen(form, 60, 50) == kBackground; }));
    EXPECT_EQ(form.Canvas().Pen.Color, clGreen) << "the program's pen survives a repaint";
}

TEST_F(FormTest, AResizeBringsBackTheBackgroundAtTheNewSize) {
    ASSERT_TRUE(test::ShowAndActivate(form));
    form.Canvas().Pixels(60, 50) = clRed;
    form.resize(500, 200);
    ASSERT_TRUE(test::WaitUntil([&] { return form.ClientWidth() == 500; }));
    EXPECT_EQ(form.ClientHeight(), 200);
    EXPECT_EQ(form.Framebuffer().Pixel(60, 50), kBackground);
    EXPECT_EQ(form.Framebuffer().Pixel(499, 198), kBackground);
    EXPECT_EQ(form.Framebuffer().Pixel(499, 199), clBlack);
}

// Seen under X11 when a window manager maximised the window: the widget already had its new
// size, but the resize event Qt forwarded still carried the old one.
TEST_F(FormTest, TheSurfaceFollowsTheWidgetsSizeNotTheResizeEventsSize) {
    ASSERT_TRUE(test::ShowAndActivate(form));
    form.resize(500, 200);
    ASSERT_TRUE(test::WaitUntil([&] { return form.ClientWidth() == 500; }));
    QResizeEvent stale(QSize(400, 300), QSize(400, 300));
    QCoreApplication::sendEvent(&form, &stale);
    EXPECT_EQ(form.ClientWidth(), 500);
    EXPECT_EQ(form.ClientHeight(), 200);
}

TEST_F(FormTest, TheColorKeyCutsOutItsPixelsButNeverAChildControl) {
    QWidget child(&form);
    child.setGeometry(10, 5, 30, 30);  // half over the olive band
    form.SetTransparentColor(clOlive);
    ASSERT_TRUE(test::ShowAndActivate(form));

    const QRegion mask = form.mask();
    EXPECT_FALSE(mask.contains(QPoint(100, 10)));  // olive
    EXPECT_TRUE(mask.contains(QPoint(100, 30)));
    EXPECT_TRUE(mask.contains(QPoint(15, 10)));  // olive, but under the child
    EXPECT_EQ(mask.boundingRect(), QRect(0, 5, 400, 295));
}

// Presents through a transfer the test can hold, as a window system that is behind.
class FormPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::ShowAndActivate(form));
        QCoreApplication::processEvents();
        form.UsePixelTransferForTesting(
            std::make_unique<test::RecordingTransfer>(shared, /*paintsOverControls=*/true));
    }

    // Past the display's refresh interval since the last present, so that a present is due.
    void AwaitRefreshInterval() {
        const double rate = form.screen()->refreshRate() > 0 ? form.screen()->refreshRate() : 60;
        std::this_thread::sleep_for(std::chrono::duration<double>(2 / rate));
    }

    test::RecordingTransfer::Shared shared;  // outlives the form's presenter
    ProbeForm form;
};

// One present being put and the next waiting: the run must not wait for the window system,
// so a due present leaves the changes for a later one, which then carries them.
TEST_F(FormPresenterTest, APresentDueWhileTheLastWaitsToBeTakenUpIsLeftForLater) {
    shared.Hold(true);
    form.Canvas().Pixels(10, 30) = clRed;
    form.Present();
    shared.AwaitPutting();
    form.Canvas().Pixels(100, 100) = clRed;
    form.Present();
    const TForm::PresentCounts before = form.PresentCountsForTesting();
    ASSERT_EQ(before.presents, 2);

    AwaitRefreshInterval();
    form.Canvas().Pixels(200, 200) = clRed;
    // Should the present go ahead, it would wait for the window system: let it go on at last.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        shared.Hold(false);
    });
    form.PresentIfDue();
    EXPECT_EQ(form.PresentCountsForTesting().presents, before.presents)
        << "a present went ahead while the last one waited";
    release.join();

    form.WaitForPresentsForTesting();
    AwaitRefreshInterval();
    form.PresentIfDue();
    form.WaitForPresentsForTesting();
    ASSERT_EQ(shared.snapshots.size(), 3u);
    const Snapshot& last = shared.snapshots.back();
    ASSERT_EQ(last.rects.size(), 1u);
    EXPECT_EQ(QRect(last.rects[0].x, last.rects[0].y, last.rects[0].width, last.rects[0].height),
              QRect(192, 192, 32, 32))
        << "the change left for later";
    EXPECT_EQ(last.pixels[8 * 32 + 8], PixelBuffer::Encode(clRed));
}

// As the exit button: the program ends once control is back in the message loop (a run in
// progress finishes first); the window stays until then.
TEST_F(FormTest, ACloseRequestEndsTheProgramLikeTheExitButton) {
    ASSERT_TRUE(test::ShowAndActivate(form));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Application().Terminated());
}

}  // namespace
}  // namespace tamrin
