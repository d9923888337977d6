#include "dpi.h"

namespace tamrin::windows {

namespace {

// Looked up at run time: older Windows (and older Wine) lack them.
template <typename Function>
Function UserFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (const auto setContext = UserFunction<SetContext>("SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _AWARE, as the API spells them.
        if (setContext(reinterpret_cast<HANDLE>(LONG_PTR(-4))) ||
            setContext(reinterpret_cast<HANDLE>(LONG_PTR(-3))))
            return;
        // Refused also when the manifest has set the awareness already.
        if (GetLastError() == ERROR_ACCESS_DENIED)
            return;
    }
    SetProcessDPIAware();
}

int WindowDpi(HWND hwnd) {
    using GetForWindow = UINT(WINAPI*)(HWND);
    if (const auto forWindow = UserFunction<GetForWindow>("GetDpiForWindow")) {
        if (const UINT dpi = forWindow(hwnd))
            return int(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace tamrin::windows
