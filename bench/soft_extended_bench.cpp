// Where the software extended format spends its time: each operation on its own over a table of
// operands, one family triangle, and whole runs of frames without their pauses. A plain program
// (no Google Benchmark) so that the same source runs natively and under node as WebAssembly.
//
//     soft_extended_bench [RUNS [runs|steps]]   # RUNS whole runs, default 5; "runs": nothing
//                                                # else; "steps": a run's steps and nothing else
//
// Prints key=value lines: nanoseconds per call, the median of 7 rounds (lowest-highest), and
// the whole runs' milliseconds likewise.

#include "canvas.h"
#include "extended.h"
#include "figure.h"
#include "frame_loop.h"
#include "page_surface.h"
#include "soft_extended.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace tamrin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOperands = 4096;
constexpr int kRounds = 7;

double Seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// Full 64-bit significands about 1 in size, as the figure's values are; both signs.
std::vector<SoftExtended> RandomOperands(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<SoftExtended> values;
    for (int i = 0; i < kOperands; ++i) {
        const auto exponent = static_cast<std::uint16_t>(0x3FFF - 4 + random() % 8);
        const std::uint16_t sign = random() % 2 != 0 ? 0x8000 : 0;
        values.push_back(SoftExtended::FromBits(sign | exponent, random() | (1ULL << 63)));
    }
    return values;
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread SpreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

// Folds results into one value that is printed, so that no operation can be left out.
std::uint64_t checksum = 0;

void Keep(SoftExtended value) {
    checksum = checksum * 31 + value.Significand() + value.SignExponent();
}

void Keep(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    checksum = checksum * 31 + bits;
}

// Nanoseconds per call of body(i) over the operand table, the median of several rounds.
void ReportPerCall(const char* name, const std::function<void(int)>& body) {
    constexpr int kPasses = 20;
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int pass = 0; pass < kPasses; ++pass)
            for (int i = 0; i < kOperands; ++i)
                body(i);
        samples.push_back(Seconds(Clock::now() - start) * 1e9 / (kPasses * kOperands));
    }
    const Spread spread = SpreadOf(samples);
    std::printf("%s_ns=%.1f (%.1f-%.1f)\n", name, spread.median, spread.low, spread.high);
}

void ReportOperations() {
    const std::vector<SoftExtended> a = RandomOperands(1);
    const std::vector<SoftExtended> b = RandomOperands(2);
    std::vector<double> doubles;
    for (const SoftExtended value : a)
        doubles.push_back(static_cast<double>(value));
    ReportPerCall("add", [&](int i) { Keep(a[i] + b[i]); });
    ReportPerCall("subtract", [&](int i) { Keep(a[i] - b[i]); });
    ReportPerCall("multiply", [&](int i) { Keep(a[i] * b[i]); });
    ReportPerCall("divide", [&](int i) { Keep(a[i] / b[i]); });
    ReportPerCall("sqrt", [&](int i) { Keep(Sqrt(Fabs(a[i]))); });
    ReportPerCall("from_double", [&](int i) { Keep(SoftExtended(doubles[i])); });
    ReportPerCall("to_double", [&](int i) { Keep(static_cast<double>(a[i])); });
    ReportPerCall("to_int",
                  [&](int i) { Keep(static_cast<double>(static_cast<int>(a[i] * 100))); });
    ReportPerCall("to_binary128",
                  [&](int i) { Keep(static_cast<double>(a[i].ToBinary128().low)); });
    // The figure's own Extended: the software model here only where long double is not the x87's.
    ReportPerCall("extended_cos",
                  [&](int i) { Keep(static_cast<double>(Cos(Extended(doubles[i])))); });
    ReportPerCall("extended_sin",
                  [&](int i) { Keep(static_cast<double>(Sin(Extended(doubles[i])))); });
}

void ReportTriangle() {
    const TriangleFamily family{0.5, 492, kVertexTolerance};
    ReportPerCall("family_triangle", [&](int i) {
        const FamilyTriangle triangle = ConstructFamilyTriangle(i * 0.0015, family);
        Keep(triangle.V.x + triangle.P1.y);
    });
}

// A whole run of the demonstrator's size without its pauses: every frame's arithmetic and
// drawing, nothing else.
double WholeRunSeconds() {
    PixelBuffer buffer{1280, 1024};
    TCanvas canvas{buffer};
    canvas.Brush.Style = bsClear;
    RunState state;
    state.h = 0.5;
    state.layout = ComputeFigureLayout(1280, 1024, state.h);
    FrameLoopHooks hooks;
    hooks.busyWaitIterations = 0;
    int frames = 0;
    hooks.frameDone = [&frames] { ++frames; };
    const auto start = Clock::now();
    RunFrameLoop(state, canvas, hooks);
    const double seconds = Seconds(Clock::now() - start);
    Keep(state.t + frames);
    return seconds;
}

