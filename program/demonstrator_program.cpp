/*
 * Runs an animated drawing on the window surface, then draws a final composition into Image1 and
 * saves it as a file. Button1Click drives the sequence; between frames it lets pending messages
 * through, so the other handlers can run inside it and influence it through run_. Image1 and
 * Shape1 make up the window's background, which PaintBackground rebuilds on a repaint.
 */
#include "demonstrator_program.h"

#include "figure.h"

#include <array>

namespace tamrin {

namespace {

// The explanation, joined as it stands: a piece's own trailing space is its only separator,
// and the ninth and tenth pieces meet without one.
constexpr std::array<const char16_t*, 11> kExplanation = {
    u"Эта программа демонстрирует замечательный факт о том, что все треугольники, ",
    u"вписанные в данную окружность и имеющие одну и ту же точку пересечения высот, ",
    u"касаются одного и того же эллипса, вписанного в каждый из этих треугольников. ",
    u"По существу, пересечение всех этих треугольников и есть эллипс. Причём ",
    u"фокусы этого эллипса - центр описанной окружности и точка пересечения высот "
    u"треугольников. ",
    u"В окно программы введите значение от -0,999 до 0,999 - это расстояние от центра "
    u"окружности ",
    u"до второго фокуса эллипса. Если ввести 0, то пересечение всех равносторонних "
    u"треугольников ",
    u"- окружность. Чем ближе введённое число к 0, тем больше эллипс похож на окружность. ",
    u"Чем ближе введённое число к 1, тем больше эллипс ближе к отрезку.",
    u"У построенного эллипса есть ещё одно интересное свойство: центр этого эллипса (середина "
    u"отрезка между фокусами) ",
    u"совпадает с центром окружности Эйлера, и эллипс вписан в окружность Эйлера. ",
};

// The four members of the final composition, in drawing order: 0.99*pi, -1.5*pi, -0.65*pi, 0.
constexpr double kBlueMember = 3.1101767270538954;
constexpr double kAquaMember = -4.71238898038469;
constexpr double kPurpleMember = -2.0420352248333655;
constexpr double kRedMember = 0;

}  // namespace

DemonstratorProgram::DemonstratorProgram(RunWindow& window, DemonstratorWindow& controls)
    : window_(window), controls_(controls) {
    Image1.OnChange = [this] { controls_.InvalidateBackground(); };
}

std::u16string DemonstratorProgram::Explanation() {
    std::u16string text;
    for (const char16_t* piece : kExplanation)
        text += piece;
    return text;
}

void DemonstratorProgram::FormCreate(TColor menuBar) {
    Shape1.Brush.Color = menuBar;
    controls_.SetMemoText(Explanation());
}

// Sets a flag and returns; the run sees it after ProcessMessages comes back. With no run in
// progress it has no effect, since Button1Click clears the flag before animating.
void DemonstratorProgram::FormKeyPress(char16_t Key) {
    if (Key == kEscKey)
        run_.StopRequested = true;
}

void DemonstratorProgram::Button1KeyPress(char16_t Key) {
    if (Key == kEscKey)
        run_.StopRequested = true;
}

// Enter pressed during a run starts another inside it, from ProcessMessages. Both use run_, so the
// outer run resumes with the h, layout and t the inner one left.
void DemonstratorProgram::Edit1KeyPress(char16_t Key) {
    if (Key == kEnterKey)
        Button1Click();
    if (Key == kEscKey)
        run_.StopRequested = true;
}

// Does not set StopRequested: a run in progress still finishes, composes and saves before the
// program ends.
void DemonstratorProgram::Button2Click() {
    controls_.Terminate();
}

void DemonstratorProgram::Button1Click() {
    run_.h = ParseTypedOffset(window_.EditText());
    run_.VertexTolerance = kVertexTolerance;
    // Needs run_.h from above, because the layout depends on the offset.
    run_.layout = ComputeFigureLayout(window_.Width(), window_.Height(), run_.h);
    const FigureLayout& layout = run_.layout;

    TCanvas& canvas = window_.Canvas();
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, layout.circleBox);
    // Marked after the circle, whose yellow fill would cover them.
    canvas.Pixels(layout.O.X, layout.O.Y) = clBlue;
    canvas.Pixels(layout.H.X, layout.H.Y) = clBlue;
    run_.step = 0.001;
    run_.t = 0;
    canvas.Brush.Style = bsClear;
    run_.StopRequested = false;

    FrameLoopHooks choices;
    // A hook, not a value read once, so the box can be switched during the run.
    choices.eraseTriangle = [this] { return controls_.EraseChecked(); };
    choices.frameDone = [this] { controls_.ProcessMessages(); };
    choices.stopPolicy = StopPolicy::OnRequest;
    window_.RunAnimation(run_, std::move(choices));

    // Reached after an Esc as well: a stopped run still gets its full composition and file.
    DrawFinalComposition();
    SavePicture();
}

void DemonstratorProgram::DrawFinalComposition() {
    const FigureLayout& layout = run_.layout;
    const TriangleFamily family = run_.Family();
    // Taking the canvas already requests the repaint, which waits for the message loop and so
    // shows the finished drawing.
    TCanvas& canvas = Image1.Canvas();

    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, layout.circleBox);
    canvas.Pen.Color = clBlue;
    DrawEllipse(canvas, layout.envelopeBox);
    DrawFamilyTriangle(kBlueMember, family, canvas);
    canvas.Pen.Color = clAqua;
    DrawFamilyTriangle(kAquaMember, family, canvas);
    canvas.Pen.Color = clPurple;
    DrawFamilyTriangle(kPurpleMember, family, canvas);
    canvas.Pen.Color = clRed;
    DrawFamilyTriangle(kRedMember, family, canvas);
    canvas.Pen.Color = clGreen;
    // Without a clear brush the Euler circle would be filled over the triangles and the ellipse.
    canvas.Brush.Style = bsClear;
    DrawEllipse(canvas, layout.eulerBox);
    canvas.Pixels(layout.O.X, layout.O.Y) = clBlue;
    canvas.Pixels(layout.H.X, layout.H.Y) = clBlue;
}

// With "0,5" in the field the file is "F_0,5.bmp".
void DemonstratorProgram::SavePicture() {
    // The text is read again here, unconverted: a nested run may have changed it.
    controls_.SavePicture(Image1.Picture(), u"F_" + window_.EditText() + u".bmp");
}

void DemonstratorProgram::PaintBackground(TCanvas& canvas) const {
    PixelGrid& pixels = canvas.Buffer();
    // Goes first: it stays visible where Image1 is white and Shape1's rounded corners leave it
    // uncovered.
    pixels.Fill(kSeeThroughColor);
    Image1.PaintTransparent(pixels);
    Shape1.PaintRoundRect(canvas, pixels.Width(), pixels.Height());
}

// Shape1 needs no size here, as PaintBackground passes it the canvas's.
void DemonstratorProgram::ClientResized(int width, int height) {
    Image1.SetSize(width, height);
}

}  // namespace tamrin
