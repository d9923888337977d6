/*
 * Builds the demonstrator's borderless window with its child controls and stands between Qt and
 * program_. Clicks, typed characters and size changes go from Qt's events to the methods here and
 * on to program_, the clicks and characters by way of RunHandler. The program reaches back to the
 * window through the DemonstratorWindow overrides, such as EditText and SavePicture. The controls
 * have to exist before DescribeControls and FormCreate run, and the constructor keeps that order.
 */
#include "demonstrator_form.h"

#include "accessible_texts.h"
#include "application.h"
#include "canvas.h"
#include "desktop_colors.h"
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
#include <initializer_list>

namespace tamrin::demonstrator {

namespace {

// fromRgb takes no alpha from the encoded value, so the result is opaque.
QColor ToQColor(TColor color) {
    return QColor::fromRgb(PixelBuffer::Encode(color));
}

// Changes one colour role in a copy of the widget's palette and sets the copy back, so the roles
// set by earlier calls stay.
void SetBackground(QWidget* widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : TForm(FormBorder::None, parent) {
    ApplyProgramWindowLook(*this);
    SetBackground(this, QPalette::WindowText, DesktopColors().clWindowText);
    SetTransparentColor(DemonstratorProgram::kSeeThroughColor);

    CreateControls();
    DescribeControls();
    // Comes last because it hands control to the program, whose calls back into the window, such
    // as SetMemoText, use the controls' pointers.
    FormCreate(this);
}

void TFrmMain::CreateControls() {
    // Read once for all the controls: the panel and the check box get fixed colours from it.
    const SystemColors colors = DesktopColors();

    Button1 = new QPushButton(Caption(demonstrator_places::kButton1), this);
    Button1->setGeometry(ToQRect(demonstrator_places::kButton1.place));
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(ToQRect(demonstrator_places::kEdit1.place));

    Panel1 = new QFrame(this);
    Panel1->setGeometry(ToQRect(demonstrator_places::kPanel1.place));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Raised);  // raised outside, lowered inside
    SetBackground(Panel1, QPalette::Window, colors.clBtnFace);

    // A child of the panel, not of the window: its place is relative to the panel's corner.
    Memo = new QPlainTextEdit(Caption(demonstrator_places::kMemo), Panel1);
    Memo->setGeometry(ToQRect(demonstrator_places::kMemo.place));
    Memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Lines wrap at the box's width, so no text runs out to the right, where there is no scroll
    // bar to reach it.
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of being typed into the text; without this the tab order set
    // below would stop here.
    Memo->setTabChangesFocus(true);
    Memo->setFont(ToQFont(kMemoFont));
    // Base fills the text area and Window the widget around it, so both are set to keep the box
    // one colour.
    SetBackground(Memo, QPalette::Base, clYellow);
    SetBackground(Memo, QPalette::Window, clYellow);
    SetBackground(Memo, QPalette::Text, clBlue);

    CheckBox = new QCheckBox(Caption(demonstrator_places::kCheckBox), this);
    CheckBox->setGeometry(ToQRect(demonstrator_places::kCheckBox.place));
    // The system's sans, which stands in for the font the box was sized for, can be wider:
    // the box then grows to the right so that the whole caption shows.
    CheckBox->resize(std::max(CheckBox->width(), CheckBox->sizeHint().width()), CheckBox->height());
    // EraseChecked therefore returns true until the box is cleared.
    CheckBox->setChecked(true);
    SetBackground(CheckBox, QPalette::Window, colors.clMenuBar);

    Button2 = new QPushButton(Caption(demonstrator_places::kButton2), this);
    Button2->setGeometry(ToQRect(demonstrator_places::kButton2.place));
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

    // Each call places its second control right after its first, so the pairs have to be set from
    // front to back. The panel is left out, as a plain frame takes no focus by Tab.
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Memo);
    setTabOrder(Memo, CheckBox);
    setTabOrder(CheckBox, Button2);
    Edit1->setFocus();

