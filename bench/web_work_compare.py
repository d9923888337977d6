#!/usr/bin/python3
"""The frames' work of several web builds in headless Chromium, taking turns run by run: a
whole run, from the Enter key / the click on "V" to the picture's link (Tamrin) or the run's
last present (TamrinCompact), less the busy waits the page reports for it, each on a freshly
opened page (the page keeps its real pause: it is observed, not changed).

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
                    run, busy, _ = web_bench.one_run(driver, url, name == "TamrinCompact")
                    results.setdefault((label, name), []).append((run - busy) / 1000)
    finally:
        driver.quit()
    print("| build | page | frames' work: run − busy waits (s) | page bytes |")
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
