#include "page_window.h"

#include "save_picture.h"
#include "texts.h"

#include <exception>
#include <string>

namespace tamrin::web {

namespace {

// Longer than this without a turn of the browser's loop and a key or a click could wait for
// more than a display frame.
constexpr double kYieldIntervalMs = 8;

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

PageWindow::PageWindow(Program program, const SystemColors& colors)
    : colors_(colors),
      surface_(program == Program::Demonstrator
                   ? std::optional<TColor>(DemonstratorProgram::kSeeThroughColor)
                   : std::nullopt) {
    SetCaption(kWindowCaption);
    if (program == Program::Demonstrator) {
        demonstrator_.emplace(*this, *this);
        demonstrator_->FormCreate(colors_.clMenuBar);
    } else {
        compact_.emplace(*this);
    }
    Resize(DeviceWidth(), DeviceHeight());
}

void PageWindow::DispatchMessages() {
    for (PageMessage message = TakeMessage(); message.kind != MessageKind::None;
         message = TakeMessage())
        Handle(message);
}

// As the desktop's application does: an exception that escapes a handler is shown in a
// message box, and the program goes on; a Terminate asked for meanwhile is carried out once
// the outermost handler has returned.
template <typename Handler>
void PageWindow::RunHandler(Handler&& handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
    if (--handlerDepth_ == 0 && terminated_ && !ended_) {
        ended_ = true;
        Present();
        ProgramEnded();
    }
}

void PageWindow::Handle(const PageMessage& message) {
    if (ended_)
        return;
    switch (message.kind) {
        case MessageKind::FormKey:
        case MessageKind::Button1Key:
        case MessageKind::Edit1Key:
            HandleKey(message.kind, char16_t(message.key));
            break;
        case MessageKind::Button1Click:
            RunHandler([this] {
                if (demonstrator_)
                    demonstrator_->Button1Click();
                else
                    compact_->Button1Click();
            });
            // The compact window shows the end of its run before it takes the next message.
            Present();
            break;
        case MessageKind::Button2Click:
            if (demonstrator_)
                RunHandler([this] { demonstrator_->Button2Click(); });
            break;
        case MessageKind::Resize:
            Resize(DeviceWidth(), DeviceHeight());
            break;
        case MessageKind::Repaint:
            if (repaintPending_)
                RestoreBackground();
            break;
        case MessageKind::None:
            break;
    }
}

void PageWindow::HandleKey(MessageKind kind, char16_t key) {
    if (!demonstrator_)
        return;  // the compact window has no key handlers
    RunHandler([&] {
        if (kind == MessageKind::FormKey)
            demonstrator_->FormKeyPress(key);
        else if (kind == MessageKind::Button1Key)
            demonstrator_->Button1KeyPress(key);
        else
            demonstrator_->Edit1KeyPress(key);
    });
}

void PageWindow::Resize(int width, int height) {
    surface_.Resize(width, height);
    if (demonstrator_)
        demonstrator_->ClientResized(width, height);
    RestoreBackground();
}

void PageWindow::InvalidateBackground() {
    if (repaintPending_)
        return;
    repaintPending_ = true;
    PostRepaint();
}

void PageWindow::RestoreBackground() {
    repaintPending_ = false;
    // A canvas of its own, so that the program's pen and brush settings survive.
    TCanvas canvas(surface_.Pixels());
    if (demonstrator_)
        demonstrator_->PaintBackground(canvas);
    else
        CompactProgram::PaintBackground(canvas, colors_.clBtnFace);
    surface_.MarkAllChanged();
    Present();
}

void PageWindow::SavePicture(const PixelGrid& picture, const std::u16string& fileName) {
    // A name the desktop refuses, or one the browser would save under another name or not at
    // all: the desktop's text for a file that cannot be created.
    DownloadSink download;
    SavePictureFile(picture, fileName, kPageFileNames, download);
}

void PageWindow::RunAnimation(RunState& state, FrameLoopHooks choices) {
    // The pause follows the triangle's present and ends where the erasing begins.
    choices.triangleDrawn = [this] {
        PresentIfDue();
        YieldIfDue();
        pauseStartMs_ = NowMs();
    };
    choices.eraseTriangle = [this, programsOwn = std::move(choices.eraseTriangle)] {
        busyWaitMs_ += NowMs() - pauseStartMs_;
        return !programsOwn || programsOwn();
    };
    PrependFrameDone(choices, [] { FrameEnded(); });
    choices.busyWaitIterations = busyWaitIterations_;
    RunFrameLoop(state, Canvas(), choices);
    Present();
}

void PageWindow::Present() {
    const std::vector<DirtyRect> rects = surface_.TakeChanges();
    if (rects.empty())
        return;
    std::vector<int> numbers;
    numbers.reserve(rects.size() * 4);
    for (const DirtyRect& rect : rects)
        numbers.insert(numbers.end(), {rect.x, rect.y, rect.width, rect.height});
    PutRects(numbers.data(), int(rects.size()), surface_.Rgba(), surface_.Width(),
             surface_.Height());
    presentedSinceYield_ = true;
}

void PageWindow::PresentIfDue() {
    // The display shows no more than one picture a refresh.
    if (surface_.Changed() && DisplayRefreshed())
        Present();
}

void PageWindow::YieldIfDue() {
    const double now = NowMs();
    if (!presentedSinceYield_ && now - lastYieldMs_ < kYieldIntervalMs)
        return;
    YieldToBrowser();
    presentedSinceYield_ = false;
    lastYieldMs_ = NowMs();
}

}  // namespace tamrin::web
