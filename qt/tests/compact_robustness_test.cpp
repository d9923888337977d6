// TamrinCompact under hostile input and faults: texts of every kind in the field, windows too
// small for the figure, a close request during a run, many runs in a row.

#include "compact_form.h"

#include "application.h"
#include "figure.h"
#include "gui_support.h"
#include "memory_use.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tamrin {
namespace {

using compact::TFrmMain;
using test::FrameScript;
using test::FramesOfFullRun;
using test::SamePixels;

class CompactRobustnessTest : public testing::Test {
protected:
    void SetUp() override {
        Application().OnException = [this](const std::exception& error) { errors << error.what(); };
    }
    void TearDown() override { Application().OnException = nullptr; }

    // A new maximised window, as the program starts with.
    static std::unique_ptr<TFrmMain> MaximisedForm() {
        auto form = std::make_unique<TFrmMain>();
        if (!test::ShowMaximizedAndActivate(*form))
            return nullptr;
        QCoreApplication::processEvents();
        return form;
    }

    static void Start(TFrmMain& form, const QString& text) {
        form.Edit1->setText(text);
        form.Button1->click();
    }

    // What the first run with this text leaves on a new window.
    const PixelBuffer& Drawn(const QString& text) {
        auto known = drawn.find(text);
        if (known == drawn.end()) {
            auto form = MaximisedForm();
            Start(*form, text);
            known = drawn.emplace(text, test::Copy(form->Framebuffer())).first;
        }
        return known->second;
    }

    test::InTemporaryDirectory dir;
    QStringList errors;
    std::map<QString, PixelBuffer> drawn;
};

// Whatever the field holds, a run draws the figure of the offset it reads (0 for anything that
// is not a number in range) and writes nothing, or reports an offset beyond a double and draws
// nothing; it never crashes.
TEST_F(CompactRobustnessTest, EveryTextDrawsItsOffsetsFigureOrIsReported) {
    struct Case {
        const char* what;
        QString text;
        QString plain;  // a plain text of the same offset
        bool overflows = false;
    };
    const QString zero;
    const Case cases[] = {
        {"path", QStringLiteral("../../x/y"), zero},
        {"control characters", QStringLiteral("\t\n\x01\x1b\x7f") + QChar(u'\0'), zero},
        {"non-Latin letters", QStringLiteral("эллипс 椭圆 אליפסה \U0001F642"), zero},
        {"lone surrogates", QString(QChar(0xD800)) + QStringLiteral("0.5") + QChar(0xDC00), zero},
        {"300 digits", QStringLiteral("9").repeated(300), zero},
        {"more than the field holds", QStringLiteral("0").repeated(40000), zero},
        {"a long fraction", QStringLiteral("0,") + QStringLiteral("5").repeated(5000),
         QStringLiteral("0.5555555555555555555555")},
        {"offset just below 1", QStringLiteral("0,9999999999"), QStringLiteral("0.9999999999")},
        {"offset near -1", QStringLiteral(" -0,999"), QStringLiteral("-0.999")},
        {"nan", QStringLiteral("nan"), zero},
        {"beyond a double", QStringLiteral("1e400"), zero, true},
        {"400 digits", QStringLiteral("9").repeated(400), zero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        auto form = MaximisedForm();
        ASSERT_TRUE(form);
        FrameScript script(*form);
        const PixelBuffer before = test::Copy(form->Framebuffer());
        Start(*form, c.text);
        if (c.overflows) {
            EXPECT_EQ(errors, QStringList{QStringLiteral("Floating point overflow")});
            EXPECT_EQ(script.Frames(), 0);
            EXPECT_TRUE(SamePixels(form->Framebuffer(), before)) << "nothing drawn";
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            EXPECT_EQ(script.Frames(), FramesOfFullRun());
            EXPECT_TRUE(SamePixels(form->Framebuffer(), Drawn(c.plain)));
        }
        EXPECT_EQ(dir.Files(), QStringList{}) << "the compact variant writes no file";
    }
}

// With S = min(width, height) - 40 <= 0 the figure lies at coordinates <= 0: nothing but row 0
// and column 0 may change, and nothing crashes.
TEST_F(CompactRobustnessTest, AWindowSmallerThanTheFigureDrawsOnlyWithinItsSurface) {
    const QSize sizes[] = {{39, 39}, {20, 30}, {1, 1}, {40, 40}, {300, 39}, {39, 300}, {41, 41}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        errors.clear();
        TFrmMain form;
        FrameScript script(form);
        form.setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(test::ShowAndActivate(form));
        QCoreApplication::processEvents();
        ASSERT_EQ(form.Width(), size.width());
        ASSERT_EQ(form.Height(), size.height());
        const PixelBuffer background = test::Copy(form.Framebuffer());

        Start(form, QStringLiteral("0,5"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(script.Frames(), FramesOfFullRun());
        if (ComputeFigureLayout(size.width(), size.height(), 0.5).S > 0)
            continue;
        const PixelBuffer& surface = form.Framebuffer();
        ASSERT_EQ(surface.Width(), background.Width());
        EXPECT_EQ(test::CountChangedBeyondRowAndColumnZero(surface, background), 0);
    }
}

// A close request waits in the queue like any other input while the run cannot be interrupted;
// once the run has ended, it ends the program.
TEST_F(CompactRobustnessTest, ACloseRequestDuringARunEndsTheProgramOnceTheRunIsOver) {
    const PixelBuffer& expected = Drawn(QStringLiteral("0,5"));
    auto form = MaximisedForm();
    ASSERT_TRUE(form);
    FrameScript script(*form);
    script.At(100, [&] { QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent); });
    QTimer::singleShot(0, form.get(), [&] { Start(*form, QStringLiteral("0,5")); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(script.Frames(), FramesOfFullRun());
    EXPECT_TRUE(SamePixels(form->Framebuffer(), expected)) << "the run finished its drawing";
}

// Twenty runs in a row: each draws what the first did (after the first, O and H are marked in
// navy), and the memory in use after the fifth is what it is after the twentieth.
TEST_F(CompactRobustnessTest, TwentyRunsInARowKeepTheMemoryFlat) {
    auto form = MaximisedForm();
    ASSERT_TRUE(form);
    FrameScript script(*form);
    test::MemoryUse afterFifth;
    PixelBuffer second;
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        Start(*form, QStringLiteral("0,5"));
        if (run == 2) {
            second = test::Copy(form->Framebuffer());
        } else if (run > 2) {
            ASSERT_TRUE(SamePixels(form->Framebuffer(), second));
        }
        QCoreApplication::processEvents();
        if (run == 5)
            afterFifth = test::MemoryUse::Now();
    }
    const test::MemoryUse afterTwentieth = test::MemoryUse::Now();
    test::Record(afterFifth, afterTwentieth);
    EXPECT_TRUE(test::Flat(afterFifth, afterTwentieth));
    EXPECT_EQ(script.Frames(), 20 * FramesOfFullRun());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tamrin
