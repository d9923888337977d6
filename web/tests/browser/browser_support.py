"""What the browser tests share: headless Chromium driven through chromedriver, the page's test
hooks, a local HTTP server, and the desktop program's reference runs.

The environment names the built page's folder (TAMRIN_WEB_PAGE_DIR) and the desktop reference
tool (TAMRIN_WEB_REFERENCE); ctest sets both. Run directly, the tests take them from the build
folders scripts/setup.sh test makes (build-web/ and build/).
"""

import atexit
import base64
import contextlib
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import weakref

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
PAGE_DIR = pathlib.Path(os.environ.get("TAMRIN_WEB_PAGE_DIR", SOURCE_DIR / "build-web" / "page"))
REFERENCE_TOOL = os.environ.get("TAMRIN_WEB_REFERENCE",
                                str(SOURCE_DIR / "build" / "tests" / "tamrin_web_reference"))
for needed in (PAGE_DIR / "tamrin.html", pathlib.Path(REFERENCE_TOOL)):
    if not needed.exists():
        raise SystemExit("browser tests: %s is missing; build the web page and the native "
                         "tests first (scripts/setup.sh test)" % needed)
CHROMIUM = "/usr/bin/chromium"


def temporary_folder(prefix):
    """A new folder in the system's temporary one, removed when the test process ends at the
    latest: a reference run's frames take megabytes each, and every run makes a folder."""
    folder = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder
CHROMEDRIVER = "/usr/bin/chromedriver"

PAGES = {"tamrin": "tamrin.html", "compact": "tamrin-compact.html"}

# The page's message kinds and keys (tamrin_page.js).
FORM_KEY, BUTTON1_KEY, EDIT1_KEY, BUTTON1_CLICK, BUTTON2_CLICK = 1, 2, 3, 4, 5
ENTER, ESC = 13, 27

# Starts of chromedriver and its Chromium before a test gives up: selenium hands chromedriver a
# port that was free a moment before, which another suite's browser can take meanwhile, and a
# start can miss its time-out on a machine at a high load.
DRIVER_STARTS = 4

# Long enough for a whole run with no pause and a few snapshots under load; never a measure.
PATIENCE_S = 240

# Installed by every test before a run: counts the frames of the runs (nested ones included),
# takes the canvas at chosen frames and then performs the frame's action, as the desktop
# reference does.
FRAME_SCRIPT = """
const plan = arguments[0];
const canvas = document.getElementById("surface");
const context = canvas.getContext("2d", { willReadFrequently: true });
const checkBox = document.querySelector("#CheckBox input");
const ended = document.getElementById("Ended");
window.tamrinTest = { frames: 0, captures: {}, endedInRun: false };
// Mid-run, what the run has drawn, presented now (the display takes at most one present a
// refresh); once a run is over, the canvas as the user sees it.
window.tamrinTest.capture = () => {
    tamrinPage.presentNow();
    return tamrinTest.look();
};
window.tamrinTest.look = () => context.getImageData(0, 0, canvas.width, canvas.height).data.slice();
window.tamrinTest.base64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
};
tamrinPage.onFrame = () => {
    const frame = tamrinTest.frames++;
    if (ended && !ended.hidden)
        tamrinTest.endedInRun = true;
    if (plan.snapshots.includes(frame))
        tamrinTest.captures[frame] = tamrinTest.capture();
    const action = plan.actions[frame];
    if (!action)
        return;
    if (action[0] === "esc") {
        tamrinPage.post({ kind: 3, key: 27 });
    } else if (action[0] === "toggle") {
        checkBox.checked = !checkBox.checked;
    } else if (action[0] === "enter") {
        document.getElementById("Edit1").value = action[1];
        tamrinPage.post({ kind: 3, key: 13 });
    } else if (action[0] === "button2") {
        tamrinPage.post({ kind: 5 });
    }
};
"""


