#include "compact_form.h"

#include "texts.h"

namespace tamrin::web::compact {

TFrmMain::TFrmMain(const SystemColors& colors) : TForm(std::nullopt), face_(colors.clBtnFace) {
    SetCaption(kWindowCaption);
    FollowViewport();
}

void TFrmMain::HandleInput(const PageMessage& message) {
    if (message.kind != MessageKind::Button1Click)
        return;
    RunHandler([this] { program_.Button1Click(); });
    // The window shows the end of its run before it takes the next message.
    Present();
}

void TFrmMain::PaintBackground(TCanvas& canvas) {
    CompactProgram::PaintBackground(canvas, face_);
}

}  // namespace tamrin::web::compact
