#!/usr/bin/python3
"""The Tamrin page's whole runs at several viewport sizes in headless Chromium and headless
Firefox ESR, each run against the busy waits it took as the page measures them, as
bench/web_bench.py times them (from the Enter message to the picture's hand-over, in the page's
own clock), and the frames' work of a run with the pause at 0. The browsers take turns run by
run, on fresh pages, so that the host's speed swings fall on both alike.

    bench/web_screen_sizes.py [WEB_BUILD_DIR...]     default: build-web
    RUNS (default 5), SIZES (default "1280x1024 3840x2160"), BROWSERS (default
    "chromium firefox") in the environment.

Chromium is driven by Debian's chromedriver through Selenium, as bench/web_bench.py does.
Firefox is driven through its own WebDriver BiDi (--remote-debugging-port), over a websocket
spoken with Python's standard library: Debian has no geckodriver. Several build folders take
turns too; each output line names its build, browser and size, then medians and spreads.
"""

import base64
import json
import os
import pathlib
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import web_bench  # noqa: E402  (its timing and start scripts)

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[1]
PAGE = "tamrin.html"


class Chromium:
    name = "chromium"

    def __init__(self, width, height):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--window-size=%d,%d" % (width + 120, height + 120)):
            options.add_argument(argument)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.downloads = tempfile.mkdtemp(prefix="tamrin-bench-")
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": self.downloads})

    def navigate(self, url):
        self.driver.get(url)

    def evaluate(self, body, *args):
        """Runs body (a function body that may use arguments[i]) and returns its value as JSON."""
        return json.loads(self.driver.execute_script(
            "return JSON.stringify((function () {" + body + "}).apply(null, arguments))", *args))

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)


