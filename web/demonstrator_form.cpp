#include "demonstrator_form.h"

#include "bmp_writer.h"
#include "picture_file_name.h"
#include "texts.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tamrin::web::demonstrator {

TFrmMain::TFrmMain(const SystemColors& colors) : TForm(clOlive), program_(*this, *this) {
    SetCaption(kWindowCaption);
    program_.Shape1.Brush.Color = colors.clMenuBar;
    SetMemoText(DemonstratorProgram::Explanation());
    FollowViewport();
}

void TFrmMain::HandleInput(const PageMessage& message) {
    RunHandler([&] {
        const auto key = char16_t(message.key);
        switch (message.kind) {
            case MessageKind::FormKey:
                program_.FormKeyPress(key);
                break;
            case MessageKind::Button1Key:
                program_.Button1KeyPress(key);
                break;
            case MessageKind::Edit1Key:
                program_.Edit1KeyPress(key);
                break;
            case MessageKind::Button1Click:
                program_.Button1Click();
                break;
            case MessageKind::Button2Click:
                program_.Button2Click();
                break;
            default:
                break;
        }
    });
    // The window shows the end of its run before it takes the next message.
    if (message.kind == MessageKind::Button1Click)
        Present();
}

void TFrmMain::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    // A name the desktop refuses, or one the browser would save under another name or not at
    // all: the desktop's text for a file that cannot be created.
    const char* why =
        WhyNoPictureFileName(fileName);  // the desktop's reason first, where it has one
    if (!why)
        why = WhyNoBrowserPictureFileName(fileName);
    if (why) {
        // The name isolated, so that a right-to-left mark in it turns no other part of the
        // box's text around.
        const std::u16string isolated = u"\u2068" + fileName + u"\u2069";
        throw std::runtime_error(CannotCreateFileMessage(isolated, why));
    }
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    OfferPicture(fileName, bytes.data(), bytes.size());
}

}  // namespace tamrin::web::demonstrator
