#!/usr/bin/python3
"""Both pages in headless Chromium (Debian's chromium, chromium-driver, python3-selenium):

- a whole run, from the Enter (Tamrin) or "V" (TamrinCompact) message to the picture file being
  handed over (Tamrin) or the run's last present (TamrinCompact), against the time the run's
  busy waits took as the page measures them (its _tamrin_busy_wait_ms), RUNS runs each;
- the page's bytes: HTML, stylesheet, page script and module script (the wasm inside), and the
  icon apart;
- navigation to the first painted figure (the page's firstPresentMs), from a local folder;
- the frames' work: the same run with the pause set to 0 (the page's setBusyWaitIterations),
  RUNS runs each, in seconds.

    bench/web_bench.py [WEB_BUILD_DIR]      default: build-web; RUNS=5 in the environment

Every time is taken in the page (performance.now()), none through the driver.
"""

import os
import pathlib
import statistics
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[1]
PAGES = {"Tamrin": "tamrin.html", "TamrinCompact": "tamrin-compact.html"}
WIDTH, HEIGHT = 1280, 1024

# Notes the start, the picture's hand-over and every present, in the page's clock.
TIMING_SCRIPT = """
const page = tamrinPage;
window.benchTimes = { presents: [], picture: null, frames: 0 };
const offer = page.offerPicture;
page.offerPicture = (...args) => { benchTimes.picture = performance.now(); return offer(...args); };
const put = page.putRects;
page.putRects = (...args) => { const r = put(...args); benchTimes.presents.push(performance.now()); return r; };
// A page that keeps its own count is not asked to show each frame: it would wait for that.
if (!("frames" in page))
    page.onFrame = () => { benchTimes.frames++; };
"""

START_SCRIPT = """
document.getElementById("Edit1").value = "0,5";
benchTimes.busyBefore = tamrinPage.busyWaitMs();
benchTimes.presents.length = 0;
benchTimes.start = performance.now();
tamrinPage.post({ kind: arguments[0] ? 4 : 3, key: 13 });
"""


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1400,1100"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
    downloads = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / ("tamrin-bench-%d" % os.getpid())
    downloads.mkdir(exist_ok=True)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
        "behavior": "allow", "downloadPath": str(downloads)})
    return driver


def wait_for(driver, condition, timeout=600):
    deadline = time.monotonic() + timeout
    while not driver.execute_script("return Boolean(" + condition + ")"):
        if time.monotonic() > deadline:
            raise SystemExit("the page never came to: " + condition)
        time.sleep(0.1)


def open_page(driver, url):
    driver.get(url)
    wait_for(driver, "window.tamrinPage && tamrinPage.firstPresentMs !== null && tamrinPage.idle()")
    return driver.execute_script("return tamrinPage.firstPresentMs")


def one_run(driver, url, compact, busy_wait_iterations=None):
    """One whole run on a fresh page: (run ms, busy-wait ms, frames)."""
    open_page(driver, url)
    if busy_wait_iterations is not None:
        driver.execute_script("tamrinPage.setBusyWaitIterations(arguments[0])",
                              busy_wait_iterations)
    driver.execute_script(TIMING_SCRIPT)
    driver.execute_script(START_SCRIPT, compact)
    time.sleep(0.1)
    wait_for(driver, "tamrinPage.idle()")
    times = driver.execute_script("return benchTimes")
    frames = driver.execute_script("return 'frames' in tamrinPage ? tamrinPage.frames : benchTimes.frames")
    end = times["presents"][-1] if compact else times["picture"]
    busy = driver.execute_script("return tamrinPage.busyWaitMs()") - times["busyBefore"]
    return end - times["start"], busy, frames


def spread(values):
    return "%.3f [%.3f–%.3f]" % (statistics.median(values), min(values), max(values))


def main():
    web_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE_DIR / "build-web") / "page"
    runs = int(os.environ.get("RUNS", "5"))
    driver = browser()
    try:
        print("| Page | run ÷ busy waits | run (s) | busy waits (s) | frames | first figure (ms) "
              "| bytes | frames' work, pause 0 (s) |")
        print("|---|---|---|---|---|---|---|---|")
        for name, page in PAGES.items():
            url = (web_dir / page).resolve().as_uri()
            first = [open_page(driver, url) for _ in range(runs)]
            results = [one_run(driver, url, name == "TamrinCompact") for _ in range(runs)]
            work = [one_run(driver, url, name == "TamrinCompact", 0)[0] / 1000
                    for _ in range(runs)]
            ratios = [run / busy for run, busy, _ in results]
            # Older builds' pages had their style and scripts beside them.
            files = [page] + [file for file in ("tamrin_page.css", "tamrin_page.js",
                                                "tamrin_web.js") if (web_dir / file).exists()]
            size = sum((web_dir / file).stat().st_size for file in files)
            print("| %s | %s | %s | %s | %s | %s | %d | %s |" % (
                name, spread(ratios), spread([r / 1000 for r, _, _ in results]),
                spread([b / 1000 for _, b, _ in results]),
                "/".join(sorted({str(f) for _, _, f in results})), spread(first), size,
                spread(work)))
        print("icon (favicon, apart): %d bytes" % (web_dir / "tamrin.png").stat().st_size)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
