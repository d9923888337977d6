#include "application.h"

#include "box_text.h"
#include "wide_text.h"
#include "win32.h"

namespace tamrin::windows {

TApplication& Application() {
    static TApplication application;
    return application;
}

int TApplication::Run() {
    MSG message;
    while (!quitReceived_ && !ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void TApplication::ProcessMessages() {
    MSG message;
    while (!quitReceived_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The loop that ends on it is Run's, which this may have been called from.
        if (message.message == WM_QUIT) {
            quitReceived_ = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    EndIfTerminated();
}

void TApplication::RunHandler(const std::function<void()>& handler) {
    ++handlerDepth_;
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            ShowError("Unknown error");
        }
    } catch (...) {
        // The error handler itself failed (out of memory): nothing is left to report it with.
    }
    --handlerDepth_;
    EndIfTerminated();
}

void TApplication::HandleException(const std::exception& error) {
    if (OnException)
        OnException(error);
    else
        ShowError(error.what());
}

void TApplication::EndIfTerminated() {
    // The window a run draws on lives until the outermost handler has returned.
    if (!terminated_ || ended_ || handlerDepth_ > 0)
        return;
    ended_ = true;
    if (mainWindow_)
        DestroyWindow(static_cast<HWND>(mainWindow_));
    mainWindow_ = nullptr;
    PostQuitMessage(0);
}

void TApplication::ShowError(const char* text) {
    // The box's own loop dispatches the window's messages meanwhile, handlers included.
    ++handlerDepth_;
    MessageBoxW(static_cast<HWND>(mainWindow_), WrapForMessageBox(WideFromUtf8(text)).c_str(),
                WideFromUtf8(title_).c_str(), MB_OK | MB_ICONERROR);
    --handlerDepth_;
}

}  // namespace tamrin::windows