class WebSocket:
    """Just enough of RFC 6455 for a local client: text frames, masked, no extensions."""

    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((
            "GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
            % (path, host, port, key)).encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise SystemExit("Firefox closed the websocket during the handshake")
            response += chunk
        head, self.pending = response.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise SystemExit("Firefox refused the websocket: " + head.decode(errors="replace"))

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("Firefox closed the websocket")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack("!H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack("!Q", len(payload))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack("!Q", self._read(8))[0]
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise SystemExit("Firefox closed the websocket")
            if opcode in (0x9, 0xA):  # ping, pong: nothing a local session needs to answer
                continue
            message += payload
            if first & 0x80:
                return message.decode()


class Firefox:
    name = "firefox"

    def __init__(self, width, height):
        self.profile = tempfile.mkdtemp(prefix="tamrin-bench-firefox-")
        downloads = pathlib.Path(self.profile) / "downloads"
        downloads.mkdir()
        prefs = {
            "browser.download.folderList": 2,
            "browser.download.dir": str(downloads),
            "browser.download.useDownloadDir": True,
            "browser.download.always_ask_before_handling_new_types": False,
            "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "browser.startup.homepage_override.mstone": "ignore",
        }
        with open(pathlib.Path(self.profile) / "user.js", "w", encoding="utf-8") as user:
            for name, value in prefs.items():
                user.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        env = dict(os.environ, MOZ_HEADLESS="1", HOME=self.profile)
        self.process = subprocess.Popen(
            ["firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=%d" % port, "--window-size=%d,%d" % (width, height),
             "about:blank"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while True:
            try:
                self.ws = WebSocket("127.0.0.1", port, "/session")
                break
            except (ConnectionRefusedError, SystemExit):
                if time.monotonic() > deadline:
                    raise SystemExit("Firefox's remote protocol never answered")
                time.sleep(0.2)
        self.next_id = 0
        self.command("session.new", {"capabilities": {}})
        tree = self.command("browsingContext.getTree", {})
        self.context = tree["contexts"][0]["context"]
        self.command("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": 1})

    def command(self, method, params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("id") != self.next_id:
                continue  # an event
            if reply.get("type") == "error" or "error" in reply:
                raise SystemExit("Firefox: %s: %s" % (method, reply.get("message", reply)))
            return reply["result"]

    def navigate(self, url):
        self.command("browsingContext.navigate", {
            "context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, body, *args):
        arguments = [{"type": "boolean", "value": a} if isinstance(a, bool)
                     else {"type": "number", "value": a} for a in args]
        result = self.command("script.callFunction", {
            "functionDeclaration":
                "function () { return JSON.stringify((function () {" + body +
                "}).apply(null, arguments)); }",
            "arguments": arguments, "awaitPromise": False,
            "target": {"context": self.context}})
        if result.get("type") == "exception":
            raise SystemExit("the page threw: %s" % result["exceptionDetails"].get("text"))
        return json.loads(result["result"]["value"])

    def quit(self):
        try:
            self.command("browser.close", {})
        except SystemExit:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


BROWSERS = {"chromium": Chromium, "firefox": Firefox}


def wait_for(browser, condition, timeout=600):
    deadline = time.monotonic() + timeout
    while not browser.evaluate("return Boolean(" + condition + ")"):
        if time.monotonic() > deadline:
            raise SystemExit("the page never came to: " + condition)
        time.sleep(0.1)


def one_run(browser, url, busy_wait_iterations=None):
    """One whole run on a fresh page: (run ms, busy-wait ms, frames, canvas size)."""
    browser.navigate(url)
    wait_for(browser, "window.tamrinPage && tamrinPage.firstPresentMs !== null && "
                      "tamrinPage.idle()")
    if busy_wait_iterations is not None:
        browser.evaluate("tamrinPage.setBusyWaitIterations(arguments[0]); return 0",
                         busy_wait_iterations)
    browser.evaluate(web_bench.TIMING_SCRIPT + "; return 0")
    browser.evaluate(web_bench.START_SCRIPT + "; return 0", False)
    time.sleep(0.1)
    wait_for(browser, "tamrinPage.idle()")
    times = browser.evaluate(
        "const c = document.querySelector('canvas');"
        "return { times: benchTimes, frames: tamrinPage.frames, busy: tamrinPage.busyWaitMs(),"
        " canvas: c.width + 'x' + c.height }")
    run = times["times"]["picture"] - times["times"]["start"]
    return run, times["busy"] - times["times"]["busyBefore"], times["frames"], times["canvas"]


def spread(values, digits=3):
    return "%.*f (%.*f–%.*f)" % (digits, statistics.median(values), digits, min(values),
                                 digits, max(values))


def main():
    dirs = [pathlib.Path(d) for d in sys.argv[1:]] or [SOURCE_DIR / "build-web"]
    runs = int(os.environ.get("RUNS", "5"))
    sizes = os.environ.get("SIZES", "1280x1024 3840x2160").split()
    browsers = os.environ.get("BROWSERS", "chromium firefox").split()
    print("load average at the start: %s" % open("/proc/loadavg").read().split()[0:3])
    print("| build | browser | viewport (canvas) | runs | run ÷ busy waits | run, s | busy waits, s "
          "| frames' work, pause 0, s |")
    print("|---|---|---|---|---|---|---|---|")
    for size in sizes:
        width, height = (int(v) for v in size.split("x"))
        open_browsers = {name: BROWSERS[name](width, height) for name in browsers}
        results = {}
        try:
            for _ in range(runs):
                for folder in dirs:
                    url = (folder / "page" / PAGE).resolve().as_uri()
                    for name, browser in open_browsers.items():
                        key = (folder.name if len(dirs) > 1 else "", name)
                        results.setdefault(key, {"runs": [], "work": []})
                        results[key]["runs"].append(one_run(browser, url))
                        results[key]["work"].append(one_run(browser, url, 0)[0] / 1000)
        finally:
            for browser in open_browsers.values():
                browser.quit()
        for (build, name), result in sorted(results.items()):
            rows = result["runs"]
            canvases = "/".join(sorted({row[3] for row in rows}))
            print("| %s | %s | %s (%s) | %d | %s | %s | %s | %s |" % (
                build, name, size, canvases, len(rows), spread([r / b for r, b, _, _ in rows]),
                spread([r / 1000 for r, _, _, _ in rows], 2),
                spread([b / 1000 for _, b, _, _ in rows], 2), spread(result["work"])))
        sys.stdout.flush()
    print("load average at the end: %s" % open("/proc/loadavg").read().split()[0:3])


if __name__ == "__main__":
    main()
