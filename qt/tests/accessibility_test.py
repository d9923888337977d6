#!/usr/bin/python3
"""Both programs as assistive technology (a screen reader such as Orca) finds them, through the
AT-SPI bus: the roles, names and descriptions of the controls and the figure, the explanation's
text, the figure's name and description during and after a run and the events that announce
them; and the keyboard alone, with real keys: Tab reaches every control in order, Space and
Enter work them.

Run inside a private D-Bus session (dbus-run-session) on an X server with a window manager
(with_xvfb.sh openbox); starts the AT-SPI bus itself.
    accessibility_test.py TAMRIN TAMRINCOMPACT WORKDIR
Exits 77 when a tool it needs is missing."""

import os
import shutil
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as missing:
    print(f"{missing}: python3-pyatspi is not installed", file=sys.stderr)
    sys.exit(77)

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Only a hang ends a wait: the bus, a program's start and a whole run come well within these.
START_SECONDS = 60
RUN_SECONDS = int(os.environ.get("TAMRIN_TEST_RUN_SECONDS", "300"))

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", file=sys.stderr)
    return condition


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = condition()
        except Exception:  # an object going away while it is read, or the bus not ready
            result = None
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError(f"timed out: {what}")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name and app.childCount > 0:
            return app
    return None


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def tree(window):
    """Role, name and description of the window's named objects, in the tree's order."""
    return [(child.getRoleName(), child.name, child.description)
            for child in descendants(window) if child.name]


def find(window, role, name_start):
    for child in descendants(window):
        if child.getRoleName() == role and child.name.startswith(name_start):
            return child
    raise AssertionError(f"no {role} named {name_start!r}")


def focused(window):
    for child in descendants(window):
        if child.getState().contains(pyatspi.STATE_FOCUSED):
            return child.name
    return None


def print_tree(title, rows):
    print(title)
    for role, name, description in rows:
        print(f"  [{role}] {name}" + (f" -- {description}" if description else ""))


class FigureEvents:
    """The name and description changes of the figure, as a screen reader is told of them."""

    def __init__(self):
        self.names = []
        self.descriptions = []
        pyatspi.Registry.registerEventListener(
            self._heard, "object:property-change:accessible-name",
            "object:property-change:accessible-description")

    def _heard(self, event):
        try:
            if event.source.getRoleName() != "image":
                return
            # Qt's events name the object only: a screen reader reads the text when it hears
            # one, as this does.
            if event.type.endswith("accessible-name"):
                self.names.append(event.source.name)
            else:
                self.descriptions.append(event.source.description)
        except Exception:
            pass

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)


def follow_run(figure, events, end_name, seconds=RUN_SECONDS):
    """Reads the figure while a run goes on, until its name says the run is over; returns the
    progress figures read meanwhile."""
    progress = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        events.pump()
        try:
            name, description = figure.name, figure.description
        except Exception:
            name, description = "", ""
        if "Пройдено" in description:
            percent = int(description.split("Пройдено ")[1].split(" %")[0])
            if not progress or progress[-1] != percent:
                progress.append(percent)
        if name == end_name and end_name in events.names:
            events.pump()
            return progress
        time.sleep(0.05)
    raise AssertionError(f"the run never ended: the figure is {name!r}, heard {events.names}")


def start(program, workdir):
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([program], cwd=workdir, env=env)


