#pragma once

// A program's start on Win32, for both programs' WinMains and the benchmark, which starts the
// demonstrator as its WinMain does.

#include "application.h"
#include "dpi.h"
#include "texts.h"

#include "win32.h"

#include <memory>

namespace tamrin::windows {

// The process ready for the program's window (the dpi it is drawn at, the common controls, the
// title), then the window, the application's main one, shown maximised.
template <typename Form>
std::unique_ptr<Form> StartProgram() {
    BecomeDpiAware();
    InitCommonControls();
    Application().SetTitle(kApplicationTitle);
    auto form = std::make_unique<Form>();
    Application().SetMainWindow(form->Handle());
    form->ShowMaximized();
    return form;
}

// The program until it ends; returns the exit code.
template <typename Form>
int RunProgram() {
    const std::unique_ptr<Form> form = StartProgram<Form>();
    return Application().Run();
}

}  // namespace tamrin::windows
