#pragma once

// What the C++ side asks of the page, through its worker's script (program_worker.js), one
// function each. The page owns the DOM; these only pass numbers, strings and pixels across.

#include <cstdint>
#include <string>

namespace tamrin::web {

// The page's messages, queued by its script in the order the user gave them.
enum class MessageKind : int {
    None = 0,
#define TAMRIN_PAGE_MESSAGE(name, number) name = number,
#define TAMRIN_PAGE_KEY(name, number)
#include "page_messages.def"
#undef TAMRIN_PAGE_MESSAGE
#undef TAMRIN_PAGE_KEY
};

struct PageMessage {
    MessageKind kind = MessageKind::None;
    int key = 0;  // the character, for the key messages
};

// The window's caption, the document's title.
void SetCaption(const char* caption);
void SetMemoText(const std::u16string& text);

PageMessage TakeMessage();
// Queues a repaint behind the messages already waiting.
void PostRepaint();
std::u16string EditText();
bool EraseChecked();
// The viewport's size in device pixels.
int DeviceWidth();
int DeviceHeight();

// Whether the display has refreshed since the last present.
bool DisplayRefreshed();
// The page takes these rectangles (x, y, width, height each) of the RGBA pixels.
void PutRects(const int* rects, int count, const std::uint8_t* rgba, int width, int height);
// Hands control to the browser until its next task: input, rendering, timers run meanwhile.
void YieldToBrowser();
double NowMs();

// A message box with the text; returns when the user has closed it.
void ShowError(const std::string& text);
void OfferPicture(const std::u16string& fileName, const std::uint8_t* bytes, std::size_t size);
void ProgramEnded();
// A frame of a run has had its pause (every frame that draws its triangle goes on to its end);
// busyWaitMs: the pauses' time so far. The page shows both to its observers.
void FramePaused(double busyWaitMs);
// A run begins and ends: the page tells its screen reader.
void RunStarted();
void RunEnded();

}  // namespace tamrin::web
