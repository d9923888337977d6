"""Turns the output of scripts/bench.sh into the Markdown results table of bench/README.md.

usage: summarize.py FRAME_JSON PICTURE_JSON RUN_RESULTS
The JSON files are Google Benchmark's (with repetitions); RUN_RESULTS holds run_bench's
key=value lines, each tagged with the window manager it ran under.
"""

import json
import statistics
import sys
from collections import defaultdict

REFRESH_BAR_HZ = 60


def medians(path):
    """Median real time, in milliseconds, of each benchmark in a Google Benchmark JSON file."""
    with open(path) as f:
        report = json.load(f)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}
    times = defaultdict(list)
    for entry in report["benchmarks"]:
        if entry.get("run_type", "iteration") == "iteration":
            name = entry["run_name"].removesuffix("/real_time")
            times[name].append(entry["real_time"] * scale[entry["time_unit"]])
    return {name: statistics.median(values) for name, values in times.items()}


def records(path):
    with open(path) as f:
        for line in f:
            fields = dict(pair.split("=", 1) for pair in line.split())
            if fields:
                yield fields


def verdict(ok):
    return "met" if ok else "**missed**"


def main(frame_json, picture_json, run_results):
    rows = []
    frame = medians(frame_json)
    canvas, qpainter = frame["BM_CanvasFrame"], frame["BM_QPainterFrame"]
    rows.append(("1. Frame drawing, S = 1000 (median)",
                 f"canvas {canvas * 1e3:.1f} µs, QPainter {qpainter * 1e3:.1f} µs: "
                 f"{canvas / qpainter:.2f} ×", "≤ 0.5 ×", verdict(canvas <= 0.5 * qpainter)))

    picture = medians(picture_json)
    save, write = picture["BM_SavePictureToFile"], picture["BM_OneWriteOfTheSameBytes"]
    encode = picture["BM_EncodeBmp"]
    rows.append(("4. Picture file 1920 × 1080 (median)",
                 f"save {save:.2f} ms (encoding alone {encode:.2f} ms), one write() "
                 f"{write:.2f} ms: {save / write:.2f} ×", "≤ 2 ×", verdict(save <= 2 * write)))

    runs = defaultdict(list)
    starts = defaultdict(list)
    executables = defaultdict(list)
    presents = {}
    for r in records(run_results):
        if "startup_ms" in r:
            starts[r["wm"]].append(float(r["startup_ms"]))
        elif "present_median_ms" in r:
            presents[(r["program"], r["platform"], r["wm"])] = r
        elif "run_s" in r:
            executables[r["program"]].append(r)
        else:
            runs[(r["program"], r["platform"], r["wm"])].append(r)
    frames = int(next(iter(runs.values()))[0]["frames"])

    for (program, platform, wm), rs in sorted(runs.items()):
        where = platform if wm == "none" else f"{platform} + {wm}"
        client = rs[0]["client"]
        ratios = sorted(float(r["ratio"]) for r in rs)
        in_run = sorted(float(r["in_run_ratio"]) for r in rs)
        typical = sorted(float(r["median_frame_ms"]) / float(r["median_busy_wait_in_run_ms"])
                         for r in rs)
        drift = max(abs(float(r["busy_wait_after_ms"]) / float(r["busy_wait_ms"]) - 1)
                    for r in rs)
        wait = statistics.median(float(r["busy_wait_ms"]) for r in rs)
        rows.append((f"2. Run overhead, {program}, {where} ({client}), {len(rs)} runs",
                     f"against the wait before: best {ratios[0]:.3f}, median "
                     f"{statistics.median(ratios):.3f} (wait {wait:.3f} ms, before and after "
                     f"differ by up to {drift:.0%}); against waits in the run: best "
                     f"{in_run[0]:.3f}, median {statistics.median(in_run):.3f}; median frame "
                     f"÷ median wait: {statistics.median(typical):.3f}",
                     "≤ 1.05", verdict(statistics.median(in_run) <= 1.05)))

        # Flushes per second of each run, the busy waits sampled in it included: the presents
        # happen over all of it.
        rates = [int(r["flushes"]) / float(r["elapsed_s"]) for r in rs]
        flushes = statistics.median(int(r["flushes"]) for r in rs)
        pixels = statistics.median(int(r["pixels"]) for r in rs)
        children = statistics.median(int(r["child_paints"]) for r in rs)
        rows.append((f"3. Presentation, {program}, {where}",
                     f"{flushes:.0f} flushes for {frames} frames (controls painted in "
                     f"{children:.0f}), {pixels / 1e6:.1f} Mpx ({pixels / flushes / 1e3:.0f} kpx "
                     f"a flush); at most {max(rates):.1f} flushes/s",
                     f"≤ {REFRESH_BAR_HZ}/s", verdict(max(rates) <= REFRESH_BAR_HZ)))

        if (program, platform, wm) in presents:
            p = presents[(program, platform, wm)]
            cost = float(p["present_median_ms"])
            rows.append((f"3. One present in a run, {program}, {where}",
                         f"median {cost:.3f} ms, mean {float(p['present_mean_ms']):.3f} ms for "
                         f"{int(p['pixels_per_present']) / 1e3:.0f} kpx; at 60 Hz "
                         f"{cost * REFRESH_BAR_HZ / 10:.1f} % of the run", "", ""))

        rss = max(float(r["peak_rss_mb"]) for r in rs)
        rows.append((f"5. Peak RSS, {program}, {where}", f"{rss:.1f} MB", "≤ 80 MB",
                     verdict(rss <= 80)))

    for program, rs in sorted(executables.items()):
        ratios = sorted(float(r["run_s"]) / (frames * float(r["busy_wait_ms"]) / 1e3) for r in rs)
        rows.append((f"2. Run overhead, {program}, xcb + {rs[0]['wm']}, {len(ratios)} runs",
                     f"whole run timed from outside, against a busy wait timed just before in "
                     f"another process: best {ratios[0]:.3f}, median "
                     f"{statistics.median(ratios):.3f}",
                     "≤ 1.05", verdict(statistics.median(ratios) <= 1.05)))
        rss = max(float(r["peak_rss_mb"]) for r in rs)
        rows.append((f"5. Peak RSS, {program}, xcb + {rs[0]['wm']}", f"{rss:.1f} MB", "≤ 80 MB",
                     verdict(rss <= 80)))

    for wm, ms in sorted(starts.items()):
        where = "Xvfb" if wm == "none" else f"Xvfb + {wm}"
        rows.append((f"5. Start-up of Tamrin to first exposed window, {where}",
                     f"best {min(ms):.0f} ms, median {statistics.median(ms):.0f} ms of {len(ms)}",
                     "≤ 250 ms", verdict(statistics.median(ms) <= 250)))

    print("| Measure | Figure | Bar | |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
