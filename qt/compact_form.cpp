/*
 * Builds the compact window on Qt and passes its events on to program_. A click on the button goes
 * through RunHandler to Button1Click and from there to the program, while EditText and
 * PaintBackground serve the window's side of a run.
 */
#include "compact_form.h"

#include "accessible_texts.h"
#include "application.h"
#include "desktop_colors.h"
#include "window_look.h"

#include <QLineEdit>
#include <QPushButton>

namespace tamrin::compact {

TFrmMain::TFrmMain(QWidget* parent) : TForm(FormBorder::Sizeable, parent) {
    ApplyProgramWindowLook(*this);
    SetNormalFrameGeometry(ToQRect(compact_places::kNormalFrame));

    // The window is the parent of both controls, so Qt deletes them with it.
    Button1 = new QPushButton(Caption(compact_places::kButton1), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(ToQRect(compact_places::kButton1.place));
    Button1->setAutoFillBackground(true);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(ToQRect(compact_places::kEdit1.place));
    Edit1->setAutoFillBackground(true);

    setTabOrder(Button1, Edit1);
    DescribeControls();
}

// Called after both controls are made, since it writes through their pointers.
void TFrmMain::DescribeControls() {
    // What the controls do, for assistive technology; the captions stay as they are.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    Button1->setAccessibleName(QString::fromUtf8(accessible::kCompactStartName));
    Button1->setAccessibleDescription(QString::fromUtf8(accessible::kCompactStartDescription));
    Edit1->setAccessibleName(QString::fromUtf8(accessible::kOffsetName));
    // Two texts make one description, so the space between them has to be added here.
    Edit1->setAccessibleDescription(QString::fromUtf8(accessible::kOffsetRange) + u' ' +
                                    QString::fromUtf8(accessible::kCompactOffsetStarts));
}

QString TFrmMain::FigureAfterRun() const {
    return QString::fromUtf8(accessible::kCompactFigureDone);
}

void TFrmMain::Button1Click(QObject* /*Sender*/) {
    program_.Button1Click();
}

std::u16string TFrmMain::EditText() const {
    return Edit1->text().toStdU16String();
}

// The face colour is read at each painting, so a changed desktop palette takes effect at the next
// one.
void TFrmMain::PaintBackground(TCanvas& canvas) {
    CompactProgram::PaintBackground(canvas, DesktopColors().clBtnFace);
}

}  // namespace tamrin::compact
