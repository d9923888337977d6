// The demonstrator's picture file for a 1920 x 1080 client area, against one write() of as many
// bytes; both into the current directory, both replacing the file they wrote the time before.

#include "bmp_writer.h"
#include "canvas.h"
#include "figure.h"
#include "picture_file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace {

using namespace tamrin;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A final picture as the demonstrator draws it: white, the yellow disc, the envelope and a
// triangle. An uncompressed BMP costs the same whatever it shows; this is for the eye.
PixelBuffer FinalPicture() {
    PixelBuffer picture(kWidth, kHeight);
    TCanvas canvas(picture);
    const FigureLayout layout = ComputeFigureLayout(kWidth, kHeight, 0.5);
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clYellow;
    canvas.Ellipse(0, 0, layout.S, layout.S);
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = clBlue;
    const PixelBox& e = layout.envelopeBox;
    canvas.Ellipse(e.left, e.top, e.right, e.bottom);
    DrawFamilyTriangle(0, TriangleFamily{0.5, layout.c}, canvas);
    return picture;
}

void BM_SavePictureToFile(benchmark::State& state) {
    const PixelBuffer picture = FinalPicture();
    for (auto _ : state)
        SavePictureToFile(picture, QStringLiteral("F_0,5.bmp"));
    state.SetBytesProcessed(state.iterations() * EncodeBmp(picture).size());
}
BENCHMARK(BM_SavePictureToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes made in memory: what the encoding costs without the file.
void BM_EncodeBmp(benchmark::State& state) {
    const PixelBuffer picture = FinalPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeBmp(picture));
}
BENCHMARK(BM_EncodeBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the file's bytes, ready in memory, written with one write().
void BM_OneWriteOfTheSameBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(FinalPicture());
    for (auto _ : state) {
        const int fd = open("plain.bmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create plain.bmp");
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        close(fd);
        if (written != ssize_t(bytes.size()))
            throw std::runtime_error("short write to plain.bmp");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_OneWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
