#include "demonstrator_form.h"
#include "run_program.h"

#include "win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return tamrin::windows::RunProgram<tamrin::windows::demonstrator::TFrmMain>();
}
