#pragma once

#include "demonstrator_program.h"
#include "form.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamrin::demonstrator {

// The demonstrator's window: a borderless, maximised, colour-keyed window with the explanation
// text, the offset field, the erase switch and the start and exit buttons. What the handlers do,
// draw and write is the program's (demonstrator_program.h); this is its window on Qt.
class TFrmMain : public TForm, private DemonstratorWindow {
    Q_OBJECT

    // First, so that the controls below can refer to its Image1 and Shape1.
    DemonstratorProgram program_{*this, *this};

public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // The controls, in the order the window declares them. Image1 and Shape1 are painted by the
    // window itself, as its background; the others are child controls above it.
    QPushButton* Button1;
    QLineEdit* Edit1;
    TImage& Image1 = program_.Image1;
    QFrame* Panel1;
    QPlainTextEdit* Memo;
    QCheckBox* CheckBox;
    TShape& Shape1 = program_.Shape1;
    QPushButton* Button2;

    void FormCreate(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void Button1Click(QObject* Sender);
    void Button1KeyPress(QObject* Sender, QChar& Key);
    void Edit1KeyPress(QObject* Sender, QChar& Key);
    void Button2Click(QObject* Sender);

protected:
    void PaintBackground(TCanvas& canvas) override;
    QString FigureAfterRun() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void DescribeControls();

    // What the program needs of its window besides what every form has.
    std::u16string EditText() const override;
    bool EraseChecked() const override;
    void ProcessMessages() override;
    void Terminate() override;
    void InvalidateBackground() override { TForm::InvalidateBackground(); }
    void SavePicture(const PixelGrid& picture, const std::u16string& fileName) override;
    void SetMemoText(const std::u16string& text) override;
};

}  // namespace tamrin::demonstrator
