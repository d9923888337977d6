// Offsets near 1 whose run reaches a frame where the altitude through R and H is so nearly
// vertical that its intersection with the circle fails: in both programs the run stops at that
// frame with the application's error box, and the program goes on.

#include "compact_form.h"
#include "demonstrator_form.h"

#include "application.h"
#include "composition.h"
#include "figure.h"
#include "gui_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tamrin {
namespace {

using test::FrameScript;
using test::FramesOfFullRun;
using test::SamePixels;

struct FailingOffset {
    const char* text;
    // Those the run completes before the failing one: the frames before the first at which the
    // altitude through R and H is vertical (20, 10 and 6283 for these offsets).
    int frames = test::FrameOfVerticalAltitude(ParseOffset(text));
};

const FailingOffset kFailingOffsets[] = {{"0,9998"}, {"0,99995"}, {"0,999999999999"}};

const QString kInvalid = QStringLiteral("Invalid floating point operation");

// The application's own error handler, with its message box, as the user meets it.
class FloatingPointErrorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Application().OnException) << "the default handler";
        boxes = std::make_unique<test::MessageBoxCloser>();
    }
    void TearDown() override { boxes.reset(); }

    // A program's window as it starts, its runs without the pause.
    template <typename Form>
    static std::unique_ptr<Form> ShownForm() {
        auto form = std::make_unique<Form>();
        if (!test::ShowMaximizedAndActivate(*form))
            return nullptr;
        QCoreApplication::processEvents();
        return form;
    }

    // The run just ended with one more box, the error's, after the frames before the failing one.
    void ExpectTheErrorAfter(const FailingOffset& offset, int framesRun) {
        ASSERT_EQ(boxes->Texts().size(), ++boxesShown);
        EXPECT_EQ(boxes->Texts().back(), kInvalid);
        EXPECT_EQ(boxes->Titles().back(), QStringLiteral("Tamrin"));
        EXPECT_EQ(framesRun, offset.frames);
    }

    test::InTemporaryDirectory dir;
    std::unique_ptr<test::MessageBoxCloser> boxes;
    qsizetype boxesShown = 0;
};

TEST_F(FloatingPointErrorTest, TheDemonstratorReportsTheErrorAndWritesNoPicture) {
    const auto form = ShownForm<demonstrator::TFrmMain>();
    ASSERT_TRUE(form);
    FrameScript script(*form);

    for (const FailingOffset& offset : kFailingOffsets) {
        SCOPED_TRACE(offset.text);
        ASSERT_GT(offset.frames, 0) << "the run reaches a vertical altitude";
        const int framesBefore = script.Frames();
        const PixelBuffer pictureBefore = test::Copy(form->Image1.Picture());
        form->Edit1->setFocus();
        form->Edit1->setText(QString::fromUtf8(offset.text));
        QTest::keyClick(form->Edit1, Qt::Key_Return);

        ExpectTheErrorAfter(offset, script.Frames() - framesBefore);
        EXPECT_EQ(dir.Files(), QStringList{}) << "no picture file";
        EXPECT_TRUE(SamePixels(form->Image1.Picture(), pictureBefore)) << "no composition drawn";
    }

    // The program goes on: the next run is whole, and its picture is the first one drawn.
    form->Edit1->setText(QStringLiteral("0,5"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(boxes->Texts().size(), boxesShown) << boxes->Texts().join(u'\n').toStdString();
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_0,5.bmp")});
    const PixelBuffer& picture = form->Image1.Picture();
    PixelBuffer expected(picture.Width(), picture.Height(), clWhite);
    test::DrawComposition(ComputeFigureLayout(form->Width(), form->Height(), 0.5), 0.5, expected);
    EXPECT_TRUE(SamePixels(picture, expected));
}

TEST_F(FloatingPointErrorTest, TheCompactVariantReportsTheErrorAndGoesOn) {
    const auto form = ShownForm<compact::TFrmMain>();
    ASSERT_TRUE(form);
    FrameScript script(*form);
    const auto start = [&](const QString& text) {
        const int framesBefore = script.Frames();
        form->Edit1->setText(text);
        form->Button1->click();
        return script.Frames() - framesBefore;
    };

    for (const FailingOffset& offset : kFailingOffsets) {
        SCOPED_TRACE(offset.text);
        ASSERT_GT(offset.frames, 0) << "the run reaches a vertical altitude";
        ExpectTheErrorAfter(offset, start(QString::fromUtf8(offset.text)));
    }

    EXPECT_EQ(start(QStringLiteral("0,5")), FramesOfFullRun());
    EXPECT_EQ(boxes->Texts().size(), boxesShown) << boxes->Texts().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tamrin
