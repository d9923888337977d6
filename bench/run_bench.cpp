// Whole-process figures of the two programs, on whatever platform the environment selects
// (QT_QPA_PLATFORM, DISPLAY), as the programs themselves would run:
//
//   run_bench run demonstrator|compact
//       One full run of the program's start handler in this process, with the real busy wait.
//       Prints its wall time against frames x one busy wait (timed here just before, and again
//       after, to show how steady the machine was) and against busy waits timed during the
//       run; the median frame against the median of those; the paint events of the run and the
//       pixels they copy to the window system, and the process's peak resident memory.
//   run_bench startup [COUNT]
//       Starts the demonstrator COUNT times, each in a new process, and prints the time from
//       process start to its first exposed window.
//   run_bench present demonstrator|compact
//       The cost of one present in the middle of a run: the frames between two presents are
//       drawn without their pauses, then the present is timed; many times over.
//   run_bench busy-wait
//       Prints how long one busy wait takes now, for runs timed from outside (of the programs'
//       own executables).
//
// Output is one line of key=value pairs per measurement, for scripts/bench.sh to tabulate.

#include "application.h"
#include "compact_form.h"
#include "demonstrator_form.h"
#include "frame_loop.h"

#include <QDir>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace tamrin;

// The offset typed before the run; any ordinary value does.
constexpr char kOffsetText[] = "0,5";
// Timings of the busy wait alone, of which the median is the run's yardstick. The processor
// is kept busy for a while first: coming out of the idle wait for the run, it takes a moment to
// reach its speed.
constexpr int kBusyWaitSamples = 201;
constexpr int kWarmUpBusyWaits = 500;
// The speed of these shared machines drifts by up to 2x within seconds, so the yardstick is
// also sampled during the run: one extra, timed busy wait at the end of every so many frames.
// Its time is taken out of the run's again.
constexpr int kFramesPerInRunSample = 8;
// Time for the window to settle (first paints, focus) before the run starts, as a user would
// take before pressing Start.
constexpr int kSettleMs = 300;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Work>
double Time(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(Clock::now() - start);
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One busy wait: the median of many.
double TimeBusyWait() {
    std::vector<double> samples;
    for (int i = 0; i < kBusyWaitSamples; ++i)
        samples.push_back(Time([] { BusyWait(kBusyWaitIterations); }));
    return Median(samples);
}

// Calls action once, at the first expose of form's window, after that expose has been handled.
class FirstExposeWatcher : public QObject {
public:
    FirstExposeWatcher(QWidget& form, std::function<void()> action)
        : form_(form), action_(std::move(action)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == form_.windowHandle() &&
            form_.windowHandle()->isExposed()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, action_);
        }
        return false;
    }

private:
    QWidget& form_;
    std::function<void()> action_;
};

// Counts, while switched on, what the window system is sent. Qt paints whatever is dirty into
// its backing store when the window gets an update request and then flushes it in one go, so
// the update requests followed by paint events are the flushes, and the painted regions the
// pixels copied. The form's own paint events are the presents of the run; those of child
// controls (a blinking text cursor) are theirs, flushed alone or with a present.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& form) : form_(form) { qApp->installEventFilter(this); }

    bool counting = false;
    long flushes = 0;
    long long pixels = 0;
    long formPaints = 0;
    long childPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!counting || watched == nullptr || !watched->isWidgetType())
            return false;
        const QWidget* widget = static_cast<QWidget*>(watched);
        if (widget->window() != &form_)
            return false;
        if (event->type() == QEvent::UpdateRequest)
            newFlush_ = true;
        if (event->type() != QEvent::Paint)
            return false;
        if (newFlush_)
            ++flushes;
        newFlush_ = false;
        const qreal ratio = widget->devicePixelRatioF();
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
            pixels += std::llround(rect.width() * ratio) * std::llround(rect.height() * ratio);
        ++(widget == &form_ ? formPaints : childPaints);
        return false;
    }

private:
    QWidget& form_;
    bool newFlush_ = true;
};

