#pragma once

#include "compact_program.h"
#include "form.h"

namespace tamrin::web::compact {

// TamrinCompact's window in the page: a plain window over the whole viewport with the field and
// the "V" button, and no key handlers.
class TFrmMain final : public TForm {
public:
    // colors: the browser's, as the desktop takes its own from its scheme.
    explicit TFrmMain(const SystemColors& colors);

    void DispatchMessages() override {
        DispatchMessagesTo([this](const PageMessage& message) { HandleInput(message); });
    }

private:
    void HandleInput(const PageMessage& message);
    void PaintBackground(TCanvas& canvas) override;

    TColor face_;
    CompactProgram program_{*this};
};

}  // namespace tamrin::web::compact