class Browser:
    """One headless Chromium with a viewport of exact CSS size and devicePixelRatio, and a
    download folder of its own."""

    def __init__(self):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--window-size=1400,1100"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = start_driver(options)
        self.downloads = pathlib.Path(temporary_folder("tamrin-downloads-"))

    def quit(self):
        self.driver.quit()

    def open(self, url, width=1024, height=768, ratio=1, mobile=False):
        """Opens the page on a viewport of width x height CSS pixels at devicePixelRatio
        ratio, with an empty download folder; returns once the module has presented. Mobile:
        as a phone's or tablet's browser, with its viewport rules and a touch screen."""
        self.clear_downloads()
        self.emulate(width, height, ratio, mobile)
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": mobile, "maxTouchPoints": 5})
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": str(self.downloads)})
        self.driver.get(url)
        self.wait_for("window.tamrinPage && tamrinPage.firstPresentMs !== null && tamrinPage.idle()",
                      timeout=30)

    def emulate(self, width, height, ratio=1, mobile=False):
        """The viewport's CSS size and devicePixelRatio, as a resize or a new screen makes them."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})

    def tap(self, selector):
        """A finger's tap at the middle of the element, as the touch screen reports it."""
        x, y = self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def wait_for(self, condition, timeout=PATIENCE_S):
        """Waits until the JavaScript expression holds; fails the test if it never does."""
        deadline = time.monotonic() + timeout
        while not self.js("return Boolean(" + condition + ")"):
            if time.monotonic() > deadline:
                raise AssertionError("the page never came to: " + condition)
            time.sleep(0.05)

    def severe_log(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def clear_downloads(self):
        for file in self.downloads.iterdir():
            file.unlink()

    def downloaded(self, name, timeout=30):
        """The bytes of the downloaded file of that name, once Chromium has finished it."""
        path = self.downloads / name
        deadline = time.monotonic() + timeout
        while not path.exists() or any(self.downloads.glob("*.crdownload")):
            if time.monotonic() > deadline:
                raise AssertionError("no download " + name + "; there are: " +
                                     ", ".join(sorted(p.name for p in self.downloads.iterdir())))
            time.sleep(0.05)
        return path.read_bytes()

    # The page's hooks.

    def prepare(self, snapshots=(), actions=None, iterations=0):
        """Frames counted, the canvas taken at the snapshot frames, actions at their frames
        (frame -> ("esc",) | ("toggle",) | ("enter", text) | ("button2",))."""
        plan = {"snapshots": list(snapshots),
                "actions": {str(k): list(v) for k, v in (actions or {}).items()}}
        self.js(FRAME_SCRIPT, plan)
        self.js("tamrinPage.setBusyWaitIterations(arguments[0])", iterations)

    def start(self, program, text, erase=True):
        """Starts a run as the user would: the text in the field, Enter (Tamrin) or V."""
        self.js("""
            document.getElementById("Edit1").value = arguments[0];
            const box = document.querySelector("#CheckBox input");
            if (box) box.checked = arguments[1];
            tamrinPage.post({ kind: arguments[2] === "compact" ? 4 : 3, key: 13 });
        """, text, erase, program)

    def wait_until_idle(self):
        # One turn first: a posted message is handled in a task of its own.
        time.sleep(0.05)
        self.wait_for("tamrinPage.idle() && !document.getElementById('ErrorBox').open")

    def frames(self):
        return self.js("return tamrinTest.frames")

    def canvas_size(self):
        return tuple(self.js("const c = document.getElementById('surface');"
                             "return [c.width, c.height];"))

    def capture(self, frame):
        encoded = self.js("const c = tamrinTest.captures[arguments[0]];"
                          "return c ? tamrinTest.base64(c) : null;", str(frame))
        if encoded is None:
            raise AssertionError("no canvas taken at frame %d of %d" % (frame, self.frames()))
        return base64.b64decode(encoded)

    def capture_now(self):
        """The canvas as it is, as the user sees it: nothing presented for the test."""
        return base64.b64decode(self.js("return tamrinTest.base64(tamrinTest.look())"))

    def count_offers(self):
        """Counts the picture files the module offers, in tamrinTest.offers."""
        self.js("""
            tamrinTest.offers = 0;
            const offer = tamrinPage.offerPicture;
            tamrinPage.offerPicture = (name, bytes) => { tamrinTest.offers++; offer(name, bytes); };
        """)

    def close_error_boxes(self):
        """Closes each error box as it comes, until the page is idle; returns their texts."""
        texts = []
        while True:
            self.wait_for("document.getElementById('ErrorBox').open || tamrinPage.idle()")
            if not self.js("return document.getElementById('ErrorBox').open"):
                break
            texts.append(self.js("return document.getElementById('ErrorText').textContent"))
            self.driver.find_element("css selector", "#ErrorBox button").click()
            self.wait_for("!document.getElementById('ErrorBox').open")
        self.wait_until_idle()
        return texts

    def key(self, key, code, virtual_code, text=None, repeat=False):
        """A key pressed and released as the keyboard sends it, to the focused element."""
        down = {"type": "keyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": virtual_code, "nativeVirtualKeyCode": virtual_code,
                "autoRepeat": repeat}
        if text is not None:
            down.update(text=text, unmodifiedText=text)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(down, type="keyUp"))

    def picture(self, name):
        encoded = self.js("const p = tamrinPage.pictures.get(arguments[0]);"
                          "return p ? tamrinTest.base64(p.bytes) : null;", name)
        if encoded is None:
            raise AssertionError("the page offers no picture " + name + "; it has " +
                                 str(self.js("return [...tamrinPage.pictures.keys()]")))
        return base64.b64decode(encoded)

    def picture_names(self):
        return sorted(self.js("return [...tamrinPage.pictures.keys()]"))


