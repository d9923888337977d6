// The window tests' program. With --probe FOLDER it only shows both windows, notes the sizes
// they take on this screen and the colours they are drawn with, and writes the Linux runs to
// make for them (reference_runs.h); run_gui_tests.sh does that first.

#include "application.h"
#include "compact_form.h"
#include "demonstrator_form.h"
#include "dpi.h"
#include "gui_driver.h"
#include "reference_runs.h"
#include "wide_text.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace tamrin::windows;

// Shown maximised; the size it settles at once the window manager has had its say.
template <typename Form>
void MaximisedSize(int& width, int& height) {
    Form form;
    Application().SetMainWindow(form.Handle());
    form.ShowMaximized();
    test::PumpUntil([&] { return IsZoomed(form.Handle()) && IsWindowVisible(form.Handle()); },
                    60'000);
    // Settled when a round trip to the window system brings no further change.
    for (int round = 0; round < 50; ++round) {
        const int w = form.Width(), h = form.Height();
        RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        bool painted = false;
        test::PumpUntil([&] { return painted = !GetUpdateRect(form.Handle(), nullptr, FALSE); },
                        10'000);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Application().ProcessMessages();
        if (painted && w == form.Width() && h == form.Height() && round > 2)
            break;
    }
    width = form.Width();
    height = form.Height();
}

int Probe(const char* folder) {
    test::ProbedSizes sizes;
    MaximisedSize<demonstrator::TFrmMain>(sizes.demonstratorWidth, sizes.demonstratorHeight);
    MaximisedSize<compact::TFrmMain>(sizes.compactOuterWidth, sizes.compactOuterHeight);
    sizes.menuBar = FromColorRef(GetSysColor(COLOR_MENUBAR));
    sizes.buttonFace = FromColorRef(GetSysColor(COLOR_BTNFACE));
    if (!test::WriteProbe(WideFromUtf8(folder), sizes)) {
        std::fprintf(stderr, "cannot write into %s\n", folder);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    BecomeDpiAware();
    InitCommonControls();
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0)
        return Probe(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    const test::UnexpectedBoxWatcher boxes;
    return RUN_ALL_TESTS();
}
