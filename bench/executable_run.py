"""One full run of a program's own executable, under the X display in DISPLAY (with a window
manager, so that the window has the focus and closes on Alt+F4).

usage: executable_run.py demonstrator|compact EXECUTABLE SCRATCH_DIR [LAUNCHER]
Starts EXECUTABLE in SCRATCH_DIR (through LAUNCHER if given, a command whose words are separated
by spaces, e.g. Wine's loader for a Windows program), waits for its window and starts a run as a user would (Enter in the demonstrator's
offset field, a click on the compact variant's "V"). Prints the seconds until the run is over:
for the demonstrator, until its picture file appears; for the compact variant, which takes no
input until its run ends, until it has ended after Alt+F4 pressed at once. Also prints the
program's peak resident memory and the seconds from its start until its window was shown.
run_bench drives the same code linked into another program; this is the program as linked."""

import os
import subprocess
import sys
import time

WINDOW_TITLE = "Эллипс"  # the start of both windows' caption
V_BUTTON_CENTRE = ("996", "12")  # in the compact window, at 96 dpi
TIMEOUT_S = 120


def xdotool(*args, **kwargs):
    return subprocess.run(["xdotool", *args], check=True, stdout=subprocess.PIPE, text=True,
                          **kwargs).stdout.split()


def wait_for_window(started):
    """The program's window, once it is shown. Asked for every few milliseconds: xdotool's own
    --sync looks only every half second, too coarse for the time to the first window."""
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        if time.monotonic() - started > 30:
            sys.exit("the program showed no window")
        time.sleep(0.002)


def wait_for_exit(pid, timeout):
    """Waits for the child to end; returns its resource usage."""
    deadline = time.monotonic() + timeout
    while True:
        ended, _, usage = os.wait4(pid, os.WNOHANG)
        if ended:
            return usage
        if time.monotonic() > deadline:
            sys.exit("the program did not end")
        time.sleep(0.0005)


def run_demonstrator(program, window, picture):
    start = time.monotonic()
    xdotool("key", "--window", window, "Return")
    while not os.path.exists(picture):
        if time.monotonic() - start > TIMEOUT_S:
            sys.exit("the run wrote no picture")
        time.sleep(0.0005)
    elapsed = time.monotonic() - start
    program.terminate()
    return elapsed, wait_for_exit(program.pid, TIMEOUT_S)


def run_compact(program, window):
    xdotool("mousemove", "--window", window, *V_BUTTON_CENTRE)
    start = time.monotonic()
    xdotool("click", "1")
    xdotool("key", "alt+F4")
    usage = wait_for_exit(program.pid, TIMEOUT_S)
    return time.monotonic() - start, usage


def main(kind, executable, scratch, launcher=None):
    picture = os.path.join(scratch, "F_.bmp")
    if os.path.exists(picture):
        os.remove(picture)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    command = launcher.split() + [executable] if launcher else [executable]
    started = time.monotonic()
    program = subprocess.Popen(command, cwd=scratch, env=env, stderr=subprocess.DEVNULL)
    try:
        window = wait_for_window(started)
        window_s = time.monotonic() - started
        time.sleep(1)  # as a user would, before starting
        if kind == "demonstrator":
            elapsed, usage = run_demonstrator(program, window, picture)
        else:
            elapsed, usage = run_compact(program, window)
        program.returncode = 0  # reaped by wait_for_exit
        print(f"program={kind}-executable run_s={elapsed:.4f} "
              f"peak_rss_mb={usage.ru_maxrss / 1024:.1f} window_s={window_s:.3f}")
    finally:
        if program.returncode is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    main(*sys.argv[1:])
