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
    while (!quitReceived_ && !Ended()) {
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

void TApplication::EndProgram() {
    // The window a run draws on lives until the outermost handler has returned.
    if (mainWindow_)
        DestroyWindow(static_cast<HWND>(mainWindow_));
    mainWindow_ = nullptr;
    PostQuitMessage(0);
}

void TApplication::ShowError(const char* text) {
    // The box's own loop dispatches the window's messages meanwhile, handlers included: the
    // handler's extent holds until it is closed.
    MessageBoxW(static_cast<HWND>(mainWindow_), WrapForMessageBox(WideFromUtf8(text)).c_str(),
                WideFromUtf8(title_).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace tamrin::windows
