#!/usr/bin/python3
"""Both pages in headless Chromium (Debian's chromium, chromium-driver, python3-selenium):

- a whole run, from the Enter key (Tamrin) or the click on "V" (TamrinCompact) to the picture
  file's link (Tamrin) or the run's last present (TamrinCompact), against the time the run's
  busy waits took as the page reports them (tamrinPage.busyWaitMs()), RUNS runs each;
- the page's bytes: HTML, stylesheet, page script and module script (the wasm inside), and the
  icon apart;
- navigation to the first painted figure (the page's firstPresentMs), from a local folder;
- the frames' work: the run less its busy waits, RUNS runs each, in seconds (the page runs with
  its real pause: nothing from outside changes it).

    bench/web_bench.py [WEB_BUILD_DIR]      default: build-web; RUNS=5 in the environment

Every time is taken in the page (performance.now()), none through the driver; the page is only
observed (its events and tamrinPage's readings), never changed.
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

# Notes, in the page's clock, the user's start (the Enter key, the click), the picture's link
# and each present the canvas draws (its count, read each display refresh).
TIMING_SCRIPT = """
window.benchTimes = { presents: [], picture: null, start: null, busyBefore: tamrinPage.busyWaitMs() };
const noteStart = () => { if (benchTimes.start === null) benchTimes.start = performance.now(); };
document.getElementById("Edit1").addEventListener("keydown", noteStart, true);
document.getElementById("Button1").addEventListener("click", noteStart, true);
const pictures = document.getElementById("Pictures");  // the compact page has none
if (pictures)
    new MutationObserver(() => { benchTimes.picture = performance.now(); }).observe(
        pictures, { subtree: true, childList: true, attributes: true });
let presents = tamrinPage.presents;
const watch = () => {
    if (tamrinPage.presents !== presents) {
        presents = tamrinPage.presents;
        benchTimes.presents.push(performance.now());
    }
    requestAnimationFrame(watch);
};
requestAnimationFrame(watch);
"""


def start(driver, compact):
    """The user's start: "0,5" in the field, then Enter (Tamrin) or a click on V."""
    driver.find_element("id", "Edit1").click()
    driver.execute_cdp_cmd("Input.insertText", {"text": "0,5"})
    if compact:
        driver.find_element("id", "Button1").click()
    else:
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyDown", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13,
            "text": "\r", "unmodifiedText": "\r"})
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})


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


def one_run(driver, url, compact):
    """One whole run on a fresh page: (run ms, busy-wait ms, frames)."""
    open_page(driver, url)
    driver.execute_script(TIMING_SCRIPT)
    start(driver, compact)
    wait_for(driver, "tamrinPage.idle()")
    times = driver.execute_script("return benchTimes")
    frames = driver.execute_script("return tamrinPage.frames")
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
              "| bytes | frames' work: run − busy waits (s) |")
        print("|---|---|---|---|---|---|---|---|")
        for name, page in PAGES.items():
            url = (web_dir / page).resolve().as_uri()
            first = [open_page(driver, url) for _ in range(runs)]
            results = [one_run(driver, url, name == "TamrinCompact") for _ in range(runs)]
            work = [(run - busy) / 1000 for run, busy, _ in results]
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
