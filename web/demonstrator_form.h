#pragma once

#include "demonstrator_program.h"
#include "form.h"

namespace tamrin::web::demonstrator {

// Tamrin's window in the page: a borderless window over the whole viewport, whose olive
// corners show the page.
class TFrmMain final : public TForm, private DemonstratorWindow {
public:
    // colors: the browser's, as the desktop takes its own from its scheme.
    explicit TFrmMain(const SystemColors& colors);

    void DispatchMessages() override {
        DispatchMessagesTo([this](const PageMessage& message) { HandleInput(message); });
    }

private:
    void HandleInput(const PageMessage& message);
    void PaintBackground(TCanvas& canvas) override { program_.PaintBackground(canvas); }
    void ClientResized(int width, int height) override { program_.ClientResized(width, height); }

    bool EraseChecked() const override { return web::EraseChecked(); }
    void ProcessMessages() override { DispatchMessages(); }
    void Terminate() override { TerminateAfterHandlers(); }
    void InvalidateBackground() override { PostBackgroundRepaint(); }
    void SavePicture(const PixelGrid& picture, const std::u16string& fileName) override;

    DemonstratorProgram program_;
};

}  // namespace tamrin::web::demonstrator
