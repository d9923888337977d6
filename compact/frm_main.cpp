#include "frm_main.h"

#include "application.h"
#include "canvas.h"
#include "desktop_colors.h"
#include "figure.h"
#include "window_look.h"

#include <QLineEdit>
#include <QPushButton>

namespace tamrin::compact {

namespace {

// A fifth of a turn, 0.4*pi, held in extended precision.
constexpr long double kFifthTurn = 1.2566370614359172954L;

// a + b formed in extended precision and stored as a double.
double ExtendedSum(double a, long double b) {
    return static_cast<double>(static_cast<long double>(a) + b);
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : TForm(FormBorder::Sizeable, parent) {
    ApplyProgramWindowLook(*this);
    // Where it is and how large, frame included, when it is not maximised.
    SetNormalFrameGeometry(QRect(2, 268, 1017, 480));

    Button1 = new QPushButton(QStringLiteral("V"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(984, 0, 25, 25);
    Button1->setAutoFillBackground(true);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(856, 0, 121, 21);
    Edit1->setAutoFillBackground(true);

    setTabOrder(Button1, Edit1);
}

void TFrmMain::Button1Click(QObject* /*Sender*/) {
    run_.h = ParseOffset(Edit1->text().toStdString());
    run_.VertexTolerance = kVertexTolerance;
    // The frame counts: the layout is made from the outer size, the drawing is on the client.
    run_.layout = ComputeFigureLayout(Width(), Height(), run_.h);

    TCanvas& canvas = Canvas();
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, run_.layout.circleBox);
    MarkPoint(run_.layout.O);
    MarkPoint(run_.layout.H);
    run_.step = 0.001;
    run_.t = 0;
    canvas.Brush.Style = bsClear;

    // Always erase, no event handling, no way to stop.
    RunAnimation(run_, {});

    DrawFinalTriangles();
    Present();
}

void TFrmMain::MarkPoint(PixelPoint point) {
    // A line to the pixel below sets just the point's pixel, in the pen the surface holds.
    Canvas().MoveTo(point.X, point.Y);
    Canvas().LineTo(point.X, point.Y + 1);
}

void TFrmMain::DrawFinalTriangles() {
    // The t the loop stopped at: one step past the last frame's, just above a full turn.
    const double t = run_.t;
    const TriangleFamily family = run_.Family();
    TCanvas& canvas = Canvas();
    canvas.Pen.Color = clBlue;
    DrawFamilyTriangle(t, family, canvas);
    canvas.Pen.Color = clGreen;
    DrawFamilyTriangle(ExtendedSum(t, kFifthTurn), family, canvas);
    canvas.Pen.Color = clRed;
    DrawFamilyTriangle(ExtendedSum(t, -kFifthTurn), family, canvas);
    canvas.Pen.Color = clNavy;
    DrawEllipse(canvas, run_.layout.eulerBox);
}

void TFrmMain::PaintBackground(TCanvas& canvas) {
    canvas.Buffer().Fill(DesktopColors().clBtnFace);
}

}  // namespace tamrin::compact
