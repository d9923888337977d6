#!/usr/bin/python3
"""TamrinCompact under a window manager that ignores the maximised state the window is first
mapped with: the window must still end up maximised, and a run then draws the figure for the
whole screen. Run by with_xvfb.sh none (an X server without a window manager), which starts
nothing else; this starts the window manager itself.
    compact_maximize_test.py TAMRINCOMPACT X11_STUBBORN_WM
Exits 77 when a tool it needs is missing."""

import os
import shutil
import subprocess
import sys
import time

# Only a hang ends a wait: the window manager's answer and a whole run on a loaded machine come
# well within these.
ANSWER_SECONDS = 30
RUN_SECONDS = 300

RED = (255, 0, 0)
NAVY = (0, 0, 128)


def need(*tools):
    for tool in tools:
        if not shutil.which(tool):
            print(f"{tool} is not installed", file=sys.stderr)
            sys.exit(77)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    print(f"FAILED: {what}", file=sys.stderr)
    sys.exit(1)


def window_state(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                              capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    state = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"],
                           capture_output=True, text=True).stdout
    maximized = "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state
    return (int(values.get("X", -1)), int(values.get("Y", -1)), int(values.get("WIDTH", 0)),
            int(values.get("HEIGHT", 0)), maximized)


def screen():
    from PIL import ImageGrab
    return ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")


def main():
    need("xdotool", "xprop")
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("python3-pil is not installed", file=sys.stderr)
        sys.exit(77)
    program, manager = sys.argv[1], sys.argv[2]

    wm = subprocess.Popen([manager], stdout=subprocess.PIPE, text=True)
    started = []
    try:
        if wm.stdout.readline().strip() != "managing":
            print("FAILED: the window manager did not start", file=sys.stderr)
            return 1
        app = subprocess.Popen([program], env={**os.environ, "QT_QPA_PLATFORM": "xcb"})
        started.append(app)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class",
                                 "TamrinCompact"], capture_output=True, text=True,
                                check=True).stdout.split()[0]

        width, height = 1280, 1024
        last = []

        def maximized():
            last[:] = [window_state(window)]
            x, y, w, h, state = last[0]
            return state and (x, y, w, h) == (0, 0, width, height)

        deadline = time.monotonic() + ANSWER_SECONDS
        while not maximized():
            if time.monotonic() > deadline:
                x, y, w, h, state = last[0]
                print(f"FAILED: the window stayed {w} x {h} at {x},{y} "
                      f"({'maximised' if state else 'not maximised'} by the window manager): "
                      "the program did not ask again", file=sys.stderr)
                return 1
            time.sleep(0.1)
        print("the window is maximised over the whole screen")

        # "V" at 984, 0 (25 x 25) in the client area, which is the whole screen.
        subprocess.run(["xdotool", "mousemove", "996", "12", "click", "1"], check=True)
        # The run ends with the navy Euler circle.
        picture = wait_for(lambda: (lambda image: image if NAVY in image.getdata() else None)(
            screen()), RUN_SECONDS, "the run never drew its navy Euler circle")

        # The circle's box is 0, 0, S, S with S the smaller side less 40: its lowest red pixel
        # in the middle column is the row S - 1 of the window that ran.
        side = min(width, height) - 40
        column = side // 2
        red_rows = [y for y in range(height) if picture.getpixel((column, y)) == RED]
        lowest = max(red_rows, default=-1)
        if lowest != side - 1:
            print(f"FAILED: the circle's lowest pixel in column {column} is at row {lowest}, "
                  f"not {side - 1}: the run did not draw for the {width} x {height} window",
                  file=sys.stderr)
            return 1
        print(f"the run drew the circle for {width} x {height}: its bottom at row {lowest}")
        return 0
    finally:
        for process in started:
            process.kill()
            process.wait()
        wm.kill()
        wm.wait()


if __name__ == "__main__":
    sys.exit(main())