void ReportWholeRuns(int runs) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run)
        samples.push_back(WholeRunSeconds() * 1e3);
    const Spread spread = SpreadOf(samples);
    std::printf("whole_run_ms=%.1f (%.1f-%.1f) runs=%d frames=6284\n", spread.median, spread.low,
                spread.high, runs);
    std::printf("frame_us=%.2f\n", spread.median * 1e3 / 6284);
}

// A run's frames as RunFrameLoop draws them, on the page's surface (its damage marked), each
// step timed on its own: the triangle's construction, its two drawings (LineTo), the two
// ellipses, and the conversion of the changed tiles to RGBA once every 24 frames, as the page
// presents once a display refresh of 16 ms with pauses of about 0.7 ms.
struct StepTimes {
    double construction = 0;
    double lines = 0;
    double ellipses = 0;
    double conversion = 0;
    double total = 0;
};

StepTimes RunSteps() {
    web::PageSurface surface{clOlive};
    surface.Resize(1280, 1024);
    TCanvas& canvas = surface.Canvas();
    canvas.Brush.Style = bsClear;
    RunState state;
    state.h = 0.5;
    state.layout = ComputeFigureLayout(1280, 1024, state.h);
    StepTimes times;
    const auto timed = [](double& sum, auto&& step) {
        const auto start = Clock::now();
        step();
        sum += Seconds(Clock::now() - start);
    };
    const auto runStart = Clock::now();
    int frames = 0;
    do {
        FamilyTriangle triangle;
        timed(times.construction,
              [&] { triangle = ConstructFamilyTriangle(state.t, state.Family()); });
        timed(times.lines, [&] {
            canvas.Pen.Color = clBlue;
            DrawTriangle(triangle, canvas);
            canvas.Pen.Color = clYellow;
            DrawTriangle(triangle, canvas);
        });
        timed(times.ellipses, [&] {
            canvas.Pen.Color = clGreen;
            DrawEllipse(canvas, state.layout.envelopeBox);
            state.t = ExtendedSum(state.t, state.step);
            canvas.Pen.Color = clRed;
            DrawEllipse(canvas, state.layout.circleBox);
        });
        if (++frames % 24 == 0)
            timed(times.conversion, [&] { Keep(double(surface.TakeChanges().size())); });
    } while (state.t <= kFullTurn);
    times.total = Seconds(Clock::now() - runStart);
    Keep(state.t + frames);
    return times;
}

__extension__ typedef __int128 Int128;

// Floor divisions of 128-bit operands of the sizes a line's clipping divides (a few million
// over a few thousand), through the compiler's 128-bit division, as LineTo's are.
void ReportDivision() {
    std::mt19937_64 random(5);
    std::vector<Int128> numerators;
    std::vector<Int128> denominators;
    for (int i = 0; i < kOperands; ++i) {
        numerators.push_back(Int128(std::int64_t(random() % 8000000)) - 4000000);
        denominators.push_back(Int128(std::int64_t(random() % 4000)) + 1);
    }
    ReportPerCall("divide128", [&](int i) {
        const Int128 quotient = numerators[i] / denominators[i];
        const bool floor = numerators[i] % denominators[i] != 0 && numerators[i] < 0;
        Keep(double(quotient - (floor ? 1 : 0)));
    });
}

void ReportSteps(int runs) {
    std::vector<StepTimes> samples;
    for (int run = 0; run < runs; ++run)
        samples.push_back(RunSteps());
    const auto report = [&samples](const char* name, double StepTimes::*field) {
        std::vector<double> values;
        for (const StepTimes& times : samples)
            values.push_back(times.*field * 1e3);
        const Spread spread = SpreadOf(values);
        std::printf("steps_%s_ms=%.1f (%.1f-%.1f)\n", name, spread.median, spread.low, spread.high);
    };
    report("construction", &StepTimes::construction);
    report("lines", &StepTimes::lines);
    report("ellipses", &StepTimes::ellipses);
    report("conversion", &StepTimes::conversion);
    report("total", &StepTimes::total);
}

}  // namespace
}  // namespace tamrin

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool runsOnly = argc > 2 && std::strcmp(argv[2], "runs") == 0;
    const bool stepsOnly = argc > 2 && std::strcmp(argv[2], "steps") == 0;
    std::printf("software_extended=%d\n", TAMRIN_HARDWARE_EXTENDED ? 0 : 1);
    if (!runsOnly && !stepsOnly) {
        tamrin::ReportOperations();
        tamrin::ReportTriangle();
        tamrin::ReportDivision();
    }
    if (!runsOnly)
        tamrin::ReportSteps(runs);
    if (!stepsOnly)
        tamrin::ReportWholeRuns(runs);
    std::printf("checksum=%016llx\n", static_cast<unsigned long long>(tamrin::checksum));
}
