#pragma once

// What the GUI tests share: a scratch current directory, input posted the way the window
// system delivers it (queued, handled at the next turn of the event loop), a script of actions
// at given frames of a run, and pixel comparisons.

#include "bmp_reader.h"
#include "form.h"
#include "pixel_buffer.h"
#include "run_frames.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QTimer;
class QWidget;

namespace tamrin::test {

// The screen of the offscreen platform the GUI tests run on (data/offscreen-1280x1024*.json).
inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;

// Begins the message of a skip whose test does not apply where it runs: the window system lacks
// what it checks (nothing minimises a window without a window manager). Run by with_xvfb.sh or
// with_wayland.sh, any other skip is a promised check that did not run, and the binary ends
// with exit code 77, which ctest reports as a skip, not as a pass.
inline constexpr char kDoesNotApplyHere[] = "does not apply here: ";

// Makes a fresh temporary directory the current one for the object's lifetime.
class InTemporaryDirectory {
public:
    InTemporaryDirectory();
    ~InTemporaryDirectory();
    QString Path() const { return dir_.path(); }
    // Every file below the directory (not directories), relative to it.
    QStringList Files() const;

private:
    QString previous_;
    QTemporaryDir dir_;
};

// Shows the window and waits until it is exposed and active; false if it never is.
bool ShowAndActivate(QWidget& window);
bool ShowMaximizedAndActivate(TForm& form);

// How long a wait for something the window system or the program does goes on before it counts
// as a hang: ample for a machine at a load of several times its processors, sanitizers on.
inline constexpr int kPatienceMs = 60000;

// Turns the event loop until condition holds, for up to timeoutMs; whether it came to hold.
// (Qt Test's QTRY_ macros report to Qt Test's own log: a GoogleTest test never fails by them.)
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs);

// Queues a key press and release for the window's focused control, as typed by the user.
void PostKey(QWidget& window, Qt::Key key, const QString& text = {});
// Queues a left click in the middle of widget.
void PostClick(QWidget& widget);

// Counts the frames of the form's runs (nested runs included) and performs actions at chosen
// frames: at the end of that frame, before the program hands over its messages.
class FrameScript {
public:
    explicit FrameScript(TForm& form);
    void At(int frame, std::function<void()> action) { actions_[frame] = std::move(action); }
    int Frames() const { return frames_; }

private:
    int frames_ = 0;
    std::map<int, std::function<void()>> actions_;
};

// Closes every message box that opens while the object lives, noting its text.
class MessageBoxCloser {
public:
    MessageBoxCloser();
    ~MessageBoxCloser();
    const QStringList& Texts() const { return texts_; }
    const QStringList& Titles() const { return titles_; }

private:
    std::unique_ptr<QTimer> timer_;
    QStringList texts_;
    QStringList titles_;
};

// SIGXFSZ at its default action (ending the process) and unblocked, as a program started from
// a shell has it: a write beyond the file-size limit would end a program that does not itself
// keep the signal from doing so.
void DefaultFileSizeSignal();

// How a forked child ended (waitpid's status) and what it reported: body's result, sent back
// through a pipe, is empty when everything it checked held. A GoogleTest assertion in the child
// would not reach this process.
struct ChildOutcome {
    int status = -1;
    std::string report;
};
ChildOutcome InChild(const std::function<std::string()>& body);

// Makes this process the unprivileged user nobody (65534), no groups; false if it cannot.
bool BecomeNobody();
inline constexpr int kNobody = 65534;

PixelBuffer ToPixelBuffer(const DecodedBmp& bmp);
PixelBuffer Copy(const PixelBuffer& buffer);
testing::AssertionResult SamePixels(const PixelBuffer& actual, const PixelBuffer& expected);
int CountPixels(const PixelBuffer& buffer, TColor color);
// The pixels that differ between two buffers of one size, row 0 and column 0 left out: all a
// figure of size S <= 0 may touch.
int CountChangedBeyondRowAndColumnZero(const PixelBuffer& after, const PixelBuffer& before);

}  // namespace tamrin::test
