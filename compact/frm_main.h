#pragma once

#include "form.h"
#include "frame_loop.h"

class QLineEdit;
class QPushButton;

namespace tamrin::compact {

// The compact variant's window: a plain, sizeable, maximised window with the offset field and
// the start button "V". A run cannot be interrupted and handles no events until it returns; it
// ends with three triangles a fifth of a turn apart and the Euler circle, left on the window
// until the window repaints.
class TFrmMain : public TForm {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);

    QPushButton* Button1;
    QLineEdit* Edit1;

    void Button1Click(QObject* Sender);

protected:
    void PaintBackground(TCanvas& canvas) override;

private:
    void MarkPoint(PixelPoint point);
    void DrawFinalTriangles();

    // The working values of a run, one set for the whole program.
    RunState run_;
};

}  // namespace tamrin::compact
