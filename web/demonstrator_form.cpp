#include "demonstrator_form.h"

#include "save_picture.h"
#include "texts.h"

#include <string>

namespace tamrin::web::demonstrator {

namespace {

// The picture file in the page: a download the browser offers.
class DownloadSink final : public PictureFileSink {
public:
    std::string Create(std::u16string_view fileName) override {
        fileName_ = fileName;
        return {};
    }
    std::string Write(std::span<const std::uint8_t> bytes) override {
        OfferPicture(fileName_, bytes.data(), bytes.size());
        return {};
    }
    std::string Commit() override { return {}; }

private:
    std::u16string fileName_;
};

}  // namespace

TFrmMain::TFrmMain(const SystemColors& colors)
    : TForm(DemonstratorProgram::kSeeThroughColor), program_(*this, *this) {
    SetCaption(kWindowCaption);
    program_.FormCreate(colors.clMenuBar);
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
    // The window shows the end of its run (the final composition) before it takes the next
    // message.
    if (message.kind == MessageKind::Button1Click)
        Present();
}

void TFrmMain::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    // A name the desktop refuses, or one the browser would save under another name or not at
    // all: the desktop's text for a file that cannot be created.
    DownloadSink download;
    SavePictureFile(picture, fileName, kPageFileNames, download);
}

}  // namespace tamrin::web::demonstrator
