#pragma once

#include "control_places.h"
#include "win32.h"

#include <functional>
#include <string>
#include <vector>

namespace tamrin::windows {

// A child window of a system class (L"BUTTON", L"EDIT") or of the panel's, with its caption.
HWND CreateControl(const wchar_t* windowClass, std::string_view caption, DWORD style,
                   DWORD extendedStyle, HWND parent, int id);
// Moves the control to its place at the parent's dpi.
void PlaceControl(HWND control, const ControlPlace& place, int dpi);

// The font, scaled from 96 dpi to dpi.
HFONT CreateScaledFont(const ControlFont& font, int dpi);

// The registered class of a panel: the button face colour inside a raised outer and a lowered
// inner bevel. It hands its children's colour questions (WM_CTLCOLOR*) to its own parent.
const wchar_t* PanelClass();

// The keyboard of a window's controls, taken in each control's own window procedure so that
// every message loop (a run's, a message box's, a test's) delivers it: Tab and Shift+Tab move
// the focus along the tab order, and a control's typed characters go to its key handler first.
class KeyRouting {
public:
    // tabOrder: the controls Tab visits, in order. focused: kept up to date with the control
    // that has the focus.
    KeyRouting(std::vector<HWND> tabOrder, HWND* focused);
    ~KeyRouting();
    KeyRouting(const KeyRouting&) = delete;
    KeyRouting& operator=(const KeyRouting&) = delete;

    // The control's characters reach handler before the control sees them (unchanged).
    void SetKeyHandler(HWND control, std::function<void(char16_t)> handler);

private:
    struct Route {
        KeyRouting* routing;
        HWND control;
        std::function<void(char16_t)> handler;
    };
    static LRESULT CALLBACK ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR id, DWORD_PTR data);
    void MoveFocus(HWND from, bool backwards);

    std::vector<HWND> tabOrder_;
    HWND* focused_;
    std::vector<Route*> routes_;
};

}  // namespace tamrin::windows
