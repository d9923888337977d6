// The windows on a scaled screen. ctest runs these at QT_SCALE_FACTOR 1, 1.5 and 2: the controls
// keep their positions and sizes in logical pixels, which Qt scales; the figure is laid out and
// drawn in device pixels, and the screen shows the framebuffer pixel for pixel at any factor.

#include "demonstrator_form.h"

#include "application.h"
#include "figure.h"
#include "form.h"
#include "gui_support.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tamrin {
namespace {

// The factor ctest asked for; the tests check that Qt applies it.
double RequestedScale() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() ? 1.0 : scale.toDouble();
}

// A colour of its own for every device pixel of a window, so that a row or column shown twice,
// shifted or left out cannot match: 7 is invertible modulo 256, so (7x mod 256, x div 256)
// tells x apart, and the same for y.
TColor PatternAt(int x, int y) {
    return RGB((7 * x) & 255, (7 * y) & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4));
}

// The device pixels the controls cover, every pixel a control touches in part included.
QRegion ControlsInDevicePixels(const QWidget& window) {
    const qreal ratio = window.devicePixelRatioF();
    QRegion area;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        const QRect logical = child->geometry();
        const int left = int(std::floor(logical.left() * ratio));
        const int top = int(std::floor(logical.top() * ratio));
        const int right = int(std::ceil((logical.right() + 1) * ratio));
        const int bottom = int(std::ceil((logical.bottom() + 1) * ratio));
        area += QRect(left, top, right - left, bottom - top);
    }
    return area;
}

// What the screen shows of the window, in device pixels. The offscreen platform's screen grab
// takes a logical-sized part of it, so this reads the backing store, which is the screen there.
QImage OnScreen(const QWidget& window) {
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image ? image->copy() : QImage();
}

// Compares what the screen shows of the form with its framebuffer, outside the controls.
testing::AssertionResult ScreenShowsFramebuffer(const TForm& form) {
    const QImage shot = OnScreen(form);
    const PixelBuffer& framebuffer = form.Framebuffer();
    if (shot.width() != framebuffer.Width() || shot.height() != framebuffer.Height()) {
        return testing::AssertionFailure()
               << "the screen shows " << shot.width() << "x" << shot.height()
               << " device pixels, the framebuffer has " << framebuffer.Width() << "x"
               << framebuffer.Height();
    }
    const QRegion controls = ControlsInDevicePixels(form);
    int differences = 0;
    QPoint first;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (PixelBuffer::Decode(shot.pixel(x, y)) == framebuffer.Pixel(x, y) ||
                controls.contains(QPoint(x, y)))
                continue;
            if (differences++ == 0)
                first = QPoint(x, y);
        }
    }
    if (differences == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences << " device pixels differ, the first at ("
                                       << first.x() << ", " << first.y() << ")";
}

// A window over the whole screen whose background is the pattern.
class PatternForm : public TForm {
public:
    PatternForm() : TForm(FormBorder::None) {}

protected:
    void PaintBackground(TCanvas& canvas) override {
        PixelGrid& pixels = canvas.Buffer();
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                pixels.SetPixel(x, y, PatternAt(x, y));
    }
};

TEST(HiDpiFormTest, TheScreenShowsEveryDevicePixelOfTheFramebufferOnce) {
    PatternForm form;
    ASSERT_TRUE(test::ShowMaximizedAndActivate(form));
    QCoreApplication::processEvents();
    ASSERT_DOUBLE_EQ(form.devicePixelRatioF(), RequestedScale());

    // The framebuffer is the window's size in device pixels, the frame's too, as the window
    // system sizes it (with a fractional factor the last logical row can reach past the screen).
    const QSize device = form.windowHandle()->size() * form.devicePixelRatioF();
    EXPECT_NEAR(form.ClientWidth(), device.width(), 0.5);
    EXPECT_NEAR(form.ClientHeight(), device.height(), 0.5);
    EXPECT_EQ(form.Width(), form.ClientWidth());
    EXPECT_EQ(form.Height(), form.ClientHeight());
    EXPECT_GE(form.ClientWidth(), form.screen()->geometry().width() * form.devicePixelRatioF());
    EXPECT_TRUE(ScreenShowsFramebuffer(form)) << "after the first paint";

    // Presents of blocks whose edges fall on, next to and between the tiles the damage is kept
    // in, and between the device pixels of one logical pixel.
    TCanvas& canvas = form.Canvas();
    const QRect blocks[] = {{31, 63, 130, 97}, {1, 1, 1, 1},       {95, 500, 3, 300},
                            {640, 2, 1, 900},  {200, 777, 901, 2}, {1001, 301, 33, 31}};
    for (const QRect& block : blocks) {
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                canvas.Pixels(x, y) = PatternAt(x, y) ^ 0xFFFFFF;
        form.Present();
        EXPECT_TRUE(ScreenShowsFramebuffer(form))
            << "after presenting the block at " << block.x() << ", " << block.y();
    }

    // One-pixel lines, as the figure draws them, come out one device pixel wide.
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(10, 1000);
    canvas.LineTo(1270, 3);
    canvas.MoveTo(333, 0);
    canvas.LineTo(333, 1000);
    form.Present();
    EXPECT_TRUE(ScreenShowsFramebuffer(form)) << "after presenting lines";
}

class HiDpiDemonstratorTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<demonstrator::TFrmMain>();
        script = std::make_unique<test::FrameScript>(*form);
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*form));
        QCoreApplication::processEvents();
        ASSERT_DOUBLE_EQ(form->devicePixelRatioF(), RequestedScale());
    }

    test::InTemporaryDirectory dir;
    std::unique_ptr<demonstrator::TFrmMain> form;
    std::unique_ptr<test::FrameScript> script;
};

TEST_F(HiDpiDemonstratorTest, TheControlsScaleWithTheScreen) {
    const qreal ratio = form->devicePixelRatioF();
    // The window places them in logical pixels, and so sizes their font; Qt paints them at the
    // scaled size.
    EXPECT_EQ(form->Button1->geometry(), QRect(8, 168, 65, 25));
    const QPixmap button = form->Button1->grab();
    EXPECT_EQ(button.size(), (QSizeF(65, 25) * ratio).toSize());
    EXPECT_EQ(form->Button1->font().pixelSize(), 11);

    // On the screen the button covers its scaled place: its frame, just inside the right and
    // bottom edges of the scaled rectangle, hides the backdrop the framebuffer holds there.
    const QImage shot = OnScreen(*form);
    const int right = int(std::ceil((8 + 65) * ratio)) - 1;
    const int bottom = int(std::ceil((168 + 25) * ratio)) - 1;
    const int middleX = int((8 + 32) * ratio);
    const int middleY = int((168 + 12) * ratio);
    int covered = 0;
    for (int inset = 1; inset <= 2; ++inset) {
        covered += PixelBuffer::Decode(shot.pixel(right - inset, middleY)) !=
                   form->Framebuffer().Pixel(right - inset, middleY);
        covered += PixelBuffer::Decode(shot.pixel(middleX, bottom - inset)) !=
                   form->Framebuffer().Pixel(middleX, bottom - inset);
    }
    EXPECT_GT(covered, 0);
}

TEST_F(HiDpiDemonstratorTest, TheFigureIsLaidOutAndDrawnInDevicePixels) {
    const int width = form->Width();
    const int height = form->Height();
    EXPECT_EQ(width, form->ClientWidth());
    EXPECT_GE(width, int(form->screen()->geometry().width() * form->devicePixelRatioF()));
    const FigureLayout layout = ComputeFigureLayout(width, height, 0.5);

    // Mid-run, with the triangles kept: the screen shows exactly what was drawn.
    bool compared = false;
    script->At(300, [&] {
        form->Present();
        EXPECT_TRUE(ScreenShowsFramebuffer(*form)) << "mid-run";
        compared = true;
    });
    form->CheckBox->setChecked(false);
    form->Edit1->setFocus();
    QTest::keyClicks(form->Edit1, QStringLiteral("0,5"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_TRUE(compared);

    // The picture is the window's size in device pixels, with the figure laid out for it: the
    // foci where the layout puts them, and the disc spanning exactly the layout's circle box
    // across its middle row and column.
    std::string error;
    const auto bmp = test::ReadBmpFile("F_0,5.bmp", &error);
    ASSERT_TRUE(bmp) << error;
    const PixelBuffer picture = test::ToPixelBuffer(*bmp);
    EXPECT_EQ(picture.Width(), width);
    EXPECT_EQ(picture.Height(), height);
    EXPECT_EQ(picture.Pixel(layout.O.X, layout.O.Y), clBlue);
    EXPECT_EQ(picture.Pixel(layout.H.X, layout.H.Y), clBlue);
    const PixelBox& disc = layout.circleBox;
    const int middleX = (disc.left + disc.right - 1) / 2;
    const int middleY = (disc.top + disc.bottom - 1) / 2;
    int left = width, right = -1, top = height, bottom = -1;
    for (int x = 0; x < width; ++x) {
        if (picture.Pixel(x, middleY) != clWhite) {
            left = std::min(left, x);
            right = x;
        }
    }
    for (int y = 0; y < height; ++y) {
        if (picture.Pixel(middleX, y) != clWhite) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)),
              QRect(QPoint(disc.left, disc.top), QPoint(disc.right - 1, disc.bottom - 1)));
    EXPECT_EQ(picture.Pixel(left, middleY), clRed);
    EXPECT_EQ(picture.Pixel(middleX, top), clRed);
}

}  // namespace
}  // namespace tamrin
