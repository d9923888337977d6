#pragma once

// The application object the programs are written against, on Win32: the message loop, the
// handlers' extent, the end of the program and the error box for what escapes a handler.

#include <exception>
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
    void Terminate();
    bool Terminated() const { return terminated_; }
    // True once the main window has been destroyed because of a Terminate.
    bool Ended() const { return ended_; }

    // Runs an event handler so that no exception crosses the window procedure that called it:
    // what escapes goes to HandleException, and the program goes on.
    void RunHandler(const std::function<void()>& handler);
    int HandlerDepth() const { return handlerDepth_; }

    // By default a message box with the error's text; assign OnException to handle it otherwise.
    void HandleException(const std::exception& error);
    std::function<void(const std::exception&)> OnException;

private:
    void EndIfTerminated();
    void ShowError(const char* text);

    std::string title_;
    void* mainWindow_ = nullptr;
    bool terminated_ = false;
    bool ended_ = false;
    bool quitReceived_ = false;  // a WM_QUIT that a handler's message pump took
    int handlerDepth_ = 0;
};

// The one application object of the process.
TApplication& Application();

}  // namespace tamrin::windows
