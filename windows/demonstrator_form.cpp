#include "demonstrator_form.h"

#include "application.h"
#include "control_names.h"
#include "picture_file.h"
#include "texts.h"
#include "wide_text.h"

#include <oleacc.h>

#include <algorithm>
#include <string>

namespace tamrin::windows {

namespace {

enum ControlId { kButton1 = 1, kEdit1, kPanel1, kMemo, kCheckBox, kButton2 };

constexpr ControlPlace kButton1Place{8, 168, 65, 25};
constexpr ControlPlace kEdit1Place{8, 120, 65, 21};
constexpr ControlPlace kPanel1Place{744, 0, 265, 737};
constexpr ControlPlace kMemoPlace{8, 8, 249, 721};
constexpr ControlPlace kCheckBoxPlace{8, 144, 65, 17};
constexpr ControlPlace kButton2Place{8, 88, 65, 25};

// A font a control may still hold is deleted only once the control has its new one.
void ReplaceFont(HFONT& font, HFONT replacement) {
    if (font)
        DeleteObject(font);
    font = replacement;
}

// The width a check box needs for its box and its whole caption in its font.
int CheckBoxWidth(HWND checkBox, HFONT font) {
    wchar_t caption[64] = {};
    const int length = GetWindowTextW(checkBox, caption, 64);
    HDC dc = GetDC(checkBox);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption, length, &text);
    SelectObject(dc, old);
    ReleaseDC(checkBox, dc);
    return int(text.cx) + GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 3;
}

}  // namespace

DemonstratorForm::DemonstratorForm() : TForm(FormBorder::None) {
    SetCaption(kWindowCaption);
    SetTransparentColor(clOlive);
    menuBar_ = FromColorRef(GetSysColor(COLOR_MENUBAR));
    menuBarBrush_ = CreateSolidBrush(ToColorRef(menuBar_));
    memoBrush_ = CreateSolidBrush(ToColorRef(clYellow));
    Shape1.Brush.Color = menuBar_;
    CreateControls();
    FinishCreation();
    FormCreate();
}

DemonstratorForm::~DemonstratorForm() {
    keys_.reset();
    if (Handle())
        DestroyWindow(Handle());
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(menuBarBrush_), static_cast<HGDIOBJ>(memoBrush_),
                           static_cast<HGDIOBJ>(formFont_), static_cast<HGDIOBJ>(memoFont_)})
        if (object)
            DeleteObject(object);
}

