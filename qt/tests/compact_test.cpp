/*
 * Runs the compact window's figure to its end and checks the result in two places, the form's
 * framebuffer and a grab of the screen. The expected pixels are worked out apart from the form:
 * FinalMembers and ComputeFigureLayout give the geometry, EllipsePixels the outline of a circle. A
 * FrameScript counts the frames and calls hooks at chosen ones, which is how the tests look inside
 * a run that handles no events. CompactTest gives each of its tests a new maximised window, since
 * a finished run changes how the next one looks; the last two tests build their own, to watch the
 * window's size change. The fixed coordinates assume a screen of 1280 by 1024.
 */
#include "compact_form.h"

#include "application.h"
#include "canvas.h"
#include "desktop_colors.h"
#include "figure.h"
#include "gui_support.h"

#include <QEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tamrin {
namespace {

using compact::TFrmMain;
using test::FrameScript;
using test::FramesOfFullRun;
using test::SamePixels;

// Kept in extended precision so that FinalMembers rounds each sum once, when it is stored as a
// double; a coarser value could move a corner to the neighbouring pixel.
constexpr long double kFifthTurn = 1.2566370614359172954L;  // 0.4 * pi

struct ColoredMember {
    double t;
    TColor color;
};

// The three final members: the t the loop stopped at, and a fifth of a turn either side of it
// (summed in extended precision, stored as doubles).
std::vector<ColoredMember> FinalMembers() {
    // Frames are numbered from 0, so the last one drawn is FramesOfFullRun() - 1 and this asks for
    // the t one step beyond it.
    const double t = test::TOfFrame(FramesOfFullRun());
    return {{t, clBlue},
            {static_cast<double>(static_cast<long double>(t) + kFifthTurn), clGreen},
            {static_cast<double>(static_cast<long double>(t) - kFifthTurn), clRed}};
}

// The pixels that an outline ellipse over box sets.
std::vector<QPoint> EllipsePixels(const PixelBox& box, int width, int height) {
    // The collection below relies on a new canvas drawing its outline in black on this white
    // ground. The clear brush keeps the inside out of the result.
    PixelBuffer scratch(width, height, clWhite);
    TCanvas canvas(scratch);
    canvas.Brush.Style = bsClear;
    canvas.Ellipse(box.left, box.top, box.right, box.bottom);
    std::vector<QPoint> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (scratch.Pixel(x, y) == clBlack)
                pixels.emplace_back(x, y);
    return pixels;
}

// Notes whether an event posted to it has been delivered.
class Probe : public QObject {
public:
    bool delivered = false;
    bool event(QEvent* event) override {
        // Other events go to QObject as usual, so that only the test's own event sets the flag.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        delivered = true;
        return true;
    }
};

class CompactTest : public testing::Test {
protected:
    void SetUp() override {
        form = MakeForm();
        // Attached before the window is shown, so that the count starts at 0 ahead of any drawing.
        script = std::make_unique<FrameScript>(*form);
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*form));
        QCoreApplication::processEvents();
    }

    static std::unique_ptr<TFrmMain> MakeForm() {
        auto made = std::make_unique<TFrmMain>();
        return made;
    }

    // click() calls the handler directly, so the whole run is over when this returns; callers read
    // the framebuffer and the frame count straight afterwards.
    static void Start(TFrmMain& window, const QString& text) {
        window.Edit1->setText(text);
        window.Button1->click();
    }

    // Takes the outer size, as the form's own layout does, not the client area's.
    FigureLayout Layout(double h) const {
        return ComputeFigureLayout(form->Width(), form->Height(), h);
    }

    // Declared before the script, which refers to it: members are destroyed in reverse order, so
    // the script goes first.
    std::unique_ptr<TFrmMain> form;
    std::unique_ptr<FrameScript> script;
};

TEST_F(CompactTest, APlainMaximisedWindowWithTheFieldAndTheVButton) {
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->frameGeometry().size(), QSize(1280, 1024));
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Эллипс как огибающая семейства треугольников с общей точкой "
                             "пересечения высот  и вписанных в одну окружность"));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->Button1->text(), QStringLiteral("V"));
    EXPECT_EQ(form->Button1->geometry(), QRect(984, 0, 25, 25));
    EXPECT_EQ(form->Edit1->geometry(), QRect(856, 0, 121, 21));
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(form->Framebuffer().Pixel(500, 500), DesktopColors().clBtnFace);

    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(script->Frames(), 0) << "Enter in the field starts nothing";
}

