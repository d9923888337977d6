/*
 * Builds a window with one button and one edit field, and connects it to the drawing program it
 * holds. A click arrives in Command, which starts the program under the application's handler
 * guard; the program's input is read back from the field through EditText. Layout gives the
 * controls their fonts and places, at creation and again when the dpi changes.
 */
#include "compact_form.h"

#include "accessible.h"
#include "application.h"
#include "control_names.h"
#include "texts.h"
#include "wide_text.h"

#include <oleacc.h>

namespace tamrin::windows::compact {

namespace {

enum ControlId { kButton1 = 1, kEdit1 };

namespace places = compact_places;

}  // namespace

TFrmMain::TFrmMain() : TForm(FormBorder::Sizeable) {
    SetCaption(kWindowCaption);
    SetNormalFrame(places::kNormalFrame.left, places::kNormalFrame.top, places::kNormalFrame.width,
                   places::kNormalFrame.height);
    Button1 = CreateControl(L"BUTTON", places::kButton1.caption, WS_TABSTOP | BS_PUSHBUTTON, 0,
                            Handle(), kButton1);
    Edit1 =
        CreateControl(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, Handle(), kEdit1);
    // No key handlers: Enter in the field does nothing.
    keys_ = std::make_unique<KeyRouting>(std::vector<HWND>{Button1, Edit1}, &focusedControl_);
    // What they do, for a screen reader; the captions stay as they are.
    SetAccessibleText(Button1, [] {
        return AccessibleText{kStartName, kStartDescription, ROLE_SYSTEM_PUSHBUTTON};
    });
    SetAccessibleText(Edit1, [] {
        return AccessibleText{kOffsetFieldName, "Введите число и нажмите кнопку V"};
    });
    Layout();
    focusedControl_ = Button1;
    SetFocus(Button1);
    FinishCreation();
}

TFrmMain::~TFrmMain() {
    // The key routing goes first, while the controls it hooked still exist; the font goes last,
    // once no control can be using it.
    keys_.reset();
    if (Handle())
        DestroyWindow(Handle());
    if (formFont_)
        DeleteObject(formFont_);
}

void TFrmMain::Layout() {
    HFONT font = CreateScaledFont(kFormFont, Dpi());
    for (HWND control : {Button1, Edit1})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Both controls have the new font by now, so the old one is free to go.
    if (formFont_)
        DeleteObject(formFont_);
    formFont_ = font;
    PlaceControl(Button1, places::kButton1.place, Dpi());
    PlaceControl(Edit1, places::kEdit1.place, Dpi());
}

bool TFrmMain::Command(int id, int code) {
    if (id != kButton1 || code != BN_CLICKED)
        return false;
    // RunHandler catches what the run throws, so the click counts as handled even after an error.
    Application().RunHandler([this] { program_.Button1Click(); });
    return true;
}

std::u16string TFrmMain::EditText() const {
    // One more than the length, for the terminating null: "0,5" needs 4 characters. The resize
    // then cuts the string to the 3 actually copied, or to none for an empty field.
    std::wstring text(std::size_t(GetWindowTextLengthW(Edit1)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(Edit1, text.data(), int(text.size()))));
    return U16FromWide(text);
}

void TFrmMain::PaintBackground(TCanvas& canvas) {
    CompactProgram::PaintBackground(canvas, FromColorRef(GetSysColor(COLOR_BTNFACE)));
}

}  // namespace tamrin::windows::compact
