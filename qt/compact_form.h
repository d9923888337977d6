#pragma once

#include "compact_program.h"
#include "form.h"

class QLineEdit;
class QPushButton;

namespace tamrin::compact {

// The compact variant's window: a plain, sizeable, maximised window with the offset field and
// the start button "V". What its run does and draws is the program's (compact_program.h); this
// is its window on Qt.
class TFrmMain : public TForm {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);

    QPushButton* Button1;
    QLineEdit* Edit1;

    void Button1Click(QObject* Sender);

protected:
    void PaintBackground(TCanvas& canvas) override;
    QString FigureAfterRun() const override;

private:
    void DescribeControls();
    std::u16string EditText() const override;

    CompactProgram program_{*this};
};

}  // namespace tamrin::compact
