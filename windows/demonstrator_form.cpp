/*
 * Builds a borderless, partly see-through window with its controls and serves as the drawing
 * program's link to them. Clicks reach the program through Command and typed characters through
 * the key routing, both under the application's handler guard; the program in turn reads the field
 * and check box and sets the memo through this class. The window also describes itself to a screen
 * reader, with a text that follows the progress of a run. Fonts and brushes belong to the form and
 * must outlive the controls that use them.
 */
#include "demonstrator_form.h"

#include "application.h"
#include "control_names.h"
#include "picture_file.h"
#include "texts.h"
#include "wide_text.h"

#include <oleacc.h>

#include <algorithm>
#include <string>

namespace tamrin::windows::demonstrator {

namespace {

// The ids come back in Command, where only the two buttons lead to an action.
enum ControlId { kButton1 = 1, kEdit1, kPanel1, kMemo, kCheckBox, kButton2 };

namespace places = demonstrator_places;

// A font a control may still hold is deleted only once the control has its new one.
void ReplaceFont(HFONT& font, HFONT replacement) {
    if (font)
        DeleteObject(font);
    font = replacement;
}

// The width a check box needs for its box and its whole caption in its font.
int CheckBoxWidth(HWND checkBox, HFONT font) {
    wchar_t caption[64] = {};
    // At most 63 characters of the caption are read and measured, the last place being for the
    // null.
    const int length = GetWindowTextW(checkBox, caption, 64);
    HDC dc = GetDC(checkBox);
    // A device context does not take over the control's font, so it is selected here for the
    // measurement.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption, length, &text);
    SelectObject(dc, old);
    ReleaseDC(checkBox, dc);
    // With a text of 120 pixels, a check mark of 15 and an edge of 2, the box needs 120 + 15 + 2 *
    // 3 = 141.
    return int(text.cx) + GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 3;
}

}  // namespace

TFrmMain::TFrmMain() : TForm(FormBorder::None) {
    SetCaption(kWindowCaption);
    SetTransparentColor(DemonstratorProgram::kSeeThroughColor);
    // The colour and both brushes come before the controls, which ask for them through
    // ControlColor when they paint. The program gets the same colour in FormCreate.
    menuBar_ = FromColorRef(GetSysColor(COLOR_MENUBAR));
    menuBarBrush_ = CreateSolidBrush(ToColorRef(menuBar_));
    memoBrush_ = CreateSolidBrush(ToColorRef(clYellow));
    CreateControls();
    FormCreate();
    FinishCreation();
}

TFrmMain::~TFrmMain() {
    // Unhooks the controls while they exist, then destroys the window, and only then deletes the
    // brushes and fonts its controls were using.
    keys_.reset();
    if (Handle())
        DestroyWindow(Handle());
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(menuBarBrush_), static_cast<HGDIOBJ>(memoBrush_),
                           static_cast<HGDIOBJ>(formFont_), static_cast<HGDIOBJ>(memoFont_)})
        if (object)
            DeleteObject(object);
}

