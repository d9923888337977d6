#include "compact_form.h"
#include "run_program.h"

#include "win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // A run takes no messages until it ends: Windows must not put a "not responding" ghost
    // over the window meanwhile.
    DisableProcessWindowsGhosting();
    return tamrin::windows::RunProgram<tamrin::windows::compact::TFrmMain>();
}