void DemonstratorForm::CreateControls() {
    const HWND form = Handle();
    Button1 = CreateControl(L"BUTTON", "Start", WS_TABSTOP | BS_PUSHBUTTON, 0, form, kButton1);
    Edit1 = CreateControl(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, form, kEdit1);
    Panel1 = CreateControl(PanelClass(), "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, form, kPanel1);
    // Word wrap: no horizontal scrolling; no scroll bars; editable.
    Memo =
        CreateControl(L"EDIT", "Memo", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                      WS_EX_CLIENTEDGE, Panel1, kMemo);
    CheckBox =
        CreateControl(L"BUTTON", "Стирать", WS_TABSTOP | BS_AUTOCHECKBOX, 0, form, kCheckBox);
    SendMessageW(CheckBox, BM_SETCHECK, BST_CHECKED, 0);
    Button2 = CreateControl(L"BUTTON", "Button2", WS_TABSTOP | BS_PUSHBUTTON, 0, form, kButton2);

    keys_ = std::make_unique<KeyRouting>(std::vector<HWND>{Button1, Edit1, Memo, CheckBox, Button2},
                                         &focusedControl_);
    keys_->SetKeyHandler(Edit1, [this](char16_t key) { program_.Edit1KeyPress(key); });
    keys_->SetKeyHandler(Button1, [this](char16_t key) { program_.Button1KeyPress(key); });
    DescribeControls();
    Layout();
    focusedControl_ = Edit1;
    SetFocus(Edit1);
}

// What each control does, for a screen reader; the captions stay as they are.
void DemonstratorForm::DescribeControls() {
    SetAccessibleText(Button1, [] {
        return AccessibleText{kStartName, kStartDescription, ROLE_SYSTEM_PUSHBUTTON};
    });
    SetAccessibleText(Edit1, [] {
        return AccessibleText{kOffsetFieldName, "Введите число и нажмите Enter"};
    });
    SetAccessibleText(Memo, [] { return AccessibleText{"Пояснение", ""}; });
    SetAccessibleText(CheckBox, [this] {
        return AccessibleText{"Стирать прежний треугольник",
                              "Каждый треугольник стирается перед следующим",
                              ROLE_SYSTEM_CHECKBUTTON, EraseChecked() ? STATE_SYSTEM_CHECKED : 0};
    });
    SetAccessibleText(Button2, [] {
        return AccessibleText{"Закрыть программу", "", ROLE_SYSTEM_PUSHBUTTON};
    });
    SetAccessibleText(Handle(), [this] { return FigureText(); });
}

AccessibleText DemonstratorForm::FigureText() const {
    AccessibleText text{
        "Фигура: окружность, вписанные в неё треугольники с общей точкой "
        "пересечения высот и касающийся их эллипс",
        "", ROLE_SYSTEM_GRAPHIC};
    if (runsGoing_ > 0) {
        const int percent = std::clamp(int(program_.Run().t / 6.283185307179586 * 100), 0, 100);
        text.description = "Идёт построение: " + std::to_string(percent) + " %";
    } else {
        text.description = ranOnce_ ? "Построение закончено" : "Введите число и нажмите Enter";
    }
    return text;
}

void DemonstratorForm::RunAnimation(RunState& state, FrameLoopHooks choices) {
    ++runsGoing_;
    AnnounceAccessibleChange(Handle());
    try {
        TForm::RunAnimation(state, std::move(choices));
    } catch (...) {
        --runsGoing_;
        throw;
    }
    --runsGoing_;
    ranOnce_ = true;
    AnnounceAccessibleChange(Handle());
}

void DemonstratorForm::Layout() {
    const int dpi = Dpi();
    const HFONT formFont = CreateScaledFont(L"MS Sans Serif", 11, false, dpi);
    const HFONT memoFont = CreateScaledFont(L"Arial", 15, true, dpi);
    for (HWND control : {Button1, Edit1, CheckBox, Button2})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(formFont), TRUE);
    SendMessageW(Memo, WM_SETFONT, reinterpret_cast<WPARAM>(memoFont), TRUE);
    ReplaceFont(formFont_, formFont);
    ReplaceFont(memoFont_, memoFont);

    PlaceControl(Button1, kButton1Place, dpi);
    PlaceControl(Edit1, kEdit1Place, dpi);
    PlaceControl(Panel1, kPanel1Place, dpi);
    PlaceControl(Memo, kMemoPlace, dpi);
    PlaceControl(CheckBox, kCheckBoxPlace, dpi);
    // The font that stands in for the one the box was sized for can be wider: the box then
    // grows to the right so that the whole caption shows.
    const int width = std::max(Scaled(kCheckBoxPlace.width), CheckBoxWidth(CheckBox, formFont_));
    SetWindowPos(CheckBox, nullptr, 0, 0, width, Scaled(kCheckBoxPlace.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControl(Button2, kButton2Place, dpi);
}

void DemonstratorForm::FormCreate() {
    SetWindowTextW(Memo, WideFromU16(DemonstratorProgram::Explanation()).c_str());
}

bool DemonstratorForm::Command(int id, int code) {
    if (code != BN_CLICKED)
        return false;
    if (id == kButton1)
        Application().RunHandler([this] { program_.Button1Click(); });
    else if (id == kButton2)
        Application().RunHandler([this] { program_.Button2Click(); });
    else
        return false;
    return true;
}

HBRUSH DemonstratorForm::ControlColor(HWND control, HDC dc) {
    if (control == Memo) {
        SetTextColor(dc, ToColorRef(clBlue));
        SetBkColor(dc, ToColorRef(clYellow));
        return memoBrush_;
    }
    if (control == CheckBox) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, ToColorRef(menuBar_));
        return menuBarBrush_;
    }
    return nullptr;
}

std::u16string DemonstratorForm::EditText() const {
    std::wstring text(std::size_t(GetWindowTextLengthW(Edit1)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(Edit1, text.data(), int(text.size()))));
    return U16FromWide(text);
}

bool DemonstratorForm::EraseChecked() const {
    return SendMessageW(CheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void DemonstratorForm::ProcessMessages() {
    Application().ProcessMessages();
}

void DemonstratorForm::Terminate() {
    Application().Terminate();
}

void DemonstratorForm::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    SavePictureToFile(picture, fileName);
}

}  // namespace tamrin::windows