TEST_F(CompactTest, ARunEndsWithThreeTrianglesAFifthOfATurnApartAndTheNavyEulerCircle) {
    const struct {
        QString text;
        double h;
    } cases[] = {{QStringLiteral(""), 0}, {QStringLiteral("0,5"), 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both cases use one window and the script's count runs on, so only the difference belongs
        // to this run.
        const int before = script->Frames();
        Start(*form, c.text);
        EXPECT_EQ(script->Frames() - before, FramesOfFullRun());

        const FigureLayout layout = Layout(c.h);
        const PixelBuffer& surface = form->Framebuffer();
        // Grabbed with no event processing since the run, so the run itself must have presented
        // its last state.
        const QImage screen = form->screen()->grabWindow(form->winId()).toImage();
        for (const ColoredMember& member : FinalMembers()) {
            const FamilyTriangle triangle =
                ConstructFamilyTriangle(member.t, {c.h, layout.c, kVertexTolerance});
            for (const PixelPoint corner : {triangle.Q1, triangle.Q2}) {
                EXPECT_EQ(surface.Pixel(corner.X, corner.Y), member.color)
                    << corner.X << ", " << corner.Y;
                EXPECT_EQ(PixelBuffer::Decode(screen.pixel(corner.X, corner.Y)), member.color)
                    << "the end of the run is on the screen";
            }
        }
        int navy = 0;
        const auto euler = EllipsePixels(layout.eulerBox, surface.Width(), surface.Height());
        for (const QPoint& p : euler)
            navy += surface.Pixel(p.x(), p.y()) == clNavy;
        // The whole outline has to be navy: anything drawn across the circle after it would lower
        // the count.
        EXPECT_EQ(navy, int(euler.size()));
        // Keeps an empty outline from passing the comparison above as 0 == 0.
        EXPECT_GT(navy, 1000);
    }
}

TEST_F(CompactTest, TheMarksOfOAndHAreBlackInTheFirstRunAndNavyAfterARun) {
    // At 1024 rows S = 1024 - 40 = 984, so O lies at 984 / 2 = 492, and H at 492 + 0.5 * 492 =
    // 738.
    const FigureLayout layout = Layout(0.5);
    ASSERT_EQ(layout.O, (PixelPoint{492, 492}));
    ASSERT_EQ(layout.H, (PixelPoint{738, 492}));
    const TColor expected[] = {clBlack, clNavy, clNavy};
    for (const TColor color : expected) {
        Start(*form, QStringLiteral("0,5"));
        EXPECT_EQ(form->Framebuffer().Pixel(492, 492), color);
        EXPECT_EQ(form->Framebuffer().Pixel(738, 492), color);
    }
}

TEST_F(CompactTest, NoEventIsHandledDuringARunYetEveryPresentReachesTheScreen) {
    Probe probe;
    // Starts as true so that the test fails if the hook at the last frame is never called.
    bool deliveredDuringRun = true;
    int heldTriangleOnScreen = 0;
    int heldTriangleInFramebuffer = 0;
    script->At(0, [&] {
        // Presented right after it was drawn, erased since.
        const FigureLayout layout = Layout(0);
        // t = 0 and offset 0 match the first member of the run started below with an empty field.
        const FamilyTriangle first = ConstructFamilyTriangle(0, {0, layout.c, kVertexTolerance});
        const QImage shot = form->screen()->grabWindow(form->winId()).toImage();
        heldTriangleOnScreen = PixelBuffer::Decode(shot.pixel(first.Q1.X, first.Q1.Y)) == clBlue;
        heldTriangleInFramebuffer = form->Framebuffer().Pixel(first.Q1.X, first.Q1.Y) == clBlue;
    });
    script->At(10, [&] { QCoreApplication::postEvent(&probe, new QEvent(QEvent::User)); });
    script->At(FramesOfFullRun() - 1, [&] { deliveredDuringRun = probe.delivered; });
    // The held triangle is presented only once a refresh interval has passed since the last
    // present, the one of the window's showing: that much time goes by first.
    QThread::usleep(static_cast<unsigned long>(2e6 / form->screen()->refreshRate()));
    Start(*form, QString());
    EXPECT_FALSE(deliveredDuringRun);
    EXPECT_FALSE(probe.delivered) << "not before the run has returned";
    EXPECT_EQ(heldTriangleOnScreen, 1);
    EXPECT_EQ(heldTriangleInFramebuffer, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(probe.delivered);
}

TEST_F(CompactTest, AClickDuringARunStartsExactlyOneMoreRunAfterIt) {
    script->At(100, [&] { test::PostClick(*form->Button1); });
    Start(*form, QString());
    EXPECT_EQ(script->Frames(), FramesOfFullRun()) << "the click waits for the run to end";
    // The second run takes place inside this call; the next call shows that no further click is
    // queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(script->Frames(), 2 * FramesOfFullRun());
    QCoreApplication::processEvents();
    EXPECT_EQ(script->Frames(), 2 * FramesOfFullRun());
}

TEST_F(CompactTest, AnOffsetOutOfRangeDrawsTheSamePictureAsAnEmptyField) {
    Start(*form, QString());
    const PixelBuffer empty = test::Copy(form->Framebuffer());

    for (const QString& text : {QStringLiteral("1.5"), QStringLiteral("abc")}) {
        SCOPED_TRACE(text.toStdString());
        // A second run on the same window would mark O and H in navy instead of black and never
        // match, so each text gets a new one.
        auto other = MakeForm();
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*other));
        QCoreApplication::processEvents();
        Start(*other, text);
        EXPECT_TRUE(SamePixels(other->Framebuffer(), empty));
    }
}

