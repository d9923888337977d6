"""What the browser tests share: headless Chromium driven through chromedriver as a user
drives it (keys, clicks and taps through the browser's input), what the page lets observers
read (window.tamrinPage), a local HTTP server, and the desktop program's reference runs.

The environment names the built page's folder (TAMRIN_WEB_PAGE_DIR) and the desktop reference
tool (TAMRIN_WEB_REFERENCE); ctest sets both. Run directly, the tests take them from the build
folders scripts/setup.sh test makes (build-web/ and build/).
"""

import atexit
import base64
import contextlib
import io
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

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[3]
PAGE_DIR = pathlib.Path(os.environ.get("TAMRIN_WEB_PAGE_DIR", SOURCE_DIR / "build-web" / "page"))
REFERENCE_TOOL = os.environ.get("TAMRIN_WEB_REFERENCE",
                                str(SOURCE_DIR / "build" / "qt" / "tests" / "tamrin_web_reference"))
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

# Starts of chromedriver and its Chromium before a test gives up: selenium hands chromedriver a
# port that was free a moment before, which another suite's browser can take meanwhile, and a
# start can miss its time-out on a machine at a high load.
DRIVER_STARTS = 4

# Long enough for a whole run and a few screenshots under load; never a measure.
PATIENCE_S = 240

