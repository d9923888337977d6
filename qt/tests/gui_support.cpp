/*
 * Drives windows and processes for the GUI tests and compares what they drew. Input is posted to
 * Qt's queue, so it takes effect only when an event loop turns, which may be inside a run or a
 * message box. The frame script and the box closer work from callbacks that hold their this
 * pointer, so each must live as long as its callback can fire. The process helpers change state of
 * the whole process, and InChild confines such changes to a fork.
 */
#include "gui_support.h"

#include "frame_loop.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <exception>
#include <sstream>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrin::test {

InTemporaryDirectory::InTemporaryDirectory() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

// The body runs before dir_ is destroyed, so the process has left the directory by the time it is
// removed.
InTemporaryDirectory::~InTemporaryDirectory() {
    QDir::setCurrent(previous_);
}

QStringList InTemporaryDirectory::Files() const {
    QStringList files;
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(dir_.path());
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting lets callers compare with a literal list.
    files.sort();
    return files;
}

bool ShowAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window, kPatienceMs) &&
           QTest::qWaitForWindowActive(&window, kPatienceMs);
}

bool ShowMaximizedAndActivate(TForm& form) {
    form.ShowMaximized();
    form.activateWindow();
    return QTest::qWaitForWindowExposed(&form, kPatienceMs) &&
           QTest::qWaitForWindowActive(&form, kPatienceMs);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void PostKey(QWidget& window, Qt::Key key, const QString& text) {
    // The events go to the native window, not to a widget, so Qt itself picks the focused control.
    // The window must have been shown, or there is no handle yet.
    QWindow* handle = window.window()->windowHandle();
    QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(handle,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void PostClick(QWidget& widget) {
    const QPointF local = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(local);
    QCoreApplication::postEvent(
        &widget, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        &widget, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier));
}

FrameScript::FrameScript(TForm& form) {
    form.SetFrameObserverForTesting([this] {
        // Counted before the action runs: frames number from 0, and a nested run started by the
        // action carries on with the next number instead of repeating this one.
        const int frame = frames_++;
        if (const auto action = actions_.find(frame); action != actions_.end())
            action->second();
    });
}

MessageBoxCloser::MessageBoxCloser() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // done() hides the box, so a later tick does not note it twice.
            if (box && box->isVisible()) {
                texts_ << box->text();
                titles_ << box->windowTitle();
                box->done(QMessageBox::Ok);
            }
        }
    });
    // A zero interval fires whenever the event loop is idle, including the nested loop of a modal
    // box, which would otherwise block the test.
    timer_->start(0);
}

// Defined here because the header only forward-declares QTimer, and unique_ptr needs the complete
// type to delete it.
MessageBoxCloser::~MessageBoxCloser() = default;

ChildOutcome InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("escaped: ") + error.what();
        }
        // write may take only part of a long report, so the rest is sent in further rounds.
        for (std::size_t sent = 0; sent < report.size();) {
            const ssize_t count = write(pipeEnds[1], report.data() + sent, report.size() - sent);
            if (count <= 0)
                break;
            sent += std::size_t(count);
        }
        // Skips exit handlers and static destructors, which belong to the parent's copy of the
        // test program.
        _exit(0);
    }
    // While the parent keeps its own write end open, read never reports end of file and the loop
    // below would not finish.
    close(pipeEnds[1]);
    ChildOutcome outcome;
    char chunk[512];
    // The pipe is drained before waitpid: a child whose report exceeds the pipe's capacity blocks
    // in write until someone reads. After a failed fork no writer is left, so this ends at once.
    for (ssize_t count; (count = read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        outcome.report.append(chunk, std::size_t(count));
    }
    close(pipeEnds[0]);
    if (child < 0)
        return {-1, "no fork"};
    while (waitpid(child, &outcome.status, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

bool BecomeNobody() {
    // Groups go first and the user last, since giving up root also gives up the right to change
    // groups. Setting real, effective and saved ids leaves no way back for this process.
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

void DefaultFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_DFL);
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, SIGXFSZ);
    // A blocked signal would stay pending instead of ending the process, whatever its action; both
    // settings can be inherited from the parent.
    sigprocmask(SIG_UNBLOCK, &signal, nullptr);
}

PixelBuffer ToPixelBuffer(const DecodedBmp& bmp) {
    PixelBuffer buffer(bmp.width, bmp.height);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            buffer.SetPixel(x, y, bmp.At(x, y));
    return buffer;
}

PixelBuffer Copy(const PixelBuffer& buffer) {
    PixelBuffer copy(buffer.Width(), buffer.Height());
    // Copies whole rows, padding included, which relies on buffers of equal width having equal
    // stride.
    std::copy(buffer.Bits(),
              buffer.Bits() + std::size_t(buffer.Stride()) * std::size_t(buffer.Height()),
              copy.Bits());
    return copy;
}

testing::AssertionResult SamePixels(const PixelBuffer& actual, const PixelBuffer& expected) {
    // Sizes must match before the loops, which index both buffers by actual's dimensions.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        return testing::AssertionFailure()
               << "size " << actual.Width() << "x" << actual.Height() << ", expected "
               << expected.Width() << "x" << expected.Height();
    }
    int differences = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.Pixel(x, y) == expected.Pixel(x, y))
                continue;
            if (differences++ == 0) {
                // Coordinates print in decimal and colours in hexadecimal, hence the switching of
                // the stream's base.
                first << std::hex << "first at (" << std::dec << x << ", " << y << "): 0x"
                      << std::hex << actual.Pixel(x, y) << ", expected 0x" << expected.Pixel(x, y);
            }
        }
    }
    if (differences == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences << " pixels differ; " << first.str();
}

int CountPixels(const PixelBuffer& buffer, TColor color) {
    int count = 0;
    for (int y = 0; y < buffer.Height(); ++y)
        for (int x = 0; x < buffer.Width(); ++x)
            count += buffer.Pixel(x, y) == color;
    return count;
}

int CountChangedBeyondRowAndColumnZero(const PixelBuffer& after, const PixelBuffer& before) {
    int changed = 0;
    // Starts at 1 in both directions and indexes before by after's size, so before must be at
    // least as large.
    for (int y = 1; y < after.Height(); ++y)
        for (int x = 1; x < after.Width(); ++x)
            changed += after.Pixel(x, y) != before.Pixel(x, y);
    return changed;
}

}  // namespace tamrin::test
