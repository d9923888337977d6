/*
 * Builds the demonstrator's window and turns its clicks and keys into animated runs. A run reads
 * the offset from the edit field, lays the figure out, draws its fixed parts on the window surface
 * and passes the shared run state to the frame loop. It then draws a still composition into Image1
 * and saves it under a name taken from the same field. Messages are handled during the loop, so
 * handlers can act in the middle of a run: Esc raises a flag in the shared state, and a second
 * start rewrites that state.
 */
#include "frm_main.h"

#include "application.h"
#include "canvas.h"
#include "desktop_colors.h"
#include "figure.h"
#include "key_press.h"
#include "picture_file.h"
#include "window_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace tamrin::demonstrator {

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

// fromRgb ignores the alpha bits of the packed value, so the result is opaque whatever Encode puts
// there.
QColor ToQColor(TColor color) {
    return QColor::fromRgb(PixelBuffer::Encode(color));
}

// Changes one role in a copy of the palette and sets it back, so roles set earlier survive; Memo
// relies on this for its three calls in a row. Text roles come through here too.
void SetBackground(QWidget* widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : TForm(FormBorder::None, parent) {
    ApplyProgramWindowLook(*this);
    SetBackground(this, QPalette::WindowText, DesktopColors().clWindowText);
    // Must stay the colour PaintBackground fills with, since the pixels left in it are the
    // transparent ones.
    SetTransparentColor(clOlive);

    // The controls have to exist before FormCreate, which writes into Memo.
    CreateControls();
    // Image1 is no widget and cannot repaint itself, so a change to it has to make the window's
    // background out of date.
    Image1.OnChange = [this] { InvalidateBackground(); };
    FormCreate(this);
}

void TFrmMain::CreateControls() {
    const SystemColors colors = DesktopColors();
    Shape1.Brush.Color = colors.clMenuBar;

    Button1 = new QPushButton(QStringLiteral("Start"), this);
    Button1->setGeometry(8, 168, 65, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 120, 65, 21);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(744, 0, 265, 737);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Raised);  // raised outside, lowered inside
    SetBackground(Panel1, QPalette::Window, colors.clBtnFace);

    Memo = new QPlainTextEdit(QStringLiteral("Memo"), Panel1);
    // Relative to Panel1, its parent: a margin of 8 on each side leaves 265 - 16 = 249 by 737 - 16
    // = 721.
    Memo->setGeometry(8, 8, 249, 721);
    Memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise Tab would insert a tab character here and the tab chain would end at this control.
    Memo->setTabChangesFocus(true);
    QFont memoFont(QStringLiteral("Arial"));
    // In pixels, not points, so that the text keeps its proportion to the box, whose geometry is
    // in pixels too.
    memoFont.setPixelSize(15);
    memoFont.setBold(true);
    Memo->setFont(memoFont);
    SetBackground(Memo, QPalette::Base, clYellow);
    SetBackground(Memo, QPalette::Window, clYellow);
    SetBackground(Memo, QPalette::Text, clBlue);

    CheckBox = new QCheckBox(QStringLiteral("Стирать"), this);
    CheckBox->setGeometry(8, 144, 65, 17);
    // The system's sans, which stands in for the font the box was sized for, can be wider:
    // the box then grows to the right so that the whole caption shows.
    CheckBox->resize(std::max(CheckBox->width(), CheckBox->sizeHint().width()), CheckBox->height());
    CheckBox->setChecked(true);
    SetBackground(CheckBox, QPalette::Window, colors.clMenuBar);

    Button2 = new QPushButton(QStringLiteral("Button2"), this);
    Button2->setGeometry(8, 88, 65, 25);
    connect(Button2, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button2Click(Button2); }); });

    // Nothing the window surface holds may show through a control.
    const std::initializer_list<QWidget*> controls = {Button1, Edit1,    Panel1,
                                                      Memo,    CheckBox, Button2};
    for (QWidget* control : controls)
        control->setAutoFillBackground(true);

    Button1->setObjectName(QStringLiteral("Button1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Memo->setObjectName(QStringLiteral("Memo"));
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    Button2->setObjectName(QStringLiteral("Button2"));

    // Each call puts its second widget right after its first, so the calls have to follow the
    // chain from its start.
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Memo);
    setTabOrder(Memo, CheckBox);
    setTabOrder(CheckBox, Button2);
    // The focus starts here although the chain begins at Button1: a number and Enter are then
    // enough to start a run.
    Edit1->setFocus();

    // The filter sees a key before the control does. Only these two controls have key handlers of
    // their own; keys typed in the others do not reach FormKeyPress either, because keyPressEvent
    // tests the focus.
    Button1->installEventFilter(this);
    Edit1->installEventFilter(this);
}

// Replaces the placeholder text given to Memo when it was made. Each piece is read up to its
// terminating zero, so no lengths are kept.
void TFrmMain::FormCreate(QObject* /*Sender*/) {
    QString text;
    for (const char16_t* piece : kExplanation)
        text += QString::fromUtf16(piece);
    Memo->setPlainText(text);
}

// Only raises a flag; the run ends when the frame loop next looks at it.
void TFrmMain::FormKeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key == kEscKey)
        run_.StopRequested = true;
}

void TFrmMain::Button1KeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key == kEscKey)
        run_.StopRequested = true;
}

