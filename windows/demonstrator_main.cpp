#include "application.h"
#include "demonstrator_form.h"
#include "dpi.h"
#include "texts.h"

#include "win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tamrin::windows;
    BecomeDpiAware();
    InitCommonControls();
    Application().SetTitle(tamrin::kApplicationTitle);
    demonstrator::TFrmMain form;
    Application().SetMainWindow(form.Handle());
    form.ShowMaximized();
    return Application().Run();
}
