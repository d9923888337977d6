#!/usr/bin/env python3
"""Medians and spreads of bench/compare_runs.sh's lines: one row per build, program, platform
and cores, with the run's overhead against the busy waits timed in it, the median frame against
the median busy wait, and the presents a run handed to the window system."""
import statistics
import sys
from collections import defaultdict


def main(path):
    groups = defaultdict(list)
    for line in open(path, encoding="utf-8"):
        fields = dict(pair.split("=", 1) for pair in line.split() if "=" in pair)
        if "in_run_ratio" not in fields:
            continue
        key = (fields["program"], fields["platform"], fields["cores"], fields["build"])
        frame = float(fields["median_frame_ms"]) / float(fields["median_busy_wait_in_run_ms"])
        groups[key].append((float(fields["in_run_ratio"]), frame, int(fields.get("presents", fields.get("flushes", 0)))))

    print("| program | platform | cores | build | runs | in the run: median (min–max) "
          "| median frame ÷ median wait | presents |")
    print("|---|---|---|---|---|---|---|---|")
    for (program, platform, cores, build), rows in sorted(groups.items()):
        ratios = [row[0] for row in rows]
        frames = [row[1] for row in rows]
        presents = [row[2] for row in rows]
        print(f"| {program} | {platform} | {cores} | {build} | {len(rows)} | "
              f"{statistics.median(ratios):.3f} ({min(ratios):.3f}–{max(ratios):.3f}) | "
              f"{statistics.median(frames):.3f} | {statistics.median(presents):.0f} |")


if __name__ == "__main__":
    main(sys.argv[1])
