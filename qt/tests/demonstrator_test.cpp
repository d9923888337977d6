#include "demonstrator_form.h"

#include "application.h"
#include "canvas.h"
#include "composition.h"
#include "desktop_colors.h"
#include "figure.h"
#include "gui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tamrin {
namespace {

using demonstrator::TFrmMain;
using test::FrameScript;
using test::FramesOfFullRun;
using test::InTemporaryDirectory;
using test::SamePixels;

using test::kScreenHeight;
using test::kScreenWidth;

void DrawComposition(double h, PixelBuffer& picture) {
    test::DrawComposition(ComputeFigureLayout(kScreenWidth, kScreenHeight, h), h, picture);
}

// The picture of the program's first run, drawn on the new white bitmap.
PixelBuffer ExpectedComposition(double h) {
    PixelBuffer picture(kScreenWidth, kScreenHeight, clWhite);
    DrawComposition(h, picture);
    return picture;
}

// The pixels that member t of the family sets for offset h on this screen.
std::vector<QPoint> TrianglePixels(double h, double t) {
    const FigureLayout layout = ComputeFigureLayout(kScreenWidth, kScreenHeight, h);
    PixelBuffer scratch(kScreenWidth, kScreenHeight, clWhite);
    TCanvas canvas(scratch);
    canvas.Pen.Color = clBlack;
    DrawFamilyTriangle(t, {h, layout.c, kVertexTolerance}, canvas);
    std::vector<QPoint> pixels;
    for (int y = 0; y < scratch.Height(); ++y)
        for (int x = 0; x < scratch.Width(); ++x)
            if (scratch.Pixel(x, y) == clBlack)
                pixels.emplace_back(x, y);
    return pixels;
}

class DemonstratorTest : public testing::Test {
protected:
    void SetUp() override {
        Application().OnException = [this](const std::exception& error) { errors << error.what(); };
        form = std::make_unique<TFrmMain>();
        script = std::make_unique<FrameScript>(*form);
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*form));
        QCoreApplication::processEvents();
    }
    void TearDown() override { Application().OnException = nullptr; }

    // Types the text into the empty edit and presses Enter; returns when the run has ended.
    void TypeAndEnter(const QString& text) {
        form->Edit1->setFocus();
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }

    std::optional<PixelBuffer> PictureFile(const QString& text) {
        const QString path = dir.Path() + QStringLiteral("/F_") + text + QStringLiteral(".bmp");
        std::string error;
        const auto bmp = test::ReadBmpFile(path.toStdString(), &error);
        if (!bmp) {
            ADD_FAILURE() << path.toStdString() << ": " << error;
            return std::nullopt;
        }
        return test::ToPixelBuffer(*bmp);
    }

    // What the screen shows once every present made so far has reached the window system.
    TColor OnScreen(int x, int y) {
        form->WaitForPresentsForTesting();
        const QImage shot = form->screen()->grabWindow(form->winId()).toImage();
        return PixelBuffer::Decode(shot.pixel(x, y));
    }

    InTemporaryDirectory dir;
    std::unique_ptr<TFrmMain> form;
    std::unique_ptr<FrameScript> script;
    QStringList errors;
};

TEST_F(DemonstratorTest, StartsBorderlessOverTheScreenWithTheEditFocused) {
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->geometry(), QRect(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Эллипс как огибающая семейства треугольников с общей точкой "
                             "пересечения высот  и вписанных в одну окружность"));

    struct Control {
        QWidget* widget;
        QRect geometry;
    };
    const Control controls[] = {
        {form->Button1, {8, 168, 65, 25}},  {form->Edit1, {8, 120, 65, 21}},
        {form->Panel1, {744, 0, 265, 737}}, {form->Memo, {8, 8, 249, 721}},
        {form->CheckBox, {8, 144, 65, 17}}, {form->Button2, {8, 88, 65, 25}},
    };
    for (const Control& control : controls) {
        QRect geometry = control.widget->geometry();
        if (control.widget == form->CheckBox && geometry.width() > control.geometry.width())
            geometry.setWidth(control.geometry.width());  // grown for a wider font's caption
        EXPECT_EQ(geometry, control.geometry) << control.widget->objectName().toStdString();
        EXPECT_TRUE(control.widget->autoFillBackground())
            << control.widget->objectName().toStdString();
    }
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Start"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("Button2"));
    EXPECT_EQ(form->CheckBox->text(), QStringLiteral("Стирать"));
    EXPECT_TRUE(form->CheckBox->isChecked());
    EXPECT_TRUE(form->Edit1->text().isEmpty());

    // Tab order: Button1, Edit1, the memo in Panel1, CheckBox, Button2.
    const std::vector<QWidget*> order = {form->Button1,  form->Edit1,   form->Memo,
                                         form->CheckBox, form->Button2, form->Button1};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << "after " << order[i]->objectName().toStdString();
    }
}

