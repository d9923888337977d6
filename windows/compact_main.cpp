#include "application.h"
#include "compact_form.h"
#include "dpi.h"
#include "texts.h"

#include "win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tamrin::windows;
    BecomeDpiAware();
    // A run takes no messages until it ends: Windows must not put a "not responding" ghost
    // over the window meanwhile.
    DisableProcessWindowsGhosting();
    InitCommonControls();
    Application().SetTitle(tamrin::kApplicationTitle);
    compact::TFrmMain form;
    Application().SetMainWindow(form.Handle());
    form.ShowMaximized();
    return Application().Run();
}
