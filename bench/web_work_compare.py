#!/usr/bin/python3
"""The frames' work of several web builds in headless Chromium, taking turns run by run: a
whole run with the pause set to 0, from the Enter / "V" message to the picture's hand-over
(Tamrin) or the run's last present (TamrinCompact), each on a freshly opened page.

    bench/web_work_compare.py LABEL=WEB_BUILD_DIR...     RUNS=7 in the environment

Prints, per build and page, the median and the lowest and highest run in seconds, and the bytes
of the page (as web_bench.py counts them).
"""

import os
import pathlib
import statistics
import sys

import web_bench


def main():
    builds = [argument.split("=", 1) for argument in sys.argv[1:]]
    runs = int(os.environ.get("RUNS", "7"))
    driver = web_bench.browser()
    results = {}
    try:
        for _ in range(runs):
            for label, folder in builds:
                web_dir = pathlib.Path(folder) / "page"
                for name, page in web_bench.PAGES.items():
                    url = (web_dir / page).resolve().as_uri()
                    run = web_bench.one_run(driver, url, name == "TamrinCompact", 0)
                    results.setdefault((label, name), []).append(run[0] / 1000)
    finally:
        driver.quit()
    print("| build | page | frames' work, pause 0 (s) | page bytes |")
    print("|---|---|---|---|")
    for label, folder in builds:
        web_dir = pathlib.Path(folder) / "page"
        for name, page in web_bench.PAGES.items():
            # Older builds' pages had their style and scripts beside them.
            files = [page] + [file for file in ("tamrin_page.css", "tamrin_page.js",
                                                "tamrin_web.js") if (web_dir / file).exists()]
            size = sum((web_dir / file).stat().st_size for file in files)
            print("| %s | %s | %s | %d |" % (label, name, web_bench.spread(results[(label, name)]),
                                            size))


if __name__ == "__main__":
    main()