def tamrin(program, workdir):
    process = start(program, workdir)
    try:
        app = wait_for(lambda: application("Tamrin"), START_SECONDS, "Tamrin on the AT-SPI bus")
        window = app.getChildAtIndex(0)
        rows = tree(window)
        print_tree("Tamrin:", rows)
        by_name = {(role, name.split(":")[0]): description for role, name, description in rows}
        for role, name, says in [
                ("push button", "Start", "Рисует семейство треугольников"),
                ("text", "Смещение точки пересечения высот", "от -0,999 до 0,999"),
                ("check box", "Стирать", "Стирать каждый треугольник"),
                ("push button", "Button2", "Завершает программу"),
                ("text", "Пояснение", ""),
                ("image", "Фигура", "Здесь рисуется построение")]:
            check((role, name) in by_name, f"Tamrin has a {role} named {name!r}")
            check(says in by_name.get((role, name), ""), f"{name!r} says {says!r}")
        check(find(window, "push button", "Start").name == "Start: начать построение",
              "Start's name begins with its caption and says what it does")
        check(find(window, "push button", "Button2").name == "Button2: выйти из программы",
              "Button2's name begins with its caption and says that it ends the program")
        memo = find(window, "text", "Пояснение").queryText()
        explanation = memo.getText(0, -1)
        check(explanation.startswith("Эта программа демонстрирует замечательный факт")
              and explanation.endswith("эллипс вписан в окружность Эйлера. "),
              "the explanation reads as text")

        figure = find(window, "image", "Фигура")
        events = FigureEvents()
        # Real keys: the field has the focus at the start.
        check(focused(window) == "Смещение точки пересечения высот", "the field has the focus")
        typed("0,5")
        key("Return")
        progress = follow_run(figure, events, "Фигура: построение окончено")
        print(f"Tamrin's run as the figure told it: {progress[:3]} ... {progress[-3:]} %")
        check(len(progress) >= 2 and progress == sorted(progress) and progress[-1] > progress[0],
              "during the run the figure says how far it has gone")
        check("записан в файл F_0,5.bmp" in figure.description,
              f"after the run the figure says where the picture is: {figure.description!r}")
        print(f"  announced names: {events.names}")
        print(f"  the figure after the run: {figure.description}")
        check(events.names[:1] == ["Фигура: идёт построение"], "the run's start is announced")
        check(events.names[-1:] == ["Фигура: построение окончено"], "the run's end is announced")
        # 6,283 frames: one event a frame would flood a screen reader.
        check(len(events.names) <= 4 and len(events.descriptions) <= 4,
              f"a few events, not one a frame: {len(events.names)} names, "
              f"{len(events.descriptions)} descriptions")
        check(os.path.exists(os.path.join(workdir, "F_0,5.bmp")), "the run wrote its picture")

        # Tab from the field goes through every control, back to the field.
        order = []
        for _ in range(5):
            key("Tab")
            order.append(wait_for(lambda: focused(window), START_SECONDS, "a focused control"))
        print(f"  Tab order from the field: {order}")
        check([name.split(":")[0] for name in order] ==
              ["Пояснение", "Стирать", "Button2", "Start", "Смещение точки пересечения высот"],
              f"Tab reaches every control in order: {order}")

        # Space works the check box and Start; Space on Button2 ends the program.
        erase = find(window, "check box", "Стирать")
        for _ in range(2):
            key("Tab")
        wait_for(lambda: focused(window) == "Стирать", START_SECONDS, "the check box focused")
        key("space")
        check(wait_for(lambda: not erase.getState().contains(pyatspi.STATE_CHECKED) or None, 10,
                       "Space unchecks the box") is not None, "Space works the check box")
        key("Tab", "Tab")
        wait_for(lambda: focused(window).startswith("Start"), START_SECONDS, "Start focused")
        os.remove(os.path.join(workdir, "F_0,5.bmp"))
        events.names.clear()
        key("space")
        follow_run(figure, events, "Фигура: построение окончено")
        check(events.names[:1] == ["Фигура: идёт построение"], "Space on Start starts a run")
        check(os.path.exists(os.path.join(workdir, "F_0,5.bmp")), "Space on Start ran to its picture")
        key("shift+Tab")  # back from Start
        wait_for(lambda: focused(window).startswith("Button2"), START_SECONDS, "Button2 focused")
        key("space")
        try:
            process.wait(timeout=START_SECONDS)
            check(process.returncode == 0, "Space on Button2 ends the program")
        except subprocess.TimeoutExpired:
            check(False, "Space on Button2 ends the program")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def compact(program, workdir):
    process = start(program, workdir)
    try:
        app = wait_for(lambda: application("TamrinCompact"), START_SECONDS,
                       "TamrinCompact on the AT-SPI bus")
        window = app.getChildAtIndex(0)
        rows = tree(window)
        print_tree("TamrinCompact:", rows)
        by_name = {(role, name): description for role, name, description in rows}
        for role, name, says in [
                ("push button", "V: начать построение", "нельзя прервать"),
                ("text", "Смещение точки пересечения высот", "от -0,999 до 0,999"),
                ("image", "Фигура", "Здесь рисуется построение")]:
            check((role, name) in by_name, f"TamrinCompact has a {role} named {name!r}")
            check(says in by_name.get((role, name), ""), f"{name!r} says {says!r}")

        figure = find(window, "image", "Фигура")
        events = FigureEvents()
        # Tab goes between the two controls; the field takes the text, Space on V runs.
        order = []
        for _ in range(2):
            key("Tab")
            order.append(wait_for(lambda: focused(window), START_SECONDS, "a focused control"))
        print(f"  Tab order: {order}")
        check(set(order) == {"Смещение точки пересечения высот", "V: начать построение"},
              f"Tab reaches both controls: {order}")
        if focused(window) != "Смещение точки пересечения высот":
            key("Tab")
        wait_for(lambda: focused(window) == "Смещение точки пересечения высот", START_SECONDS,
                 "the field focused")
        typed("0,5")
        key("Tab")
        wait_for(lambda: focused(window) == "V: начать построение", START_SECONDS, "V focused")
        key("space")
        follow_run(figure, events, "Фигура: построение окончено")
        # The run hands no messages on: the start's event is read, as any question to the
        # program is answered, once the run is over.
        print(f"  announced names: {events.names}")
        print(f"  the figure after the run: {figure.description}")
        check(len(events.names) == 2, f"the run's start and end are announced, nothing more: "
              f"{events.names}")
        check(events.names[-1:] == ["Фигура: построение окончено"], "the run's end is announced")
        check("h = 0,5" in figure.description and "окружность Эйлера" in figure.description,
              f"after the run the figure says what it shows: {figure.description!r}")
    finally:
        process.kill()
        process.wait()


def main():
    for tool in ("xdotool", BUS_LAUNCHER):
        if not shutil.which(tool):
            print(f"{tool} is not installed", file=sys.stderr)
            return 77
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private D-Bus session: run by dbus-run-session", file=sys.stderr)
        return 77
    tamrin_program, compact_program, workdir = sys.argv[1:4]
    os.makedirs(workdir, exist_ok=True)
    for name in os.listdir(workdir):
        os.remove(os.path.join(workdir, name))
    bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])
    try:
        tamrin(tamrin_program, workdir)
        compact(compact_program, workdir)
    except AssertionError as error:
        failures.append(str(error))
        print(f"FAILED: {error}", file=sys.stderr)
    finally:
        bus.terminate()
        bus.wait()
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
