#pragma once

// The application object the programs are written against, on Win32: the message loop, the
// handlers' extent, the end of the program and the error box for what escapes a handler.

#include "handler_scope.h"

#include <functional>
#include <string>

namespace tamrin::windows {

class TApplication {
public:
    // The caption of the application's message boxes.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // The window whose end ends the program, and which owns the error boxes. Ending the program
    // destroys it.
    void SetMainWindow(void* hwnd) { mainWindow_ = hwnd; }
    void* MainWindow() const { return mainWindow_; }

    // Runs the message loop until the program ends; returns the exit status.
    int Run();

    // Hands every pending message to its window, then returns; handlers run from inside.
    void ProcessMessages();

    // The program ends once control is back in the message loop: a handler that is running, and
    // every handler it was called from, go on to their end first, message boxes included.
    void Terminate() { nesting_.Terminate(); }
    bool Terminated() const { return nesting_.Terminated(); }
    // True once the main window has been destroyed because of a Terminate.
    bool Ended() const { return nesting_.Ended(); }

    // Runs an event handler so that no exception crosses the window procedure that called it:
    // what escapes is shown in an error box, and the program goes on.
    void RunHandler(const std::function<void()>& handler) { nesting_.Run(handler); }
    int HandlerDepth() const { return nesting_.Depth(); }

private:
    friend class HandlerNesting<TApplication>;
    void ShowError(const char* text);
    void EndProgram();

    std::string title_;
    void* mainWindow_ = nullptr;
    HandlerNesting<TApplication> nesting_{*this};
    bool quitReceived_ = false;  // a WM_QUIT that a handler's message pump took
};

// The one application object of the process.
TApplication& Application();

}  // namespace tamrin::windows