# The keys as the keyboard sends them: key, code, virtual key code, text.
KEYS = {"Enter": ("Enter", "Enter", 13, "\r"), "Escape": ("Escape", "Escape", 27, None),
        "Tab": ("Tab", "Tab", 9, None), "Backspace": ("Backspace", "Backspace", 8, None),
        "Space": (" ", "Space", 32, " ")}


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
        self.cdp("Emulation.setTouchEmulationEnabled", {
            "enabled": mobile, "maxTouchPoints": 5})
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": str(self.downloads)})
        self.driver.get(url)
        self.started_at = 0
        self.wait_for_program()

    def wait_for_program(self):
        """Until the program shows its window and waits for the user."""
        self.wait_for("window.tamrinPage && tamrinPage.firstPresentMs !== null && tamrinPage.idle()",
                      timeout=60)

    def emulate(self, width, height, ratio=1, mobile=False):
        """The viewport's CSS size and devicePixelRatio, as a resize or a new screen makes them."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})

    def tap(self, selector):
        """A finger's tap at the middle of the element, as the touch screen reports it."""
        x, y = self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        self.tap_at(x, y)

    def tap_at(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def click_at(self, x, y):
        """The mouse's left button pressed and released at the viewport's point (CSS pixels)."""
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                  "button": "left", "clickCount": 1})

    def click(self, selector):
        """A click at the middle of the element, wherever it stands."""
        x, y = self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        self.click_at(x, y)

    def cdp(self, command, parameters=None):
        return self.driver.execute_cdp_cmd(command, parameters or {})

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

    # The user's input.

    def key_down(self, name, repeat=False, modifiers=0, commands=()):
        key, code, virtual, text = KEYS[name]
        event = {"type": "keyDown" if text is not None else "rawKeyDown", "key": key,
                 "code": code, "windowsVirtualKeyCode": virtual,
                 "nativeVirtualKeyCode": virtual, "autoRepeat": repeat, "modifiers": modifiers}
        if text is not None and not modifiers:
            event.update(text=text, unmodifiedText=text)
        if commands:
            event["commands"] = list(commands)
        self.cdp("Input.dispatchKeyEvent", event)

    def key_up(self, name):
        key, code, virtual, _ = KEYS[name]
        self.cdp("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                            "windowsVirtualKeyCode": virtual,
                                            "nativeVirtualKeyCode": virtual})

    def key(self, name):
        """A key pressed and released as the keyboard sends it, to the focused element."""
        self.key_down(name)
        self.key_up(name)

    def type_text(self, text):
        """The field's text replaced as the user replaces it: a click into it, all of it
        selected (Ctrl+A), and the new text as an input method or a paste inserts it."""
        self.click("#Edit1")
        self.cdp("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "a", "code": "KeyA",
                                            "windowsVirtualKeyCode": 65, "modifiers": 2,
                                            "commands": ["selectAll"]})
        self.cdp("Input.dispatchKeyEvent", {"type": "keyUp", "key": "a", "code": "KeyA",
                                            "windowsVirtualKeyCode": 65, "modifiers": 2})
        if text:
            self.cdp("Input.insertText", {"text": text})
        else:
            self.key("Backspace")
        shown = self.js("return document.getElementById('Edit1').value")
        if shown != text:
            raise AssertionError("the field holds %r, not the typed %r" % (shown, text))

    def set_erase(self, erase):
        """Стирать switched by a click where it is not as asked."""
        if self.js("const box = document.querySelector('#CheckBox input');"
                   "return box !== null && box.checked !== arguments[0];", erase):
            self.click("#CheckBox input")

    def start(self, program, text, erase=True):
        """Starts a run as the user would: Стирать as asked, the text typed, then Enter in the
        field (Tamrin) or a click on V (TamrinCompact). The frames the page counts from now are
        the run's (run_frames)."""
        self.started_at = self.frames()
        self.set_erase(erase)
        self.type_text(text)
        if program == "compact":
            self.click("#Button1")
        else:
            self.key("Enter")

    # What the page shows.

    def wait_until_idle(self):
        self.wait_for("tamrinPage.idle() && !document.getElementById('ErrorBox').open")

    def frames(self):
        """The frames of every run since the page opened, as the page counts them."""
        return self.js("return tamrinPage.frames")

    def run_frames(self):
        """The frames since the last start."""
        return self.frames() - self.started_at

    def canvas_size(self):
        return tuple(self.js("const c = document.getElementById('surface');"
                             "return [c.width, c.height];"))

    def screenshot(self):
        """The page as the screen shows it, in device pixels: a PIL RGB image."""
        from PIL import Image

        shot = self.cdp("Page.captureScreenshot", {"format": "png"})
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    def covered(self):
        """The boxes (device pixels, a few pixels of focus ring around each) of what stands over
        the canvas: the controls, the links, a box that is open."""
        return self.js("""
            const ratio = window.devicePixelRatio || 1, ring = 4;
            const shown = [...document.querySelectorAll(".control, .control *, #ErrorBox")]
                .filter((element) => element.getClientRects().length > 0);
            return shown.map((element) => {
                const r = element.getBoundingClientRect();
                return [Math.floor((r.left - ring) * ratio), Math.floor((r.top - ring) * ratio),
                        Math.ceil((r.right + ring) * ratio), Math.ceil((r.bottom + ring) * ratio)];
            });
        """)

    def figure_shot(self):
        """The screen's pixels where the canvas stands (all of the viewport in the window's
        layout, the figure's own part of it in the phone's) and the boxes that stand over it,
        in the canvas's device pixels: (image, boxes)."""
        left, top = self.js("const r = document.getElementById('surface')"
                            ".getBoundingClientRect(), ratio = window.devicePixelRatio || 1;"
                            "return [Math.round(r.left * ratio), Math.round(r.top * ratio)];")
        image = self.screenshot()
        width, height = self.canvas_size()
        if (left, top, width, height) != (0, 0) + image.size:
            image = image.crop((left, top, left + width, top + height))
        boxes = [[box[0] - left, box[1] - top, box[2] - left, box[3] - top]
                 for box in self.covered()]
        return image, boxes

    def shown_figure(self):
        """The screen's pixels and the boxes that stand over the canvas, at one moment, with
        the frames the run had done just before and just after: (image, boxes, first, last)."""
        first = self.run_frames()
        image, boxes = self.figure_shot()
        last = self.run_frames()
        return image, boxes, first, last

    def picture_names(self):
        """The names of the picture links the page shows, newest first."""
        return self.js("return [...document.querySelectorAll('#Pictures a')]"
                       ".map((a) => a.download)")

    def link_bytes(self, name):
        """What the page's link of that name hands over, as a click on it would save."""
        fetched = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const link = [...document.querySelectorAll("#Pictures a")]
                .find((a) => a.download === arguments[0]);
            if (!link)
                return done("failed: no link");
            fetch(link.href).then((response) => response.arrayBuffer()).then((bytes) => {
                let text = "";
                const all = new Uint8Array(bytes);
                for (let i = 0; i < all.length; i += 0x8000)
                    text += String.fromCharCode.apply(null, all.subarray(i, i + 0x8000));
                done(btoa(text));
            }, (error) => done("failed: " + error));
        """, name)
        if fetched.startswith("failed"):
            raise AssertionError("the link %s hands over nothing: %s" % (name, fetched))
        return base64.b64decode(fetched)

    def error_text(self):
        return self.js("return document.getElementById('ErrorText').textContent")

    def close_error_boxes(self):
        """Closes each error box as it comes with a click on OK, until the page is idle;
        returns their texts."""
        texts = []
        while True:
            self.wait_for("document.getElementById('ErrorBox').open || tamrinPage.idle()")
            if not self.js("return document.getElementById('ErrorBox').open"):
                break
            texts.append(self.error_text())
            self.click("#ErrorBox button")
            self.wait_for("!document.getElementById('ErrorBox').open")
        self.wait_until_idle()
        return texts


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

    def __del__(self):
        # The folder goes with the object: a test may make many references.
        shutil.rmtree(self.folder, ignore_errors=True)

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


# Mid-run the screen shows a frame as it stood when its triangle was drawn; the frame then
# draws the circle and the ellipse again (red, green), over the triangle's pen (blue) where
# they cross. Those crossings are all a frame's end differs in.
TRIANGLE_PEN = (0, 0, 255)
REDRAWN_LINES = ((255, 0, 0), (0, 128, 0))


def figure_differences(image, boxes, expected, size, mid_run=False):
    """None when the screen shows the canvas's RGBA expected (of size width x height) wherever
    the canvas is opaque and nothing stands over it; otherwise how they differ. Mid-run: the
    screen at the frame's triangle against the canvas at the frame's end."""
    from PIL import Image, ImageChops, ImageDraw

    if image.size != tuple(size):
        return "the screen is %s, the canvas %s" % (image.size, tuple(size))
    canvas = Image.frombytes("RGBA", tuple(size), expected)
    shown = canvas.convert("RGB")
    mask = canvas.getchannel("A").point(lambda alpha: 255 if alpha == 255 else 0)
    draw = ImageDraw.Draw(mask)
    for box in boxes:
        draw.rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=0)

    def showing(picture, color):
        solid = Image.new("RGB", picture.size, color)
        return ImageChops.difference(picture, solid).convert("L").point(
            lambda v: 0 if v else 255)

    if mid_run:
        lines = showing(shown, REDRAWN_LINES[0])
        for color in REDRAWN_LINES[1:]:
            lines = ImageChops.lighter(lines, showing(shown, color))
        crossing = ImageChops.multiply(showing(image, TRIANGLE_PEN), lines)
        mask = ImageChops.multiply(mask, ImageChops.invert(crossing))
    difference = ImageChops.difference(image, shown).convert("L")
    difference = ImageChops.multiply(difference.point(lambda v: 255 if v else 0), mask)
    where = difference.getbbox()
    if where is None:
        return None
    count = difference.histogram()[255]
    x, y = next((x, y) for y in range(where[1], where[3]) for x in range(where[0], where[2])
                if difference.getpixel((x, y)))
    return "%d pixels differ within %s; at (%d, %d) the screen shows %s, the canvas %s" % (
        count, where, x, y, image.getpixel((x, y)), canvas.getpixel((x, y)))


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