void TFrmMain::CreateControls() {
    const HWND form = Handle();
    Button1 = CreateControl(L"BUTTON", places::kButton1.caption, WS_TABSTOP | BS_PUSHBUTTON, 0,
                            form, kButton1);
    Edit1 = CreateControl(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, form, kEdit1);
    // Clipping the children keeps the panel's own fill from painting over the memo inside it.
    Panel1 = CreateControl(PanelClass(), "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, form, kPanel1);
    // Word wrap: no horizontal scrolling; no scroll bars; editable.
    Memo = CreateControl(L"EDIT", places::kMemo.caption,
                         WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                         WS_EX_CLIENTEDGE, Panel1, kMemo);
    CheckBox = CreateControl(L"BUTTON", places::kCheckBox.caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                             form, kCheckBox);
    SendMessageW(CheckBox, BM_SETCHECK, BST_CHECKED, 0);
    Button2 = CreateControl(L"BUTTON", places::kButton2.caption, WS_TABSTOP | BS_PUSHBUTTON, 0,
                            form, kButton2);

    // The panel is left out because it takes no input; the memo inside it has its own stop between
    // the field and the check box.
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
void TFrmMain::DescribeControls() {
    SetAccessibleText(Button1, [] {
        return AccessibleText{kStartName, kStartDescription, ROLE_SYSTEM_PUSHBUTTON};
    });
    SetAccessibleText(Edit1, [] {
        return AccessibleText{kOffsetFieldName, "Введите число и нажмите Enter"};
    });
    SetAccessibleText(Memo, [] { return AccessibleText{"Пояснение", ""}; });
    // The state is read from the control each time it is asked for, so a toggle needs no update
    // here.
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

AccessibleText TFrmMain::FigureText() const {
    AccessibleText text{
        "Фигура: окружность, вписанные в неё треугольники с общей точкой "
        "пересечения высот и касающийся их эллипс",
        "", ROLE_SYSTEM_GRAPHIC};
    if (runsGoing_ > 0) {
        // A run's t is measured against a full turn of 2 pi: t = 1.6 gives 25.46, shown as 25. The
        // clamp holds a last step beyond the turn at 100.
        const int percent = std::clamp(int(program_.Run().t / 6.283185307179586 * 100), 0, 100);
        text.description = "Идёт построение: " + std::to_string(percent) + " %";
    } else {
        text.description = ranOnce_ ? "Построение закончено" : "Введите число и нажмите Enter";
    }
    return text;
}

void TFrmMain::RunAnimation(RunState& state, FrameLoopHooks choices) {
    // A count rather than a flag, because messages handled during a run can start another inside
    // it: when the inner one ends, the outer still counts as going. It changes before the
    // announcement, so that a listener asking at once gets the new text.
    ++runsGoing_;
    AnnounceAccessibleChange(Handle());
    try {
        TForm::RunAnimation(state, std::move(choices));
    } catch (...) {
        // A run that throws must not leave the figure described as under construction; ranOnce_
        // keeps its value, as this run was not completed.
        --runsGoing_;
        throw;
    }
    --runsGoing_;
    ranOnce_ = true;
    AnnounceAccessibleChange(Handle());
}

void TFrmMain::Layout() {
    const int dpi = Dpi();
    const HFONT formFont = CreateScaledFont(kFormFont, dpi);
    const HFONT memoFont = CreateScaledFont(kMemoFont, dpi);
    for (HWND control : {Button1, Edit1, CheckBox, Button2})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(formFont), TRUE);
    SendMessageW(Memo, WM_SETFONT, reinterpret_cast<WPARAM>(memoFont), TRUE);
    // The controls received their new fonts above, so the old ones can be deleted. CheckBoxWidth
    // below relies on formFont_ already being the new one.
    ReplaceFont(formFont_, formFont);
    ReplaceFont(memoFont_, memoFont);

    PlaceControl(Button1, places::kButton1.place, dpi);
    PlaceControl(Edit1, places::kEdit1.place, dpi);
    PlaceControl(Panel1, places::kPanel1.place, dpi);
    PlaceControl(Memo, places::kMemo.place, dpi);
    PlaceControl(CheckBox, places::kCheckBox.place, dpi);
    // The font that stands in for the one the box was sized for can be wider: the box then
    // grows to the right so that the whole caption shows.
    const int width =
        std::max(Scaled(places::kCheckBox.place.width), CheckBoxWidth(CheckBox, formFont_));
    // Changes only the size PlaceControl has just set. With a scaled width of 150 and a caption
    // needing 162, the box becomes 162 wide; with one needing 130 it stays at 150.
    SetWindowPos(CheckBox, nullptr, 0, 0, width, Scaled(places::kCheckBox.place.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControl(Button2, places::kButton2.place, dpi);
}

void TFrmMain::FormCreate() {
    program_.FormCreate(menuBar_);
}

bool TFrmMain::Command(int id, int code) {
    // Other notifications, such as the field's changes, are left unhandled. So is a click on the
    // check box, which toggles itself.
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

HBRUSH TFrmMain::ControlColor(HWND control, HDC dc) {
    // The memo's question arrives by way of the panel, which forwards it with the control's handle
    // intact. The background colour lies behind the characters and the brush fills the rest, so
    // the two must match. The form keeps ownership of the brush.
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
    // No brush of the form's own for the remaining controls.
    return nullptr;
}

std::u16string TFrmMain::EditText() const {
    // The extra character holds the terminating null; the resize drops it and leaves an empty
    // string for an empty field.
    std::wstring text(std::size_t(GetWindowTextLengthW(Edit1)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(Edit1, text.data(), int(text.size()))));
    return U16FromWide(text);
}

bool TFrmMain::EraseChecked() const {
    return SendMessageW(CheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TFrmMain::ProcessMessages() {
    // Handlers can run inside this call, so the program may be entered again before it returns.
    Application().ProcessMessages();
}

void TFrmMain::Terminate() {
    // Only requests the end: the running handler and those it was called from finish first, so the
    // program continues past this call.
    Application().Terminate();
}

void TFrmMain::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    SavePictureToFile(picture, fileName);
}

void TFrmMain::SetMemoText(const std::u16string& text) {
    SetWindowTextW(Memo, WideFromU16(text).c_str());
}

}  // namespace tamrin::windows::demonstrator