// Busy waits timed at the end of frames of the run, and the periods of the other frames (end
// to end), whose medians are robust to the machine's hiccups.
class InRunYardstick {
public:
    void AtEndOfFrame() {
        const Clock::time_point now = Clock::now();
        if (frames_ % kFramesPerInRunSample != 0)
            periods_.push_back(Seconds(now - lastEnd_));
        lastEnd_ = now;
        if (++frames_ % kFramesPerInRunSample != 0)
            return;
        waits_.push_back(Time([] { BusyWait(kBusyWaitIterations); }));
        total_ += waits_.back();
        lastEnd_ = Clock::now();
    }
    int Frames() const { return frames_; }
    double Total() const { return total_; }
    double MeanWait() const { return waits_.empty() ? 0 : total_ / double(waits_.size()); }
    double MedianWait() const { return Median(waits_); }
    double MedianFrame() const { return Median(periods_); }

private:
    int frames_ = 0;
    double total_ = 0;
    Clock::time_point lastEnd_;
    std::vector<double> waits_;
    std::vector<double> periods_;
};

template <typename Form>
int MeasureRun(TApplication& application, const char* program) {
    Form& form = application.template CreateForm<Form>();
    form.Edit1->setText(QString::fromLatin1(kOffsetText));
    PaintCounter paints(form);
    InRunYardstick yardstick;
    form.SetFrameObserverForTesting([&yardstick] { yardstick.AtEndOfFrame(); });

    FirstExposeWatcher watcher(form, [&] {
        QTimer::singleShot(kSettleMs, [&] {
            for (int i = 0; i < kWarmUpBusyWaits; ++i)
                BusyWait(kBusyWaitIterations);
            const double before = TimeBusyWait();
            paints.counting = true;
            const long presentsBefore = form.PresentCountsForTesting().presents;
            const long long pixelsBefore = form.PresentCountsForTesting().pixels;
            const double timed =
                Time([&] { RunHandler([&] { form.Button1Click(form.Button1); }); });
            // What the run left pending (the repaint after the demonstrator's picture) is part
            // of its presentation too.
            QCoreApplication::processEvents();
            paints.counting = false;
            const double after = TimeBusyWait();

            const int frames = yardstick.Frames();
            const double wall = timed - yardstick.Total();
            std::printf("program=%s platform=%s client=%dx%d refresh_hz=%.1f frames=%d", program,
                        qPrintable(QGuiApplication::platformName()), form.ClientWidth(),
                        form.ClientHeight(), form.screen()->refreshRate(), frames);
            // The run as the presentation saw it (in-run samples included), and without them.
            std::printf(" elapsed_s=%.4f wall_s=%.4f", timed, wall);
            // Against one busy wait just before, and just after to show how steady it was.
            std::printf(" busy_wait_ms=%.4f busy_wait_after_ms=%.4f ratio=%.4f", before * 1e3,
                        after * 1e3, wall / (frames * before));
            // Against the busy waits sampled during the run; the median frame against their
            // median.
            std::printf(" busy_wait_in_run_ms=%.4f in_run_ratio=%.4f", yardstick.MeanWait() * 1e3,
                        wall / (frames * yardstick.MeanWait()));
            std::printf(" median_frame_ms=%.4f median_busy_wait_in_run_ms=%.4f",
                        yardstick.MedianFrame() * 1e3, yardstick.MedianWait() * 1e3);
            std::printf(" flushes=%ld pixels=%lld form_paints=%ld child_paints=%ld", paints.flushes,
                        paints.pixels, paints.formPaints, paints.childPaints);
            // Presents the form handed to the window system, through its presenter or Qt.
            const TForm::PresentCounts counts = form.PresentCountsForTesting();
            std::printf(" presents=%ld present_pixels=%lld", counts.presents - presentsBefore,
                        counts.pixels - pixelsBefore);
            std::printf(" peak_rss_mb=%.1f\n", PeakResidentKilobytes() / 1024.0);
            std::fflush(stdout);
            application.Terminate();
        });
    });
    return application.Run();
}

// Frames a present comes after at 60 Hz with the real busy wait: 1 / (60 Hz x 0.68 ms).
constexpr int kFramesPerPresent = 24;
constexpr int kTimedPresents = 400;

