// TamrinCompact's window on a real X server (Xvfb), run by with_xvfb.sh with no window manager
// and with openbox; TAMRIN_TEST_WINDOW_MANAGER says which. Skipped on any other platform.

#include "frm_main.h"

#include "application.h"
#include "gui_support.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tamrin {
namespace {

using compact::TFrmMain;

class CompactOnX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server: run by with_xvfb.sh";
        form.SetBusyWaitIterationsForTesting(0);
    }

    static bool WindowManagerRuns() {
        return qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER") != QStringLiteral("none");
    }

    TFrmMain form;
};

// Nobody maximises a window when no window manager runs: the window takes the whole area
// itself. Under a window manager it is maximised below a title bar and keeps the size it
// returns to.
TEST_F(CompactOnX11Test, TheMaximisedWindowCoversTheScreenWithOrWithoutAWindowManager) {
    const QRect area = form.screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1280, 1024));
    form.ShowMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(test::WaitUntil([&] {
        return form.frameGeometry() == area && form.ClientWidth() == form.width() &&
               form.ClientHeight() == form.height();
    })) << "frame "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height() << ", surface "
        << form.ClientWidth() << "x" << form.ClientHeight();
    EXPECT_TRUE(form.isMaximized());
    if (WindowManagerRuns())
        EXPECT_LT(form.geometry().height(), area.height()) << "below a title bar";
    else
        EXPECT_EQ(form.geometry(), area);

    // The run lays the figure out from the outer size, the whole screen: S = 1024 - 40.
    form.Button1->click();
    const PixelBuffer& surface = form.Framebuffer();
    int right = -1;
    for (int x = 0; x < surface.Width(); ++x)
        if (surface.Pixel(x, 492) == clRed)
            right = x;
    EXPECT_EQ(right + 1, 1024 - 40);

    if (WindowManagerRuns()) {
        form.showNormal();
        EXPECT_TRUE(test::WaitUntil([&] { return form.size() == QSize(1017, 480); }))
            << form.width() << "x" << form.height();
    }
}

}  // namespace
}  // namespace tamrin
