#pragma once

#include "compact_program.h"
#include "form.h"

class QLineEdit;
class QPushButton;

namespace tamrin::compact {

// The compact variant's window: a plain, sizeable, maximised window with the offset field and
// the start button "V". What its run does and draws is the program's (compact_program.h); this
// is its window on Qt.
class TFrmMain : public TForm, private RunWindow {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);

    QPushButton* Button1;
    QLineEdit* Edit1;

    void Button1Click(QObject* Sender);

    // The window surface and the outer size, as the program sees them.
    TCanvas& Canvas() override { return TForm::Canvas(); }
    int Width() const override { return TForm::Width(); }
    int Height() const override { return TForm::Height(); }

protected:
    void PaintBackground(TCanvas& canvas) override;

private:
    std::u16string EditText() const override;
    void RunAnimation(RunState& state, FrameLoopHooks choices) override;

    CompactProgram program_{static_cast<RunWindow&>(*this)};
};

}  // namespace tamrin::compact
