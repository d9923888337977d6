/*
 * Creates, places and fonts child controls, paints the bevelled panel that can hold some of them,
 * and routes the keyboard among them. Sizes are given at 96 dpi and scaled on use. The routing
 * hooks each control's window procedure with a small record that leads back to the shared tab
 * order and focus variable, so both must stay valid until the hooks are removed.
 */
#include "controls.h"

#include "application.h"
#include "wide_text.h"

#include <algorithm>

namespace tamrin::windows {

namespace {

constexpr wchar_t kPanelClass[] = L"TamrinPanel";
// Together with ControlProcedure this identifies the hook, so setting and removing it must use the
// same value.
constexpr UINT_PTR kRoutingId = 1;

LRESULT CALLBACK PanelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Claims the background as erased: WM_PAINT fills the whole client area anyway, and
            // erasing first would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &client, BDR_RAISEDOUTER | BDR_SUNKENINNER, BF_RECT);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // A control asks its direct parent for its colours. Passing the question up lets the
            // form answer for a control inside the panel, and its brush is returned unchanged.
            return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateControl(const wchar_t* windowClass, std::string_view caption, DWORD style,
                   DWORD extendedStyle, HWND parent, int id) {
    // The control starts with no size and stays unseen until PlaceControl gives it one. For a
    // child window the menu argument carries the control's id.
    return CreateWindowExW(
        extendedStyle, windowClass, WideFromUtf8(caption).c_str(), WS_CHILD | WS_VISIBLE | style, 0,
        0, 0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

void PlaceControl(HWND control, const ControlPlace& place, int dpi) {
    // At 144 dpi a left of 100 becomes 100 * 144 / 96 = 150.
    SetWindowPos(control, nullptr, MulDiv(place.left, dpi, 96), MulDiv(place.top, dpi, 96),
                 MulDiv(place.width, dpi, 96), MulDiv(place.height, dpi, 96),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT CreateScaledFont(const ControlFont& font, int dpi) {
    // A negative height is the characters' own, without the internal leading.
    return CreateFontW(-MulDiv(font.pixelHeight, dpi, 96), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                       FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       WideFromUtf8(font.face).c_str());
}

const wchar_t* PanelClass() {
    // The static's initialiser registers the class on the first call only; later calls just return
    // the name.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = PanelProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.lpszClassName = kPanelClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    return kPanelClass;
}

KeyRouting::KeyRouting(std::vector<HWND> tabOrder, HWND* focused)
    : tabOrder_(std::move(tabOrder)), focused_(focused) {
    for (HWND control : tabOrder_) {
        // Allocated one by one because the hook keeps the record's address, which must not move as
        // routes_ grows.
        auto* route = new Route{this, control, {}};
        routes_.push_back(route);
        SetWindowSubclass(control, &KeyRouting::ControlProcedure, kRoutingId,
                          reinterpret_cast<DWORD_PTR>(route));
    }
}

KeyRouting::~KeyRouting() {
    for (Route* route : routes_) {
        // A control destroyed earlier has no hook left to remove. A live one is unhooked before
        // its record is deleted, since its next message would otherwise use freed memory.
        if (IsWindow(route->control))
            RemoveWindowSubclass(route->control, &KeyRouting::ControlProcedure, kRoutingId);
        delete route;
    }
}

void KeyRouting::SetKeyHandler(HWND control, std::function<void(char16_t)> handler) {
    // Replaces any earlier handler; a control outside the tab order has no record, and the call
    // then does nothing.
    for (Route* route : routes_)
        if (route->control == control)
            route->handler = std::move(handler);
}

LRESULT CALLBACK KeyRouting::ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR /*id*/, DWORD_PTR data) {
    auto* route = reinterpret_cast<Route*>(data);
    switch (message) {
        case WM_SETFOCUS:
            *route->routing->focused_ = hwnd;
            break;
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
                route->routing->MoveFocus(hwnd, GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\t')
                return 0;  // moved the focus at its key-down
            if (route->handler) {
                // The handler may run a whole run, and may destroy nothing this still uses.
                const std::function<void(char16_t)> handler = route->handler;
                Application().RunHandler([&] { handler(char16_t(wParam)); });
                // The handler may have ended with the window destroyed, and then there is no
                // control to pass the character to. Otherwise it goes on to the control as typed.
                if (!IsWindow(hwnd))
                    return 0;
            }
            break;
        case WM_GETDLGCODE:
            // Tab is the control's own: it moves the focus here, not in a dialog manager.
            return DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTTAB;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void KeyRouting::MoveFocus(HWND from, bool backwards) {
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    if (at == tabOrder_.end() || tabOrder_.empty())
        return;
    const std::size_t count = tabOrder_.size();
    const std::size_t index = std::size_t(at - tabOrder_.begin());
    // Tries the other controls once each, wrapping round: of 5, going back from index 0 gives (0 +
    // 5 - 1) % 5 = 4. Hidden and disabled ones are passed over, and if none qualifies the focus
    // stays.
    for (std::size_t step = 1; step < count; ++step) {
        const std::size_t next =
            backwards ? (index + count - step) % count : (index + step) % count;
        HWND candidate = tabOrder_[next];
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
            SetFocus(candidate);
            return;
        }
    }
}

}  // namespace tamrin::windows
