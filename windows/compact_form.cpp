#include "compact_form.h"

#include "accessible.h"
#include "application.h"
#include "control_names.h"
#include "texts.h"
#include "wide_text.h"

#include <oleacc.h>

namespace tamrin::windows {

namespace {

enum ControlId { kButton1 = 1, kEdit1 };

constexpr ControlPlace kButton1Place{984, 0, 25, 25};
constexpr ControlPlace kEdit1Place{856, 0, 121, 21};

}  // namespace

CompactForm::CompactForm() : TForm(FormBorder::Sizeable) {
    SetCaption(kWindowCaption);
    SetNormalFrame(2, 268, 1017, 480);
    Button1 = CreateControl(L"BUTTON", "V", WS_TABSTOP | BS_PUSHBUTTON, 0, Handle(), kButton1);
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

CompactForm::~CompactForm() {
    keys_.reset();
    if (Handle())
        DestroyWindow(Handle());
    if (formFont_)
        DeleteObject(formFont_);
}

void CompactForm::Layout() {
    HFONT font = CreateScaledFont(L"MS Sans Serif", 11, false, Dpi());
    for (HWND control : {Button1, Edit1})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (formFont_)
        DeleteObject(formFont_);
    formFont_ = font;
    PlaceControl(Button1, kButton1Place, Dpi());
    PlaceControl(Edit1, kEdit1Place, Dpi());
}

bool CompactForm::Command(int id, int code) {
    if (id != kButton1 || code != BN_CLICKED)
        return false;
    Application().RunHandler([this] { program_.Button1Click(); });
    // The window shows the end of its run before it takes the next message.
    Present();
    return true;
}

std::u16string CompactForm::EditText() const {
    std::wstring text(std::size_t(GetWindowTextLengthW(Edit1)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(Edit1, text.data(), int(text.size()))));
    return U16FromWide(text);
}

void CompactForm::PaintBackground(TCanvas& canvas) {
    CompactProgram::PaintBackground(canvas, FromColorRef(GetSysColor(COLOR_BTNFACE)));
}

}  // namespace tamrin::windows
