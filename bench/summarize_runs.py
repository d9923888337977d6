#!/usr/bin/env python3
"""Medians and spreads of bench/compare_runs.sh's and bench/screen_sizes.sh's lines: one row per
build, program, platform (with the screen's size and display server where given) and cores. For whole runs: the run's overhead against the busy waits timed in it, the median
frame against the median busy wait, and the presents a run handed to the window system. For
single presents (BENCH_MODE=present): what one present costs the run's thread."""
import statistics
import sys
from collections import defaultdict


def spread(values, digits):
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}–{max(values):.{digits}f})")


def read_groups(path):
    runs = defaultdict(list)
    presents = defaultdict(list)
    for line in open(path, encoding="utf-8"):
        fields = dict(pair.split("=", 1) for pair in line.split() if "=" in pair)
        if "program" not in fields:
            continue
        platform = fields["platform"]
        if "server" in fields:
            platform = f'{fields["server"]} {fields["size"]}'
        key = (fields["program"], platform, fields["cores"], fields["build"])
        if "in_run_ratio" in fields:
            frame = float(fields["median_frame_ms"]) / float(fields["median_busy_wait_in_run_ms"])
            count = int(fields.get("presents", fields.get("flushes", 0)))
            runs[key].append((float(fields["in_run_ratio"]), frame, count))
        elif "present_median_ms" in fields:
            presents[key].append((float(fields["present_median_ms"]),
                                  float(fields["present_mean_ms"])))
    return runs, presents


def print_runs(groups):
    print("| program | platform | cores | build | runs | in the run: median (min–max) "
          "| median frame ÷ median wait | presents |")
    print("|---|---|---|---|---|---|---|---|")
    for (program, platform, cores, build), rows in sorted(groups.items()):
        ratios = [row[0] for row in rows]
        frames = [row[1] for row in rows]
        counts = [row[2] for row in rows]
        print(f"| {program} | {platform} | {cores} | {build} | {len(rows)} | {spread(ratios, 3)} | "
              f"{statistics.median(frames):.3f} | {statistics.median(counts):.0f} |")


def print_presents(groups):
    print("| program | platform | cores | build | rounds | one present, ms: median (min–max) "
          "| mean |")
    print("|---|---|---|---|---|---|---|")
    for (program, platform, cores, build), rows in sorted(groups.items()):
        medians = [row[0] for row in rows]
        means = [row[1] for row in rows]
        print(f"| {program} | {platform} | {cores} | {build} | {len(rows)} | {spread(medians, 3)} | "
              f"{spread(means, 3)} |")


def main(path):
    runs, presents = read_groups(path)
    if runs:
        print_runs(runs)
    if presents:
        print_presents(presents)


if __name__ == "__main__":
    main(sys.argv[1])