def start_driver(options):
    """Chromium under a chromedriver of its own, started again (on another port) when a start
    fails; each failure, with what chromedriver said, is shown, and all of them if none
    starts."""
    failures = []
    for attempt in range(1, DRIVER_STARTS + 1):
        with tempfile.TemporaryFile(prefix="tamrin-chromedriver-") as log:
            try:
                return webdriver.Chrome(service=Service(CHROMEDRIVER, log_file=log),
                                        options=options)
            except WebDriverException as error:
                log.seek(0)
                said = log.read().decode(errors="replace")[-3000:]
                failure = "start %d of chromedriver failed: %s\nchromedriver said:\n%s" % (
                    attempt, error.msg, said)
        print(failure, file=sys.stderr, flush=True)
        failures.append(failure)
    raise AssertionError("chromedriver never started:\n" + "\n".join(failures))


def page_url(program):
    return (PAGE_DIR / PAGES[program]).resolve().as_uri()


def face_colors(browser):
    """The page's ButtonFace and ButtonText as RRGGBB, as the page hands them to the module."""
    return browser.js("""
        const hex = (keyword, property) => {
            const probe = document.createElement("div");
            probe.style.setProperty(property, keyword);
            document.body.append(probe);
            const parts = getComputedStyle(probe).getPropertyValue(property).match(/\\d+/g);
            probe.remove();
            return parts.slice(0, 3).map((n) => Number(n).toString(16).padStart(2, "0")).join("");
        };
        return [hex("ButtonFace", "background-color"), hex("ButtonText", "color")];
    """)


class Reference:
    """A desktop run's results: its canvas at the snapshot frames and at the end, its frame
    count, its errors and its picture files' bytes."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)

    def canvas(self, frame=None):
        name = "end.rgba" if frame is None else "frame-%d.rgba" % frame
        return (self.folder / name).read_bytes()

    def frames(self):
        return int((self.folder / "frames.txt").read_text())

    def errors(self):
        return (self.folder / "errors.txt").read_text().splitlines()

    def pictures(self):
        return {p.name: p.read_bytes() for p in sorted(self.folder.glob("F_*.bmp"))}


def run_reference(program, width, height, text, colors, erase=True, snapshots=(),
                  actions=None, scale=1):
    """Runs the desktop program for a device size; scale is QT_SCALE_FACTOR."""
    folder = temporary_folder("tamrin-reference-")
    # The text as UTF-16 code units, which a command line carries even where it holds a NUL.
    command = [REFERENCE_TOOL, "--program", program, "--size", "%dx%d" % (width, height),
               "--out", folder, "--text-utf16", text.encode("utf-16-be").hex(),
               "--erase", "1" if erase else "0",
               "--face", colors[0], "--face-text", colors[1]]
    for frame in snapshots:
        command += ["--snapshot", str(frame)]
    for frame, action in (actions or {}).items():
        command += ["--at", "%d:%s" % (frame, ":".join(action))]
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    environment["QT_SCALE_FACTOR"] = str(scale)
    subprocess.run(command, env=environment, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=PATIENCE_S)
    reference = Reference(folder)
    # Its frames go as soon as the test is done with it.
    weakref.finalize(reference, shutil.rmtree, folder, True)
    return reference


def window_shot(program, width, height, colors):
    """The desktop window with its controls as a screen of that size shows it, before any run:
    a PIL image."""
    from PIL import Image

    folder = temporary_folder("tamrin-window-")
    shot = os.path.join(folder, "window.png")
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    subprocess.run([REFERENCE_TOOL, "--program", program, "--size", "%dx%d" % (width, height),
                    "--out", folder, "--face", colors[0], "--face-text", colors[1],
                    "--window-shot", shot], env=environment, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=PATIENCE_S)
    return Image.open(shot).convert("RGB")


def differences(actual, expected, width):
    """None when the RGBA buffers are equal; otherwise how they differ, for the failure."""
    if actual == expected:
        return None
    if len(actual) != len(expected):
        return "sizes differ: %d bytes against %d" % (len(actual), len(expected))
    differing = [i // 4 for i in range(0, len(actual), 4) if actual[i:i + 4] != expected[i:i + 4]]
    first = differing[0]
    return "%d pixels differ; the first at (%d, %d): %s instead of %s" % (
        len(differing), first % width, first // width,
        tuple(actual[first * 4:first * 4 + 4]), tuple(expected[first * 4:first * 4 + 4]))


@contextlib.contextmanager
def http_server(folder):
    """python3 -m http.server for the folder on 127.0.0.1 at a free port, for the block's
    extent; yields its base URL."""
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", str(folder),
         str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_port(port)
        yield "http://127.0.0.1:%d/" % port
    finally:
        server.terminate()
        server.wait(timeout=30)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        if time.monotonic() > deadline:
            raise AssertionError("the HTTP server never listened on port %d" % port)
        time.sleep(0.05)
