#!/usr/bin/python3
"""Runs an Emscripten-built benchmark script (such as build-wasm-release/bench/
soft_extended_bench.js, the wasm embedded) in headless Chromium instead of node, and prints what
it prints. Debian's chromium, chromium-driver and python3-selenium.

    bench/wasm_in_chromium.py SCRIPT [ARGUMENT...]
"""

import json
import pathlib
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PAGE = """<!DOCTYPE html><meta charset="utf-8"><title>bench</title>
<script>
var lines = [];
var Module = { arguments: %s, print: (text) => lines.push(text), printErr: (text) => lines.push(text),
               onExit: () => { window.benchDone = true; }, noExitRuntime: false };
</script>
<script src="%s"></script>
"""


def main():
    script = pathlib.Path(sys.argv[1]).resolve()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        with tempfile.TemporaryDirectory() as folder:
            page = pathlib.Path(folder) / "bench.html"
            page.write_text(PAGE % (json.dumps(sys.argv[2:]), script.as_uri()))
            driver.get(page.as_uri())
            shown = 0
            deadline = time.monotonic() + 1800
            while time.monotonic() < deadline:
                lines = driver.execute_script("return lines")
                for line in lines[shown:]:
                    print(line, flush=True)
                shown = len(lines)
                if driver.execute_script("return Boolean(window.benchDone)"):
                    return
                time.sleep(0.2)
            raise SystemExit("the benchmark did not end")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