// Enter carries out the whole run before this returns. Pressed during a run, it starts a nested
// one on the same run_, and the outer loop then goes on with the values the inner one left.
void TFrmMain::Edit1KeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key == kEnterKey)
        Button1Click(Edit1);
    if (Key == kEscKey)
        run_.StopRequested = true;
}

void TFrmMain::Button2Click(QObject* /*Sender*/) {
    Application().Terminate();
}

void TFrmMain::Button1Click(QObject* /*Sender*/) {
    run_.h = ParseOffset(Edit1->text().toStdString());
    run_.VertexTolerance = kVertexTolerance;
    run_.layout = ComputeFigureLayout(Width(), Height(), run_.h);
    const FigureLayout& layout = run_.layout;

    TCanvas& canvas = Canvas();
    // Assigning a colour also makes the brush solid again. A second run depends on it, because the
    // previous one left the style at bsClear and its circle would not be filled.
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, layout.circleBox);
    // The two points come after the circle, whose fill would cover them.
    canvas.Pixels(layout.O.X, layout.O.Y) = clBlue;
    canvas.Pixels(layout.H.X, layout.H.Y) = clBlue;
    // A full turn is 2*pi = 6.2832, so at this step it takes about 6284 frames.
    run_.step = 0.001;
    run_.t = 0;
    canvas.Brush.Style = bsClear;
    // Drops an Esc pressed before this run, which would otherwise stop the loop as soon as it
    // looked.
    run_.StopRequested = false;

    FrameLoopHooks choices;
    // Asks the check box itself instead of keeping its value, so a click on it during the run
    // takes effect.
    choices.eraseTriangle = [this] { return CheckBox->isChecked(); };
    // Without this no key or click would arrive until the loop ended, and the stop flag could not
    // be set. Any handler may run in here, so run_ can change between frames.
    choices.frameDone = [] { Application().ProcessMessages(); };
    choices.stopPolicy = StopPolicy::OnRequest;
    RunAnimation(run_, std::move(choices));

    // Nothing tests how the loop ended: after Esc the composition is still drawn and saved.
    DrawFinalComposition();
    SavePicture();
}

// Draws on Image1 and not on the window surface, in an order that matters: filled shapes first,
// then the triangles, then the outline and points that must stay visible above them.
void TFrmMain::DrawFinalComposition() {
    const FigureLayout& layout = run_.layout;
    const TriangleFamily family = run_.Family();
    TCanvas& canvas = Image1.Canvas();

    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clYellow;
    DrawEllipse(canvas, layout.circleBox);
    canvas.Pen.Color = clBlue;
    // The brush is still solid, but it paints yellow on the yellow disc, so only the blue outline
    // shows.
    DrawEllipse(canvas, layout.envelopeBox);
    DrawFamilyTriangle(kBlueMember, family, canvas);
    canvas.Pen.Color = clAqua;
    DrawFamilyTriangle(kAquaMember, family, canvas);
    canvas.Pen.Color = clPurple;
    DrawFamilyTriangle(kPurpleMember, family, canvas);
    canvas.Pen.Color = clRed;
    DrawFamilyTriangle(kRedMember, family, canvas);
    canvas.Pen.Color = clGreen;
    // The next ellipse would otherwise be filled and hide the parts of the triangles inside it.
    canvas.Brush.Style = bsClear;
    DrawEllipse(canvas, layout.eulerBox);
    canvas.Pixels(layout.O.X, layout.O.Y) = clBlue;
    canvas.Pixels(layout.H.X, layout.H.Y) = clBlue;
}

// Uses the text as typed, not the parsed number: "0,5" gives F_0,5.bmp and an empty field gives
// F_.bmp.
void TFrmMain::SavePicture() {
    // The text is read again here: a nested run may have changed it.
    SavePictureToFile(Image1.Picture(),
                      QStringLiteral("F_") + Edit1->text() + QStringLiteral(".bmp"));
}

// Paints from the bottom up: the transparent colour everywhere, then the picture, then the shape.
// What neither of them covers stays transparent.
void TFrmMain::PaintBackground(TCanvas& canvas) {
    PixelGrid& pixels = canvas.Buffer();
    pixels.Fill(clOlive);
    Image1.PaintTransparent(pixels);
    Shape1.PaintRoundRect(canvas, pixels.Width(), pixels.Height());
}

// Shape1 needs no update here, since PaintBackground passes it the buffer's size at each paint.
void TFrmMain::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // Image1 and Shape1 fill the client area.
    Image1.SetSize(ClientWidth(), ClientHeight());
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // Keys that a focused control passes on arrive here too; only those typed while the
    // window itself has the focus are the window's.
    const QWidget* focus = QApplication::focusWidget();
    const std::optional<QChar> typed = TypedCharacter(*event);
    // With no focus widget at all, a key that arrives here counts as the window's own.
    if (typed && (focus == this || focus == nullptr)) {
        QChar key = *typed;
        RunHandler([&] { FormKeyPress(this, key); });
    }
    TForm::keyPressEvent(event);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    // The cast is valid because only KeyPress events get past the test above.
    const std::optional<QChar> typed = TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (!typed)
        return false;
    // The handler gets a local copy, captured by reference, so RunHandler has to call it before
    // this function returns.
    QChar key = *typed;
    if (watched == Edit1)
        RunHandler([&] { Edit1KeyPress(Edit1, key); });
    else if (watched == Button1)
        RunHandler([&] { Button1KeyPress(Button1, key); });
    return false;  // the control still gets the key, unchanged
}

}  // namespace tamrin::demonstrator