TEST_F(DemonstratorTest, TheMemoHoldsTheExplanationAsOneTextInBoldBlueOnYellow) {
    const QString text = form->Memo->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Эта программа демонстрирует замечательный факт")));
    EXPECT_TRUE(text.contains(QStringLiteral("ближе к отрезку.У построенного эллипса")))
        << "pieces 9 and 10 meet without a space";
    EXPECT_TRUE(text.contains(QStringLiteral("высот, касаются")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("вписан в окружность Эйлера. ")));
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_EQ(text.size(), 913) << "the eleven pieces, nothing more";

    EXPECT_EQ(form->Memo->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form->Memo->font().pixelSize(), 15);
    EXPECT_TRUE(form->Memo->font().bold());
    EXPECT_EQ(form->Memo->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(form->Memo->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(form->Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(form->Memo->isReadOnly());
}

TEST_F(DemonstratorTest, TheBackgroundIsTheRoundedBackdropWithSeeThroughOliveCorners) {
    const PixelBuffer& surface = form->Framebuffer();
    EXPECT_EQ(surface.Pixel(0, 0), clOlive);
    EXPECT_EQ(surface.Pixel(kScreenWidth - 1, kScreenHeight - 1), clOlive);
    EXPECT_EQ(surface.Pixel(640, 0), clBlack) << "the backdrop's outline";
    EXPECT_EQ(surface.Pixel(640, 512), DesktopColors().clMenuBar);

    const QRegion mask = form->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(kScreenWidth - 1, kScreenHeight - 1)));
    EXPECT_TRUE(mask.contains(QPoint(640, 512)));
    EXPECT_TRUE(mask.contains(QPoint(640, 0)));
}

// One uninterrupted run per offset. The bitmap is kept from run to run: each composition is
// drawn over the one before (the corners of a triangle can fall just outside the disc, where
// nothing covers them again).
TEST_F(DemonstratorTest, EnterInTheEditRunsTheWholeFamilyAndWritesItsPicture) {
    ASSERT_EQ(FramesOfFullRun(), 6284);
    struct Case {
        QString text;
        double h;
    };
    const Case cases[] = {{QStringLiteral("0,5"), 0.5},
                          {QStringLiteral(""), 0},
                          {QStringLiteral("7"), 0},
                          {QStringLiteral("-0.25"), -0.25}};
    int frames = 0;
    PixelBuffer expected(kScreenWidth, kScreenHeight, clWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TypeAndEnter(c.text);
        frames += FramesOfFullRun();
        EXPECT_EQ(script->Frames(), frames);
        const auto picture = PictureFile(c.text);
        ASSERT_TRUE(picture);
        DrawComposition(c.h, expected);
        EXPECT_TRUE(SamePixels(*picture, expected));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // The foci of h = 0.5 (S = 984, c = 492), worked out by hand.
    const auto picture = PictureFile(QStringLiteral("0,5"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixel(492, 492), clBlue);
    EXPECT_EQ(picture->Pixel(738, 492), clBlue);
}

TEST_F(DemonstratorTest, EscStopsTheRunOnlyFromTheWindowTheStartButtonAndTheEdit) {
    struct Case {
        const char* where;
        QWidget* focus;
        bool stops;
    };
    const Case cases[] = {
        {"edit", form->Edit1, true},           {"start button", form->Button1, true},
        {"window", form.get(), true},          {"check box", form->CheckBox, false},
        {"exit button", form->Button2, false}, {"memo", form->Memo, false},
    };
    int frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QFile::remove(QStringLiteral("F_0,5.bmp"));
        script->At(frames, [&] { c.focus->setFocus(); });
        script->At(frames + 10,
                   [&] { test::PostKey(*form, Qt::Key_Escape, QStringLiteral("\x1b")); });
        TypeAndEnter(QStringLiteral("0,5"));
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        const int ran = script->Frames() - frames;
        frames = script->Frames();
        EXPECT_EQ(ran, c.stops ? 11 : FramesOfFullRun()) << "stopped at the end of frame 10";

        const auto picture = PictureFile(QStringLiteral("0,5"));
        ASSERT_TRUE(picture) << "the picture is written however the run ends";
        EXPECT_TRUE(SamePixels(*picture, ExpectedComposition(0.5)));
    }
}

TEST_F(DemonstratorTest, EscBeforeStartHasNoEffectOnTheNextRun) {
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    TypeAndEnter(QStringLiteral("0,5"));
    EXPECT_EQ(script->Frames(), FramesOfFullRun());
}

TEST_F(DemonstratorTest, TheCheckBoxDecidesAtEveryFrameWhetherTheTriangleIsErased) {
    const int last = FramesOfFullRun() - 1;
    struct Case {
        const char* what;
        int uncheckAt;  // -1: never
        int checkAt;
        int lookAt;  // the end of this frame
    };
    const Case cases[] = {{"always erasing", -1, -1, last},
                          {"unchecked from frame 3000", 3000, -1, last},
                          {"unchecked for frames 3001 to 3005", 3000, 3005, 3010}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int first = script->Frames();
        PixelBuffer seen;
        if (c.uncheckAt >= 0)
            script->At(first + c.uncheckAt, [&] { test::PostClick(*form->CheckBox); });
        if (c.checkAt >= 0)
            script->At(first + c.checkAt, [&] { test::PostClick(*form->CheckBox); });
        script->At(first + c.lookAt, [&] { seen = test::Copy(form->Framebuffer()); });
        TypeAndEnter(QStringLiteral("0,5"));
        ASSERT_EQ(seen.Width(), kScreenWidth);

        const std::vector<QPoint> triangle = TrianglePixels(0.5, test::TOfFrame(c.lookAt));
        int triangleBlue = 0;
        for (const QPoint& p : triangle)
            triangleBlue += seen.Pixel(p.x(), p.y()) == clBlue;
        const int blue = test::CountPixels(seen, clBlue);
        if (c.uncheckAt < 0) {
            EXPECT_EQ(blue, 2) << "only the foci";
        } else if (c.checkAt < 0) {
            EXPECT_GT(triangleBlue, int(triangle.size()) * 9 / 10);
            EXPECT_GT(blue, 100'000) << "every triangle since frame 3001 stays";
        } else {
            EXPECT_EQ(triangleBlue, 0) << "erasing resumed";
            EXPECT_GT(blue, 100) << "what frames 3001 to 3005 left";
        }
        form->CheckBox->setChecked(true);
    }
}

TEST_F(DemonstratorTest, EnterDuringARunStartsANestedRunAfterWhichTheOuterOneEndsAtOnce) {
    // The nested run reads the new text; the outer one then ends, composes with the values the
    // nested run left and reads the text again.
    script->At(100, [&] {
        form->Edit1->setText(QStringLiteral("0,3"));
        test::PostKey(*form, Qt::Key_Return, QStringLiteral("\r"));
    });
    TypeAndEnter(QStringLiteral("0,5"));
    EXPECT_EQ(script->Frames(), 101 + FramesOfFullRun());
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_0,3.bmp")});
    const auto picture = PictureFile(QStringLiteral("0,3"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePixels(*picture, ExpectedComposition(0.3)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DemonstratorTest, ANestedRunAndTheOuterRunEachWriteThePicture) {
    // A name that cannot be written makes each write attempt visible as an error of its own.
    script->At(100, [&] { test::PostKey(*form, Qt::Key_Return, QStringLiteral("\r")); });
    TypeAndEnter(QStringLiteral("a/b"));
    EXPECT_EQ(script->Frames(), 101 + FramesOfFullRun());
    ASSERT_EQ(errors.size(), 2);
    for (const QString& error : errors)
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"\u2068F_a/b.bmp\u2069\"")))
            << error.toStdString();
}

TEST_F(DemonstratorTest, TheExitButtonDuringARunLetsTheRunAndItsPictureFinishThenQuits) {
    script->At(50, [&] { test::PostClick(*form->Button2); });
    QTimer::singleShot(0, form.get(), [&] { TypeAndEnter(QStringLiteral("0,5")); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(script->Frames(), FramesOfFullRun());
    const auto picture = PictureFile(QStringLiteral("0,5"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePixels(*picture, ExpectedComposition(0.5)));
}

TEST_F(DemonstratorTest, AnOffsetBeyondADoubleIsReportedAndNothingIsDrawn) {
    Application().OnException = nullptr;  // the application's own message box
    test::MessageBoxCloser boxes;
    const PixelBuffer before = test::Copy(form->Framebuffer());
    TypeAndEnter(QStringLiteral("1e400"));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Floating point overflow")});
    EXPECT_EQ(script->Frames(), 0);
    EXPECT_TRUE(SamePixels(form->Framebuffer(), before));
    EXPECT_FALSE(form->Image1.HasPicture());
    EXPECT_EQ(dir.Files(), QStringList{});

    TypeAndEnter(QStringLiteral("0,5"));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_0,5.bmp")}) << "the program goes on";
}

TEST_F(DemonstratorTest, ATextThatWouldNameAPathElsewhereWritesNothingAnywhere) {
    // The directories exist, so that a path through them would have worked.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_a")));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_..")));
    const QString texts[] = {QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral("a\\b")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        errors.clear();
        TypeAndEnter(text);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot create file \"\u2068F_") + text +
                                         QStringLiteral(".bmp\u2069\". ")))
            << errors[0].toStdString();
        EXPECT_EQ(dir.Files(), QStringList{});
        EXPECT_FALSE(QFile::exists(dir.Path() + QStringLiteral("/../x.bmp")));
        EXPECT_TRUE(SamePixels(form->Image1.Picture(), ExpectedComposition(0)))
            << "the drawing stays";
    }
    errors.clear();
    TypeAndEnter(QStringLiteral("1"));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")}) << "the program goes on";
}

// Where each character of text stands on a line laid out in the font, left to right.
std::vector<qreal> CharacterPositions(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    std::vector<qreal> positions;
    for (int i = 0; i < text.size(); ++i)
        positions.push_back(line.cursorToX(i));
    return positions;
}

TEST_F(DemonstratorTest, ARightToLeftOverrideInTheNameLeavesTheErrorsReasonInOrder) {
    // The box as the application shows it: its label's text, and that text laid out in the
    // label's font, as the label draws it.
    Application().OnException = nullptr;
    QString shown;
    QFont font;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                font = label->font();
            }
            box->done(QMessageBox::Ok);
        }
    });
    reader.start(0);
    // U+202E RIGHT-TO-LEFT OVERRIDE, typed into the field as a key of its own (as an input
    // method types it); "/" makes the name one that fails.
    form->Edit1->setFocus();
    form->Edit1->clear();
    QTest::sendKeyEvent(QTest::Click, form->Edit1, Qt::Key_unknown, QStringLiteral("\u202E"),
                        Qt::NoModifier);
    QTest::keyClicks(form->Edit1, QStringLiteral("a/b"));
    ASSERT_EQ(form->Edit1->text(), QStringLiteral("\u202Ea/b"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);

    const QString name = QStringLiteral("F_\u202Ea/b.bmp");
    const QString reason = QStringLiteral("A file name cannot hold \"/\", \"\\\" or NUL.");
    EXPECT_EQ(shown, QStringLiteral("Cannot create file \"\u2068") + name +
                         QStringLiteral("\u2069\". ") + reason);
    ASSERT_TRUE(shown.endsWith(reason)) << shown.toStdString();
    const std::vector<qreal> x = CharacterPositions(shown, font);
    const int begin = int(shown.size() - reason.size());
    for (int i = begin; i + 1 < int(shown.size()); ++i)
        EXPECT_LT(x[std::size_t(i)], x[std::size_t(i) + 1])
            << "the reason runs right to left at \"" << reason.mid(i - begin, 2).toStdString()
            << "\"";
    EXPECT_LT(x[0], x[std::size_t(begin)]) << "the reason stands after the text's start";
}

