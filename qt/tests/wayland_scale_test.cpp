// Qt's own scaling on top of an output's: run by with_wayland.sh on sway with the output at
// scale 2 (TAMRIN_TEST_OUTPUT_SCALE) and QT_SCALE_FACTOR=1.5, a device-pixel ratio of 3. A
// window of whole logical pixels then has a framebuffer whose size need not be a multiple of
// the output's scale, which a Wayland buffer of that scale must be.

#include "compact_form.h"
#include "demonstrator_form.h"

#include "desktop_colors.h"
#include "gui_support.h"
#include "program_identity.h"
#include "test_program_needs.h"
#include "window_system.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tamrin {
namespace {

// It tests sway with its output at scale 2, which its harness starts.
const test::DeclareTestProgramNeeds kNeeds({
    .harnessVariable = "TAMRIN_TEST_OUTPUT_SCALE",
    .harnessCommand = "TAMRIN_TEST_OUTPUT_SCALE=2 tests/with_wayland.sh sway env "
                      "QT_SCALE_FACTOR=1.5 PROGRAM (ctest -R WaylandScaleTest)",
});

constexpr qreal kRatio = 3;

class FractionalScaleTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TAMRIN_TEST_OUTPUT_SCALE") != QStringLiteral("2") ||
            QGuiApplication::platformName() != QStringLiteral("wayland"))
            GTEST_SKIP() << "run by with_wayland.sh sway at output scale 2, QT_SCALE_FACTOR=1.5";
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), kRatio)
            << "QT_SCALE_FACTOR=1.5 on an output of scale 2";
    }

    // Shown maximised, once its framebuffer has the window's device size, which must be odd
    // for the case at hand.
    void Show(TForm& form) {
        form.ShowMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
        ASSERT_TRUE(test::WaitUntil([&] { return test::FollowsRatio(form, kRatio); }));
        ASSERT_TRUE(form.ClientWidth() % 2 != 0 || form.ClientHeight() % 2 != 0)
            << form.ClientWidth() << "x" << form.ClientHeight();
    }
};

TEST_F(FractionalScaleTest, TheCompactWindowAndItsRunReachTheScreen) {
    AnnounceProgram(Program::kCompact);
    compact::TFrmMain form;
    Show(form);
    EXPECT_TRUE(test::CompactWindowIsShown(form));
    form.Button1->click();
    EXPECT_TRUE(test::ScreenHasColoursOf(form, test::kCompactEnding));
    EXPECT_TRUE(form.PresentsFromItsOwnThreadForTesting()) << "buffers of a size it can show";
}

// The borderless window covers the output: its backdrop shows in the middle of the screen.
TEST_F(FractionalScaleTest, TamrinsBackdropReachesTheScreen) {
    AnnounceProgram(Program::kDemonstrator);
    demonstrator::TFrmMain form;
    Show(form);
    EXPECT_TRUE(test::WaitUntil([&] {
        const QImage shot = test::ScreenShot(form);
        return !shot.isNull() &&
               PixelBuffer::Decode(shot.pixel(shot.width() / 2, shot.height() / 2)) ==
                   DesktopColors().clMenuBar;
    }));
    EXPECT_TRUE(form.PresentsFromItsOwnThreadForTesting()) << "buffers of a size it can show";
}

}  // namespace
}  // namespace tamrin