TEST_F(CompactTest, TheDrawingStaysUntilTheWindowRepaintsItsBackground) {
    Start(*form, QStringLiteral("0,5"));
    const PixelBuffer drawn = test::Copy(form->Framebuffer());
    form->update();
    form->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(SamePixels(form->Framebuffer(), drawn));

    form->showNormal();
    // The window system resizes in its own time, and the background comes back only with the new
    // size.
    ASSERT_TRUE(test::WaitUntil([&] { return form->ClientWidth() != drawn.Width(); }));
    const PixelBuffer& plain = form->Framebuffer();
    EXPECT_EQ(test::CountPixels(plain, DesktopColors().clBtnFace), plain.Width() * plain.Height());
}

// Shown at its own size first, then maximised by the window system: the surface follows.
TEST(CompactWindowTest, TheSurfaceCoversTheWindowOnceTheWindowSystemMaximisesIt) {
    TFrmMain form;
    ASSERT_TRUE(test::ShowAndActivate(form));
    // Asked of the QWindow, not the widget, so the new size reaches the form from outside.
    form.windowHandle()->setWindowStates(Qt::WindowMaximized);
    ASSERT_TRUE(test::WaitUntil([&] { return form.width() == 1280; })) << form.width();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ClientWidth(), form.width());
    EXPECT_EQ(form.ClientHeight(), form.height());
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    // The point lies outside the design size of 1017 by 480, so a surface left at that size would
    // not cover it.
    EXPECT_EQ(PixelBuffer::Decode(shot.pixel(1200, 900)), DesktopColors().clBtnFace);
}

// Run with a window frame (the offscreen platform's fake 2-pixel margins): the layout comes
// from the outer size, S = 1024 - 40 maximised, though the client area is smaller. Not
// maximised, the frame has the design position and outer size, and S = 480 - 40.
TEST(CompactFramedTest, TheLayoutComesFromTheOuterSizeFrameIncluded) {
    auto form = std::make_unique<TFrmMain>();
    ASSERT_TRUE(test::ShowMaximizedAndActivate(*form));
    if (form->frameGeometry() == form->geometry())
        GTEST_SKIP() << "no window frame on this platform configuration";
    ASSERT_EQ(form->Height(), 1024);
    ASSERT_LT(form->ClientHeight(), 1024);

    // The circle's box is (0, 0, S, S): its middle row, S / 2, reaches x = S - 1.
    const auto sizeOfRunsCircle = [&] {
        form->Button1->click();
        const PixelBuffer& surface = form->Framebuffer();
        // For 1024 rows this is row 492, where the last red pixel is x = 983 and the result 984.
        // With no red at all the result is 0.
        const int middle = (form->Height() - 40) / 2;
        int right = -1;
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.Pixel(x, middle) == clRed)
                right = x;
        return right + 1;
    };
    EXPECT_EQ(sizeOfRunsCircle(), 1024 - 40);

    form->showNormal();
    const QRect design(2, 268, 1017, 480);
    ASSERT_TRUE(test::WaitUntil([&] { return form->frameGeometry() == design; }))
        << "frame " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    EXPECT_EQ(form->Width(), 1017);
    EXPECT_EQ(form->Height(), 480);
    EXPECT_LT(form->ClientWidth(), 1017);
    EXPECT_LT(form->ClientHeight(), 480);
    // With margins of 2 pixels on each side the client area has 476 rows; a layout taken from it
    // would give 436, not 440.
    EXPECT_EQ(sizeOfRunsCircle(), 480 - 40);
}

}  // namespace
}  // namespace tamrin
