#pragma once

#include "compact_program.h"
#include "form.h"

#include "controls.h"
#include "win32.h"

#include <memory>

namespace tamrin::windows::compact {

// TamrinCompact's window on Win32: a plain, framed, maximised window with the offset field and
// the "V" button. Its run hands no messages on until it returns (compact_program.h).
class TFrmMain final : public TForm {
    CompactProgram program_{*this};

public:
    TFrmMain();
    ~TFrmMain() override;

    HWND Button1 = nullptr;
    HWND Edit1 = nullptr;

    std::u16string EditText() const override;

protected:
    void PaintBackground(TCanvas& canvas) override;
    void DpiChanged() override { Layout(); }
    bool Command(int id, int code) override;

private:
    void Layout();

    HFONT formFont_ = nullptr;
    std::unique_ptr<KeyRouting> keys_;
};

}  // namespace tamrin::windows::compact
