// A window moved between screens of scale 1 and 2 (data/offscreen-two-scales.json) keeps its
// logical size, so it gets no resize event; its framebuffer must still follow the device size.

#include "form.h"

#include "gui_support.h"
#include "test_program_needs.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tamrin {
namespace {

// Two screens, of scale 1 and 2, side by side.
const test::DeclareTestProgramNeeds kNeeds({.offscreenConfig = TAMRIN_TWO_SCALES_CONFIG});

constexpr TColor kBackground = 0x336699;

class PlainForm : public TForm {
public:
    PlainForm() : TForm(FormBorder::None) {}

protected:
    // Every pixel gets the one colour, so that any leftover of earlier drawing shows up in a
    // count.
    void PaintBackground(TCanvas& canvas) override { canvas.Buffer().Fill(kBackground); }
};

// What the screen shows of the window, in device pixels: the offscreen platform's screen is
// the backing store.
QImage OnScreen(const QWidget& window) {
    // If the paint device is not a QImage the cast gives null and the result is an empty image,
    // whose size matches no screen below, so the check fails instead of crashing. The copy keeps
    // its pixels when the window is painted again.
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image ? image->copy() : QImage();
}

QScreen* ScreenOfScale(qreal ratio) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

TEST(ScreenScaleTest, MovedToAScreenOfAnotherScaleTheFramebufferFollowsAndLosesTheDrawing) {
    QScreen* const single = ScreenOfScale(1);
    QScreen* const twice = ScreenOfScale(2);
    if (!single || !twice)
        GTEST_SKIP() << "needs screens of scale 1 and 2: run with offscreen-two-scales.json";

    PlainForm form;
    // Placed on the scale 1 screen before it is shown, so logical and device sizes both start at
    // 400 x 300.
    form.setGeometry(QRect(single->geometry().topLeft() + QPoint(100, 100), QSize(400, 300)));
    ASSERT_TRUE(test::ShowAndActivate(form));
    ASSERT_EQ(form.ClientWidth(), 400);

    struct Move {
        QScreen* screen;
        int deviceWidth;
        int deviceHeight;
    };
    // There and back, so the framebuffer has to grow and then shrink: 400 x 300 logical is 800 x
    // 600 device pixels at scale 2, and 400 x 300 again at scale 1.
    for (const Move& move : {Move{twice, 800, 600}, Move{single, 400, 300}}) {
        SCOPED_TRACE(move.screen->name().toStdString());
        // The drawing that has to vanish. The assertion after Present proves it was there before
        // the move, without which its absence later would mean nothing.
        form.Canvas().Pixels(10, 10) = clRed;
        form.Present();
        ASSERT_EQ(form.Framebuffer().Pixel(10, 10), clRed);

        form.move(move.screen->geometry().topLeft() + QPoint(100, 100));
        ASSERT_TRUE(test::WaitUntil([&] { return form.screen() == move.screen; }));
        ASSERT_EQ(form.size(), QSize(400, 300)) << "the logical size stays";
        QCoreApplication::processEvents();

        EXPECT_EQ(form.Width(), move.deviceWidth);
        EXPECT_EQ(form.Height(), move.deviceHeight);
        EXPECT_EQ(form.ClientWidth(), move.deviceWidth);
        EXPECT_EQ(form.ClientHeight(), move.deviceHeight);
        // At scale 2 this expects 480000 background pixels; a single red one carried over would
        // leave 479999.
        EXPECT_EQ(test::CountPixels(form.Framebuffer(), kBackground),
                  move.deviceWidth * move.deviceHeight)
            << "a new framebuffer holds only the background";
        // Polled, as the screen may be painted later than the framebuffer changes. The size is
        // compared first, which keeps the pixel reads inside the image. The first pixel is where
        // the red one was; the last, (799, 599) at scale 2, lies beyond what a 400 x 300 picture
        // would cover.
        EXPECT_TRUE(test::WaitUntil([&] {
            const QImage shot = OnScreen(form);
            return shot.size() == QSize(move.deviceWidth, move.deviceHeight) &&
                   PixelBuffer::Decode(shot.pixel(10, 10)) == kBackground &&
                   PixelBuffer::Decode(shot.pixel(move.deviceWidth - 1, move.deviceHeight - 1)) ==
                       kBackground;
        })) << "the screen shows the new framebuffer";
    }
}

}  // namespace
}  // namespace tamrin
