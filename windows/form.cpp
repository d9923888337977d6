#include "form.h"

#include "application.h"
#include "dpi.h"
#include "wide_text.h"

#include <algorithm>
#include <cstring>

namespace tamrin::windows {

namespace {

constexpr wchar_t kFormClass[] = L"TamrinForm";
constexpr double kFallbackRefreshRateHz = 60;

void RegisterFormClass(WNDPROC procedure) {
    // The static initialiser runs once per process, so later forms reuse the class with the
    // procedure given first.
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        // The program's icon, where the executable carries one as resource 1.
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
        if (!windowClass.hIcon)
            windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
        windowClass.lpszClassName = kFormClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

double RefreshRateHz(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    const int rate = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(hwnd, dc);
    // 0 and 1 mean the hardware's default.
    return rate > 1 ? rate : kFallbackRefreshRateHz;
}

}  // namespace

COLORREF ToColorRef(TColor color) {
    // Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211.
    return COLORREF((color >> 16 & 0xFF) | (color & 0xFF00) | (color & 0xFF) << 16);
}

TColor FromColorRef(COLORREF color) {
    return TColor((color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF));
}

TForm::TForm(FormBorder border) : border_(border) {
    RegisterFormClass(&TForm::WindowProcedure);
    const DWORD style =
        WS_CLIPCHILDREN | (border_ == FormBorder::None ? WS_POPUP : WS_OVERLAPPEDWINDOW);
    // WM_NCCREATE arrives during this call and stores hwnd_ through the this pointer, so the
    // result is not needed. If creation fails, hwnd_ is null and the defaults of 96 dpi and 60 Hz
    // stay.
    CreateWindowExW(WS_EX_APPWINDOW, kFormClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr),
                    this);
    if (hwnd_) {
        dpi_ = WindowDpi(hwnd_);
        refreshRateHz_ = RefreshRateHz(hwnd_);
    }
}

TForm::~TForm() {
    if (hwnd_)
        DestroyWindow(hwnd_);
}

int TForm::Width() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    return int(frame.right - frame.left);
}

int TForm::Height() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    return int(frame.bottom - frame.top);
}

void TForm::SetCaption(const std::string& utf8) {
    SetWindowTextW(hwnd_, WideFromUtf8(utf8).c_str());
}

void TForm::SetTransparentColor(TColor color) {
    // The layered style has to be set first: the colour key is refused on a window without it.
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(hwnd_, ToColorRef(color), 0, LWA_COLORKEY);
}

