#pragma once

// What the window tests do as a user would (keys and clicks through SendInput, the screen read
// back with BitBlt), and their waits, which wait for what they wait for while the windows'
// messages are handled, with a time-out that only ends a hang.

#include "pixel_buffer.h"

#include "win32.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrin::windows::test {

// Long enough for a whole run under Wine on a machine at load 30; and for a key or a click to be
// handled there.
inline constexpr DWORD kHangMs = 600'000;
inline constexpr DWORD kInputMs = 120'000;

// Handles the thread's messages until done() holds; false at the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kInputMs);

// Brings the window to the front with the keyboard's focus on control.
bool Activate(HWND window, HWND control);

// Characters as typed on a keyboard (one key press a character).
void TypeText(std::u16string_view text);
// A key pressed and released, by its virtual-key code.
void PressKey(WORD virtualKey);
// A left click at the centre of the window (a control), in screen coordinates.
void Click(HWND window);

// The screen's pixels in rect (screen coordinates) as 0xFFRRGGBB words, row by row.
std::vector<std::uint32_t> ScreenPixels(const RECT& rect);

// A message box that opens on this thread while the object lives is read and closed with its OK
// button, from a thread of its own (the box's modal loop keeps this thread busy meanwhile).
class MessageBoxCloser {
public:
    MessageBoxCloser();
    ~MessageBoxCloser();
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

    struct Box {
        std::wstring title;
        std::wstring text;
        RECT frame{};  // on the screen
        HWND owner{};
        bool errorIcon = false;  // the system's error (hand) icon, not another
    };
    std::vector<Box> Boxes() const;

private:
    void Watch();

    DWORD thread_;
    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    bool stop_ = false;
    std::thread watcher_;
};

// A dialog of this process that opens while no MessageBoxCloser watches for one (an error box
// the test did not expect) is read and closed from a thread of its own, and the waits end at
// once with a test failure that gives its text, instead of waiting out their time-out behind a
// box nobody closes. Started once for the test program.
class UnexpectedBoxWatcher {
public:
    UnexpectedBoxWatcher();
    ~UnexpectedBoxWatcher();
    UnexpectedBoxWatcher(const UnexpectedBoxWatcher&) = delete;
    UnexpectedBoxWatcher& operator=(const UnexpectedBoxWatcher&) = delete;

private:
    void Watch();

    std::atomic<bool> stop_ = false;
    std::thread watcher_;
};

// Reports each box the watcher closed since the last call as a test failure; true if any.
bool ReportUnexpectedBoxes();

// For the tests' messages.
std::string Utf8FromWide(const std::wstring& text);

// What a screen reader is told of a window's client area, read through the system's
// accessibility API (oleacc), from this process or another.
struct Accessible {
    std::wstring name, description, value;
    long role = 0;
    long state = 0;
    bool found = false;
};
Accessible ReadAccessible(HWND hwnd);

// The picture file's bytes; empty if there is none.
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);

// A fresh empty directory made current while the object lives.
class InTemporaryDirectory {
public:
    InTemporaryDirectory();
    ~InTemporaryDirectory();
    const std::wstring& Path() const { return path_; }

private:
    std::wstring previous_;
    std::wstring path_;
};

}  // namespace tamrin::windows::test