    // From here on eventFilter sees the events of these two controls before the controls do.
    Button1->installEventFilter(this);
    Edit1->installEventFilter(this);
}

void TFrmMain::DescribeControls() {
    // What the controls do, for assistive technology; the captions stay as they are. The
    // window speaks Russian; the error boxes, whose texts are English, say so of themselves.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    Button1->setAccessibleName(text(accessible::kStartName));
    Button1->setAccessibleDescription(text(accessible::kStartDescription));
    Edit1->setAccessibleName(text(accessible::kOffsetName));
    Edit1->setAccessibleDescription(text(accessible::kOffsetRange) + u' ' +
                                    text(accessible::kOffsetStarts));
    CheckBox->setAccessibleName(text(accessible::kEraseName));
    CheckBox->setAccessibleDescription(text(accessible::kEraseDescription));
    Button2->setAccessibleName(text(accessible::kExitName));
    Button2->setAccessibleDescription(text(accessible::kExitDescription));
    Panel1->setAccessibleName(text(accessible::kExplanationPanelName));
    Memo->setAccessibleName(text(accessible::kExplanationName));
}

QString TFrmMain::FigureAfterRun() const {
    return QString::fromUtf8(accessible::kFigureDoneSaving);
}

// The constructor calls this directly and not through RunHandler, so an exception from the program
// leaves the constructor.
void TFrmMain::FormCreate(QObject* /*Sender*/) {
    program_.FormCreate(DesktopColors().clMenuBar);
}

void TFrmMain::FormKeyPress(QObject* /*Sender*/, QChar& Key) {
    program_.FormKeyPress(Key.unicode());
}

void TFrmMain::Button1KeyPress(QObject* /*Sender*/, QChar& Key) {
    program_.Button1KeyPress(Key.unicode());
}

void TFrmMain::Edit1KeyPress(QObject* /*Sender*/, QChar& Key) {
    program_.Edit1KeyPress(Key.unicode());
}

void TFrmMain::Button2Click(QObject* /*Sender*/) {
    program_.Button2Click();
}

void TFrmMain::Button1Click(QObject* /*Sender*/) {
    program_.Button1Click();
}

std::u16string TFrmMain::EditText() const {
    return Edit1->text().toStdU16String();
}

bool TFrmMain::EraseChecked() const {
    return CheckBox->isChecked();
}

// Clicks and keys that are waiting are handled inside this call, so the window's state can differ
// once it returns.
void TFrmMain::ProcessMessages() {
    Application().ProcessMessages();
}

void TFrmMain::Terminate() {
    Application().Terminate();
}

// The figure's accessible text tells how the saving ended, in either case, after the description
// it had before.
void TFrmMain::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    const QString name = QString::fromStdU16String(fileName);
    const QString done = FigureName();
    const QString shows = FigureDescription() + u' ';
    try {
        SavePictureToFile(picture, name);
    } catch (...) {
        SetFigureText(done, shows + QString::fromUtf8(accessible::kPictureNotSaved).arg(name));
        // Rethrown so that the caller still gets the error once the figure's text has told of it.
        throw;
    }
    // arg works only on the text it is called on, so a "%1" that happens to stand in shows is left
    // as it is.
    SetFigureText(done, shows + QString::fromUtf8(accessible::kPictureSaved).arg(name));
}

void TFrmMain::SetMemoText(const std::u16string& text) {
    Memo->setPlainText(QString::fromStdU16String(text));
}

void TFrmMain::PaintBackground(TCanvas& canvas) {
    program_.PaintBackground(canvas);
}

// The base class handles the event first; the client size is asked for only after that.
void TFrmMain::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    program_.ClientResized(ClientWidth(), ClientHeight());
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // Keys that a focused control passes on arrive here too; only those typed while the
    // window itself has the focus are the window's.
    const QWidget* focus = QApplication::focusWidget();
    const std::optional<QChar> typed = TypedCharacter(*event);
    // No focus widget at all counts as the window's own focus. When Edit1 has the focus and passes
    // a key on, focus is Edit1, so the character is not given to FormKeyPress as well.
    if (typed && (focus == this || focus == nullptr)) {
        QChar key = *typed;
        RunHandler([&] { FormKeyPress(this, key); });
    }
    // The base class gets the event whether or not a character was taken from it.
    TForm::keyPressEvent(event);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    // The cast holds because events of other types have already returned above.
    const std::optional<QChar> typed = TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (!typed)
        return false;
    // A local copy, so a handler that changes its Key does not change the event.
    QChar key = *typed;
    if (watched == Edit1)
        RunHandler([&] { Edit1KeyPress(Edit1, key); });
    else if (watched == Button1)
        RunHandler([&] { Button1KeyPress(Button1, key); });
    return false;  // the control still gets the key, unchanged
}

}  // namespace tamrin::demonstrator