template <typename Form>
int MeasurePresent(TApplication& application, const char* program) {
    Form& form = application.template CreateForm<Form>();
    FirstExposeWatcher watcher(form, [&] {
        QTimer::singleShot(kSettleMs, [&] {
            RunState state;
            state.h = 0.5;
            state.layout = ComputeFigureLayout(form.Width(), form.Height(), state.h);
            const PixelBox& circle = state.layout.circleBox;
            const PixelBox& envelope = state.layout.envelopeBox;
            TCanvas& canvas = form.Canvas();
            canvas.Brush.Color = clYellow;
            canvas.Ellipse(circle.left, circle.top, circle.right, circle.bottom);
            canvas.Brush.Style = bsClear;
            form.Present();

            std::vector<double> presents;
            const TForm::PresentCounts before = form.PresentCountsForTesting();
            for (int i = 0; i < kTimedPresents; ++i) {
                for (int frame = 0; frame < kFramesPerPresent; ++frame) {
                    canvas.Pen.Color = clYellow;
                    DrawFamilyTriangle(state.t, state.Family(), canvas);
                    canvas.Pen.Color = clGreen;
                    canvas.Ellipse(envelope.left, envelope.top, envelope.right, envelope.bottom);
                    state.t += state.step;
                    canvas.Pen.Color = clRed;
                    canvas.Ellipse(circle.left, circle.top, circle.right, circle.bottom);
                    canvas.Pen.Color = clBlue;
                    DrawFamilyTriangle(state.t, state.Family(), canvas);
                }
                // A run's presents come a refresh interval apart, in which the presenter has
                // put the last one (a run skips a present rather than wait for it). These
                // frames come without their pauses, so wait here, untimed, as a run need not.
                form.WaitForPresentsForTesting();
                presents.push_back(Time([&] { form.Present(); }));
            }
            const TForm::PresentCounts after = form.PresentCountsForTesting();
            double total = 0;
            for (double present : presents)
                total += present;
            std::printf(
                "program=%s platform=%s presents=%zu present_median_ms=%.4f present_mean_ms=%.4f "
                "pixels_per_present=%lld\n",
                program, qPrintable(QGuiApplication::platformName()), presents.size(),
                Median(presents) * 1e3, total / double(presents.size()) * 1e3,
                (after.pixels - before.pixels) / std::max(1L, after.presents - before.presents));
            std::fflush(stdout);
            application.Terminate();
        });
    });
    return application.Run();
}

int Run(int argc, char** argv, const std::string& mode, const std::string& program) {
    // The demonstrator writes its picture into the current directory.
    QTemporaryDir scratch;
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    QDir::setCurrent(scratch.path());
    const bool run = mode == "run";
    if (program == "demonstrator") {
        return run ? MeasureRun<demonstrator::TFrmMain>(application, "demonstrator")
                   : MeasurePresent<demonstrator::TFrmMain>(application, "demonstrator");
    }
    if (program == "compact") {
        return run ? MeasureRun<compact::TFrmMain>(application, "compact")
                   : MeasurePresent<compact::TFrmMain>(application, "compact");
    }
    std::fprintf(stderr, "unknown program %s\n", program.c_str());
    return 2;
}

// The demonstrator's own start (its main, word for word) until its window is first exposed:
// prints the monotonic clock at that moment and ends.
int FirstExpose(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    auto& form = application.CreateForm<demonstrator::TFrmMain>();
    FirstExposeWatcher watcher(form, [&] {
        std::printf("%lld\n", MonotonicNanoseconds());
        std::fflush(stdout);
        application.Terminate();
    });
    return application.Run();
}

// Milliseconds from spawning a process of this program in first-expose mode to its window's
// first expose; negative on failure.
double TimeOneStart(const char* self) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char mode[] = "first-expose";
    char* childArgv[] = {const_cast<char*>(self), mode, nullptr};

    pid_t child = 0;
    const long long start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&child, self, &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    std::string output;
    char buffer[64];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        return -1;
    return (std::stoll(output) - start) / 1e6;
}

int Startup(const char* self, int count) {
    for (int i = 0; i < count; ++i) {
        const double ms = TimeOneStart(self);
        if (ms < 0) {
            std::fprintf(stderr, "the demonstrator did not start\n");
            return 1;
        }
        std::printf("program=demonstrator startup_ms=%.1f\n", ms);
        std::fflush(stdout);
    }
    return 0;
}

int PrintBusyWait() {
    for (int i = 0; i < kWarmUpBusyWaits; ++i)
        BusyWait(kBusyWaitIterations);
    std::printf("busy_wait_ms=%.4f\n", TimeBusyWait() * 1e3);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: run_bench run|present demonstrator|compact\n"
                 "       run_bench startup [COUNT]\n"
                 "       run_bench busy-wait\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    if ((mode == "run" || mode == "present") && argc == 3)
        return Run(argc, argv, mode, argv[2]);
    if (mode == "first-expose")
        return FirstExpose(argc, argv);
    if (mode == "busy-wait")
        return PrintBusyWait();
    if (mode == "startup")
        return Startup("/proc/self/exe", argc > 2 ? std::atoi(argv[2]) : 10);
    return Usage();
}
