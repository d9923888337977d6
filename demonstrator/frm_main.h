#pragma once

#include "form.h"
#include "frame_loop.h"
#include "image.h"
#include "shape.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamrin::demonstrator {

// The demonstrator's window: a borderless, maximised, colour-keyed window with the explanation
// text, the offset field, the erase switch and the start and exit buttons. The start handler is
// the animated run, which ends with the final composition and its picture file.
class TFrmMain : public TForm {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // The controls, in the order the window declares them. Image1 and Shape1 are painted by the
    // window itself, as its background; the others are child controls above it.
    QPushButton* Button1;
    QLineEdit* Edit1;
    TImage Image1;
    QFrame* Panel1;
    QPlainTextEdit* Memo;
    QCheckBox* CheckBox;
    TShape Shape1;
    QPushButton* Button2;

    void FormCreate(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void Button1Click(QObject* Sender);
    void Button1KeyPress(QObject* Sender, QChar& Key);
    void Edit1KeyPress(QObject* Sender, QChar& Key);
    void Button2Click(QObject* Sender);

protected:
    void PaintBackground(TCanvas& canvas) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void DrawFinalComposition();
    void SavePicture();

    // The working values of a run, shared by every handler, so that a run started from inside
    // another continues on the same values.
    RunState run_;
};

}  // namespace tamrin::demonstrator