// Where the screen shows the window's own pixels: not under a control, not cut out by the
// colour key (where a window system really cuts, the desktop shows through).
bool ShowsTheSurface(const TFrmMain& form, const QPoint& p) {
    return !form.childAt(p) && (form.mask().isEmpty() || form.mask().contains(p));
}

// Turns the text cursor's blinking off for as long as it lives.
class NoCursorBlinking {
public:
    NoCursorBlinking() : flashTime_(QApplication::cursorFlashTime()) {
        QApplication::setCursorFlashTime(0);
    }
    ~NoCursorBlinking() { QApplication::setCursorFlashTime(flashTime_); }
    NoCursorBlinking(const NoCursorBlinking&) = delete;
    NoCursorBlinking& operator=(const NoCursorBlinking&) = delete;

private:
    int flashTime_;
};

// A present goes out right after a frame's blue triangle whenever one is due, and one is due a
// refresh interval after the last. So that frames 1 to 7 each find one due, whatever the
// program presented before, the end of every frame waits two intervals; a flush Qt makes
// for its own reasons (a cursor blink) in between may take a frame's present, so at least half
// of them must show their triangle. What any present shows is a whole triangle or none of it,
// and at the frame's end the framebuffer already has it erased.
TEST_F(DemonstratorTest, TheRunShowsEachHeldTriangleAndItsEndThenTheBackgroundReturns) {
    constexpr int kLooked = 8;
    // The edit's blinking cursor would make Qt flush for its own reasons, taking presents; on a
    // loaded machine that left fewer than half of the frames their own.
    const NoCursorBlinking steadyCursor;
    const auto interval = std::chrono::duration<double>(2 / form->screen()->refreshRate());
    int shown = 0;
    for (int frame = 0; frame < kLooked; ++frame) {
        script->At(frame, [&, frame] {
            SCOPED_TRACE(frame);
            form->WaitForPresentsForTesting();
            const QImage shot = form->screen()->grabWindow(form->winId()).toImage();
            int visible = 0;
            int blueOnScreen = 0;
            int blueInFramebuffer = 0;
            for (const QPoint& p : TrianglePixels(0.5, test::TOfFrame(frame))) {
                if (!ShowsTheSurface(*form, p))
                    continue;
                ++visible;
                blueOnScreen += PixelBuffer::Decode(shot.pixel(p)) == clBlue;
                blueInFramebuffer += form->Framebuffer().Pixel(p.x(), p.y()) == clBlue;
            }
            EXPECT_GT(visible, 1000);
            EXPECT_TRUE(blueOnScreen == 0 || blueOnScreen == visible)
                << blueOnScreen << " of " << visible << " pixels shown";
            EXPECT_EQ(blueInFramebuffer, 0);
            shown += frame > 0 && blueOnScreen == visible;
            std::this_thread::sleep_for(interval);
        });
    }
    TypeAndEnter(QStringLiteral("0,5"));
    EXPECT_GE(shown, kLooked / 2) << "of frames 1 to 7, those that showed their triangle";

    // The end of the run has gone to the screen before the event loop turns...
    const QPoint inDisc(246, 492);  // inside the disc, outside the envelope
    EXPECT_EQ(form->Framebuffer().Pixel(inDisc.x(), inDisc.y()), clYellow);
    EXPECT_EQ(OnScreen(inDisc.x(), inDisc.y()), clYellow);
    const QImage shot = form->screen()->grabWindow(form->winId()).toImage();
    int differences = 0;
    for (int y = 0; y < form->ClientHeight(); ++y)
        for (int x = 0; x < form->ClientWidth(); ++x)
            if (ShowsTheSurface(*form, {x, y}))
                differences +=
                    PixelBuffer::Decode(shot.pixel(x, y)) != form->Framebuffer().Pixel(x, y);
    EXPECT_EQ(differences, 0);

    // ...and the new picture of Image1 brings the background back at the next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Framebuffer().Pixel(inDisc.x(), inDisc.y()), DesktopColors().clMenuBar);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return OnScreen(inDisc.x(), inDisc.y()) == DesktopColors().clMenuBar; }));
    EXPECT_EQ(form->Framebuffer().Pixel(0, 0), clOlive);
}

}  // namespace
}  // namespace tamrin