void TForm::SetNormalFrame(int left, int top, int width, int height) {
    // The far edges are scaled as sums, not as scaled sizes. At 120 dpi, left 10 and width 10 give
    // edges 13 and 25, so the width is 12 although Scaled(10) is 13.
    normalFrame_ = RECT{Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
}

void TForm::ShowMaximized() {
    // Without a window manager a maximised window may keep its size: ask for the area too.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // A bordered form with a normal frame is placed there first, so that this is the size it
    // returns to when restored.
    const RECT area = border_ == FormBorder::None || !normalFrame_ ? monitor.rcWork : *normalFrame_;
    SetWindowPos(hwnd_, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
    UpdateWindow(hwnd_);
}

void TForm::InvalidateBackground() {
    // The flag makes the coming WM_PAINT restore the whole background, not just the rectangle
    // Windows asks for. Several calls before that paint merge into one.
    restorePending_ = true;
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, FALSE);
}

void TForm::Present() {
    refresh_.MarkPresented(RefreshInterval::Clock::now());
    if (!hwnd_ || !surface_.Changed())
        return;
    const std::vector<DirtyRect> rects = surface_.TakeChanges();
    const PixelGrid& pixels = surface_.Pixels();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Stride();  // the rows as they lie in memory
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0xFFRRGGBB words are B, G, R, x in memory
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(hwnd_);
    for (const DirtyRect& rect : rects) {
        // The rectangle's rows alone, top-down: SetDIBitsToDevice counts a bottom-up DIB's
        // source rows from the bottom.
        info.bmiHeader.biHeight = -rect.height;
        SetDIBitsToDevice(dc, rect.x, rect.y, DWORD(rect.width), DWORD(rect.height), rect.x, 0, 0,
                          UINT(rect.height), pixels.Scanline(rect.y), &info, DIB_RGB_COLORS);
    }
    ReleaseDC(hwnd_, dc);
    GdiFlush();
}

bool TForm::PresentDue() {
    return refresh_.Due(RefreshInterval::Clock::now(), refreshRateHz_);
}

void TForm::RunAnimation(RunState& state, FrameLoopHooks choices) {
    pacing_.Run(*this, state, Canvas(), choices);
}

void TForm::FinishCreation() {
    // Set before Resize, which would otherwise stop before ClientResized and the first background.
    created_ = true;
    RECT client{};
    GetClientRect(hwnd_, &client);
    Resize(int(client.right), int(client.bottom));
}

LRESULT CALLBACK TForm::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        form->hwnd_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Nothing may unwind through the system's frames that called this; what a message that
    // runs no handler of the program's throws (a paint, a resize out of memory) is shown in the
    // application's error box all the same, rethrown into the handlers' wrapper.
    try {
        return form->Handle(message, wParam, lParam);
    } catch (...) {
        Application().RunHandler([] { throw; });
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT TForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // every pixel comes from the framebuffer
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED)
                Resize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case 0x02E0:  // WM_DPICHANGED
            FollowDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && focusedControl_) {
                SetFocus(focusedControl_);
                return 0;
            }
            break;
        case WM_CHAR:
            Application().RunHandler([&] { KeyPressed(char16_t(wParam)); });
            return 0;
        case WM_COMMAND:
            if (lParam && Command(LOWORD(wParam), HIWORD(wParam)))
                return 0;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush =
                    ControlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_SYSCOLORCHANGE:
            InvalidateBackground();
            break;
        case WM_CLOSE:
            // As the exit button: a run in progress finishes first, then the program ends.
            Application().RunHandler([] { Application().Terminate(); });
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TForm::Paint() {
    PAINTSTRUCT paint;
    BeginPaint(hwnd_, &paint);
    const RECT asked = paint.rcPaint;
    EndPaint(hwnd_, &paint);
    if (!created_)
        return;
    // The first paint shows a window that has lost nothing yet.
    if (restorePending_)
        RestoreBackground();
    else if (paintedOnce_)
        RestoreBackgroundIn(asked);
    paintedOnce_ = true;
    surface_.MarkChanged(int(asked.left), int(asked.top), int(asked.right), int(asked.bottom));
    Present();
}

void TForm::Resize(int width, int height) {
    if (width == surface_.Width() && height == surface_.Height() && created_ && paintedOnce_)
        return;
    surface_.Resize(width, height);
    if (!created_)
        return;
    ClientResized(width, height);
    RestoreBackground();
    Present();
}

void TForm::FollowDpi(int dpi, const RECT* suggested) {
    // Stored first, because SetWindowPos can send WM_SIZE at once and DpiChanged places controls
    // by the new value.
    dpi_ = dpi;
    if (suggested && !IsZoomed(hwnd_))
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (created_)
        DpiChanged();
}

void TForm::RestoreBackground() {
    restorePending_ = false;
    // Painted whole into the kept background, where a partial repaint takes what was exposed,
    // and copied onto the surface.
    const int width = surface_.Width(), height = surface_.Height();
    if (background_.Width() != width || background_.Height() != height)
        background_.Resize(width, height);
    TCanvas canvas(background_);
    PaintBackground(canvas);
    const PixelGrid& from = background_;
    // The same width, so the same rows' stride: the whole store in one copy.
    std::memcpy(surface_.Pixels().Bits(), from.Bits(),
                std::size_t(from.Stride()) * std::size_t(from.Height()) * sizeof(std::uint32_t));
    surface_.MarkChanged(0, 0, width, height);
}

void TForm::RestoreBackgroundIn(const RECT& rect) {
    const int left = std::clamp(int(rect.left), 0, surface_.Width());
    const int right = std::clamp(int(rect.right), left, surface_.Width());
    const int top = std::clamp(int(rect.top), 0, surface_.Height());
    const int bottom = std::clamp(int(rect.bottom), top, surface_.Height());
    if (left == right || top == bottom)
        return;
    // A background that could not be painted at this size (out of memory) is painted whole.
    if (background_.Width() != surface_.Width() || background_.Height() != surface_.Height()) {
        RestoreBackground();
        return;
    }
    const PixelGrid& from = background_;
    PixelGrid& to = surface_.Pixels();
    for (int y = top; y < bottom; ++y)
        std::memcpy(to.Scanline(y) + left, from.Scanline(y) + left,
                    std::size_t(right - left) * sizeof(std::uint32_t));
    surface_.MarkChanged(left, top, right, bottom);
}

}  // namespace tamrin::windows
