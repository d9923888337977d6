#include "compact_form.h"

#include "application.h"
#include "desktop_colors.h"
#include "window_look.h"

#include <QLineEdit>
#include <QPushButton>

namespace tamrin::compact {

TFrmMain::TFrmMain(QWidget* parent) : TForm(FormBorder::Sizeable, parent) {
    ApplyProgramWindowLook(*this);
    SetNormalFrameGeometry(ToQRect(compact_places::kNormalFrame));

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
}

void TFrmMain::Button1Click(QObject* /*Sender*/) {
    program_.Button1Click();
}

std::u16string TFrmMain::EditText() const {
    return Edit1->text().toStdU16String();
}

void TFrmMain::PaintBackground(TCanvas& canvas) {
    CompactProgram::PaintBackground(canvas, DesktopColors().clBtnFace);
}

}  // namespace tamrin::compact
