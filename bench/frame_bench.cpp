// One animation frame's drawing at S = 1000 -- the blue triangle, its erasure, the envelope and
// the circle -- on our canvas and, for comparison, with QPainter (no antialiasing) on a QImage.

#include "canvas.h"
#include "figure.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <utility>

namespace {

using namespace tamrin;

constexpr int kWindow = 1040;  // S = 1040 - 40 = 1000
constexpr double kOffset = 0.5;
constexpr int kSpread = 997;  // frames per sweep, a prime so that t covers the turn evenly

double FrameParameter(int frame) {
    return (frame % kSpread) * (6.283 / kSpread);
}

// The surface of a run at its start: the yellow disc in its black outline, a clear brush.
struct CanvasScene {
    CanvasScene() {
        damage.Reset(kWindow, kWindow);
        canvas.Brush.Color = clYellow;
        canvas.Ellipse(0, 0, layout.S, layout.S);
        canvas.Brush.Style = bsClear;
    }

    // The triangle drawn in blue and erased in yellow.
    void DrawTriangles(double t) {
        canvas.Pen.Color = clBlue;
        DrawFamilyTriangle(t, family, canvas);
        canvas.Pen.Color = clYellow;
        DrawFamilyTriangle(t, family, canvas);
    }

    // The envelope and the circle, drawn over themselves.
    void DrawOutlines() {
        const PixelBox& e = layout.envelopeBox;
        canvas.Pen.Color = clGreen;
        canvas.Ellipse(e.left, e.top, e.right, e.bottom);
        canvas.Pen.Color = clRed;
        canvas.Ellipse(0, 0, layout.S, layout.S);
    }

    const FigureLayout layout = ComputeFigureLayout(kWindow, kWindow, kOffset);
    const TriangleFamily family{kOffset, layout.c};
    PixelBuffer buffer{kWindow, kWindow};
    TileDamage damage;
    TCanvas canvas{buffer, &damage};
};

void BM_CanvasFrame(benchmark::State& state) {
    CanvasScene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.DrawTriangles(FrameParameter(frame++));
        scene.DrawOutlines();
        benchmark::DoNotOptimize(std::as_const(scene.buffer).Bits());
        if (frame % 64 == 0)
            benchmark::DoNotOptimize(scene.damage.TakeRects());
    }
}
BENCHMARK(BM_CanvasFrame);

// The frame's two halves alone, to see where its time goes.
void BM_CanvasTriangles(benchmark::State& state) {
    CanvasScene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.DrawTriangles(FrameParameter(frame++));
        benchmark::DoNotOptimize(std::as_const(scene.buffer).Bits());
        if (frame % 64 == 0)
            benchmark::DoNotOptimize(scene.damage.TakeRects());
    }
}
BENCHMARK(BM_CanvasTriangles);

void BM_CanvasOutlines(benchmark::State& state) {
    CanvasScene scene;
    for (auto _ : state) {
        scene.DrawOutlines();
        benchmark::DoNotOptimize(std::as_const(scene.buffer).Bits());
    }
}
BENCHMARK(BM_CanvasOutlines);

void DrawTriangle(QPainter& painter, const FamilyTriangle& tri) {
    const QPoint q1(tri.Q1.X, tri.Q1.Y), q2(tri.Q2.X, tri.Q2.Y), qv(tri.QV.X, tri.QV.Y);
    painter.drawLine(q1, q2);
    painter.drawLine(q1, qv);
    painter.drawLine(q2, qv);
}

void BM_QPainterFrame(benchmark::State& state) {
    const FigureLayout layout = ComputeFigureLayout(kWindow, kWindow, kOffset);
    const TriangleFamily family{kOffset, layout.c};
    QImage image(kWindow, kWindow, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::yellow);
    painter.drawEllipse(0, 0, layout.S - 1, layout.S - 1);
    painter.setBrush(Qt::NoBrush);
    const PixelBox& e = layout.envelopeBox;
    const QPen blue(QColor(0, 0, 255), 0), yellow(QColor(255, 255, 0), 0),
        green(QColor(0, 128, 0), 0), red(QColor(255, 0, 0), 0);

    int frame = 0;
    for (auto _ : state) {
        // The same construction as ours, so that only the rasterising differs.
        const FamilyTriangle tri = ConstructFamilyTriangle(FrameParameter(frame++), family);
        painter.setPen(blue);
        DrawTriangle(painter, tri);
        painter.setPen(yellow);
        DrawTriangle(painter, ConstructFamilyTriangle(FrameParameter(frame - 1), family));
        painter.setPen(green);
        painter.drawEllipse(e.left, e.top, e.right - e.left - 1, e.bottom - e.top - 1);
        painter.setPen(red);
        painter.drawEllipse(0, 0, layout.S - 1, layout.S - 1);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterFrame);

}  // namespace

BENCHMARK_MAIN();
