"""Both programs' pages in headless Chromium, against the desktop program run on a screen of
the page's size: the canvas mid-run and at the end, and the picture files, byte for byte; and
what only a browser shows: loading, keys, the see-through corners, the error box, the end."""

import base64
import io
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser_support as support
from browser_support import Browser

WIDTH, HEIGHT = 1024, 768
# The desktop's pause of a frame, and the frames of an uninterrupted run (t = 0 ... 2 pi).
REAL_PAUSE_ITERATIONS = 2_000_000
FULL_RUN_FRAMES = 6284
CAPTION = ("Эллипс как огибающая семейства треугольников с общей точкой пересечения высот  "
           "и вписанных в одну окружность")


class BrowserTestCase(unittest.TestCase):
    """One browser for the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def open(self, program, ratio=1, width=WIDTH, height=HEIGHT, url=None, mobile=False):
        self.browser.open(url or support.page_url(program), width, height, ratio, mobile)
        self.colors = support.face_colors(self.browser)

    def run_both(self, program, text, erase=True, snapshots=(), actions=None, ratio=1):
        """The same run in the page (already open) and on the desktop; returns the reference."""
        self.browser.prepare(snapshots, actions)
        self.browser.start(program, text, erase)
        self.browser.wait_until_idle()
        return support.run_reference(program, WIDTH * ratio, HEIGHT * ratio, text, self.colors,
                                     erase, snapshots, actions, scale=ratio)

    def assert_same_canvas(self, actual, expected, what):
        width = self.browser.canvas_size()[0]
        difference = support.differences(actual, expected, width)
        self.assertIsNone(difference, what)

    def assert_same_run(self, reference, snapshots=()):
        """Frames, canvases and picture files (the page's and the downloads) as the desktop's."""
        self.assertEqual(self.browser.frames(), reference.frames(), "frames")
        for frame in snapshots:
            self.assert_same_canvas(self.browser.capture(frame), reference.canvas(frame),
                                    "canvas at frame %d" % frame)
        self.assert_same_canvas(self.browser.capture_now(), reference.canvas(), "end canvas")
        pictures = reference.pictures()
        self.assertEqual(self.browser.picture_names(), sorted(pictures), "picture files")
        for name, expected in pictures.items():
            self.assertEqual(self.browser.picture(name), expected, "offered " + name)
            self.assertEqual(self.browser.downloaded(name), expected, "downloaded " + name)


class PageLoadTest(BrowserTestCase):
    def test_both_pages_load_and_run_from_a_folder_and_over_http(self):
        with support.http_server(support.PAGE_DIR) as base:
            for program, page in support.PAGES.items():
                for scheme, url in (("file", support.page_url(program)), ("http", base + page)):
                    with self.subTest(program=program, scheme=scheme):
                        self.open(program, url=url)
                        # document.title collapses runs of spaces; the title element keeps them.
                        self.assertEqual(self.browser.driver.execute_script(
                            "return document.querySelector('title').textContent"), CAPTION)
                        self.assertEqual(self.browser.canvas_size(), (WIDTH, HEIGHT))
                        reference = self.run_both(program, "0,5")
                        self.assert_same_run(reference)
                        self.assertEqual(self.browser.severe_log(), [])


    def test_the_page_folder_holds_the_page_and_nothing_else(self):
        files = sorted(path.name for path in support.PAGE_DIR.iterdir())
        self.assertEqual(files, ["tamrin-compact.html", "tamrin.html", "tamrin.png"])


class RunExactnessTest(BrowserTestCase):
    """The runs of Tamrin's page, mid-run, at the end and in the picture file, as the
    desktop's."""

    MID_RUN = 1500

    def test_texts_with_erase_on_and_off(self):
        for text in ("0,5", "", "-0.3", "7", "abc"):
            for erase in (True, False):
                with self.subTest(text=text, erase=erase):
                    self.open("tamrin")
                    reference = self.run_both("tamrin", text, erase, snapshots=[self.MID_RUN])
                    self.assert_same_run(reference, [self.MID_RUN])

    def test_events_at_a_frame(self):
        cases = [
            # what, text, erase, actions, snapshots
            ("Esc", "0,5", True, {800: ("esc",)}, [400]),
            ("Esc with erase off", "-0.3", False, {2500: ("esc",)}, [2500]),
            ("nested start", "0,5", True, {1000: ("enter", "0,2")}, [1000, 3000, 7000]),
            ("nested start, erase off", "0,5", False, {2000: ("enter", "-0,6")}, [4000, 8000]),
            ("erase switched off", "0,5", True, {2000: ("toggle",)}, [1999, 2100, 4000]),
            ("erase switched on", "0,5", False, {2000: ("toggle",)}, [2100, 5000]),
        ]
        for what, text, erase, actions, snapshots in cases:
            with self.subTest(what):
                self.open("tamrin")
                reference = self.run_both("tamrin", text, erase, snapshots, actions)
                self.assert_same_run(reference, snapshots)


class CompactRunTest(BrowserTestCase):
    def test_canvas_mid_run_and_at_the_end(self):
        for text in ("0,5", "-0.3", "", "abc"):
            with self.subTest(text=text):
                self.open("compact")
                reference = self.run_both("compact", text, snapshots=[3000])
                self.assert_same_run(reference, [3000])


class KeysTest(BrowserTestCase):
    """Real key presses through the browser: typing, Enter, Esc; a run with the real pause."""

    def test_typing_enter_and_esc(self):
        self.open("tamrin")
        self.browser.prepare(iterations=REAL_PAUSE_ITERATIONS)
        field = self.browser.driver.find_element(By.ID, "Edit1")
        field.click()
        field.send_keys("0,5")
        self.assertEqual(field.get_attribute("value"), "0,5")
        field.send_keys(Keys.ENTER)
        self.browser.wait_for("tamrinTest.frames > 20", timeout=60)
        field.send_keys(Keys.ESCAPE)
        self.browser.wait_until_idle()
        stopped_at = self.browser.frames()
        self.assertGreater(stopped_at, 20)
        self.assertLess(stopped_at, FULL_RUN_FRAMES)
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])
        self.assertTrue(self.browser.downloaded("F_0,5.bmp").startswith(b"BM"))


class PageFocusTest(BrowserTestCase):
    def test_esc_with_the_page_itself_focused_stops_the_run(self):
        self.open("tamrin")
        self.browser.prepare(iterations=REAL_PAUSE_ITERATIONS)
        self.browser.start("tamrin", "0,5")
        self.browser.js("document.activeElement.blur()")
        self.assertEqual(self.browser.js("return document.activeElement === document.body"), True)
        self.browser.wait_for("tamrinTest.frames > 20", timeout=60)
        self.browser.key("Escape", "Escape", 27)
        self.browser.wait_until_idle()
        self.assertLess(self.browser.frames(), FULL_RUN_FRAMES)
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])


class TransparentCornersTest(BrowserTestCase):
    def test_corners_show_the_page_behind(self):
        from PIL import Image

        self.open("tamrin")
        self.browser.prepare()
        canvas = self.browser.capture_now()
        width, height = self.browser.canvas_size()

        def alpha(x, y):
            return canvas[(y * width + x) * 4 + 3]

        corners = [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]
        for x, y in corners:
            self.assertEqual(alpha(x, y), 0, "canvas alpha at corner (%d, %d)" % (x, y))
        self.assertEqual(alpha(width // 2, height // 2), 255, "canvas alpha inside")
        self.assertEqual(alpha(width // 2, 2), 255, "canvas alpha at the top edge's middle")

        shot = Image.open(io.BytesIO(self.browser.driver.get_screenshot_as_png())).convert("RGB")
        background = tuple(int(part) for part in self.browser.js(
            "return getComputedStyle(document.body).backgroundColor.match(/\\d+/g)"))
        for x, y in corners:
            self.assertEqual(shot.getpixel((x, y)), background, "screenshot at (%d, %d)" % (x, y))


class DevicePixelRatioTest(BrowserTestCase):
    def test_ratio_two_is_the_desktop_at_scale_two(self):
        self.open("tamrin", ratio=2)
        self.assertEqual(self.browser.canvas_size(), (2 * WIDTH, 2 * HEIGHT))
        css_size = self.browser.js("const r = document.getElementById('surface')"
                                   ".getBoundingClientRect(); return [r.width, r.height];")
        self.assertEqual(css_size, [WIDTH, HEIGHT])
        reference = self.run_both("tamrin", "0,5", snapshots=[2000], ratio=2)
        self.assert_same_run(reference, [2000])


class ViewportTest(BrowserTestCase):
    """The window follows the viewport as a maximised window follows its screen: a new size,
    of one side too, and a new devicePixelRatio alone."""

    def test_new_sizes_and_ratios(self):
        self.open("tamrin")
        # css width, css height, ratio; the last as browser zoom makes it: more CSS pixels at a
        # lower ratio, the same device pixels (the desktop's layout still readable)
        for width, height, ratio in ((900, 768, 1), (900, 700, 1), (900, 700, 2),
                                     (900, 700, 1.5), (1080, 840, 1.25)):
            with self.subTest(width=width, height=height, ratio=ratio):
                self.browser.emulate(width, height, ratio)
                self.browser.wait_for("tamrinPage.idle()")
                shown = "(() => { const c = document.getElementById('surface');" \
                        "const r = c.getBoundingClientRect();" \
                        "return [c.width, c.height, r.width, r.height].join(); })()"
                expected = "%d,%d,%d,%d" % (round(width * ratio), round(height * ratio),
                                            width, height)
                # The page follows within a few display frames; a hang ends the wait.
                self.browser.wait_for("%s === '%s'" % (shown, expected), timeout=60)
        # And the run is the desktop's on a screen of that size and scale.
        self.browser.prepare(snapshots=[2000])
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        reference = support.run_reference("tamrin", 1350, 1050, "0,5", self.colors,
                                          snapshots=[2000], scale=1.25)
        self.assert_same_run(reference, [2000])


class PhoneAndTabletTest(BrowserTestCase):
    """A phone's and a tablet's browser, upright and on its side: the whole window shows at the
    first zoom, without panning, the canvas holds the device pixels, and every control works by
    touch."""

    DEVICES = [(390, 844, 3), (844, 390, 3), (768, 1024, 2)]

    def assert_all_in_view(self, width, height):
        self.assertEqual(self.browser.js("return [innerWidth, innerHeight, visualViewport.scale]"),
                         [width, height, 1], "the layout viewport at the first zoom")
        outside = self.browser.js("""
            const [width, height] = arguments;
            return [...document.querySelectorAll(".control, #surface")].filter((element) => {
                const r = element.getBoundingClientRect();
                return r.left < 0 || r.top < 0 || r.right > width + 0.5 || r.bottom > height + 0.5;
            }).map((element) => element.id);
        """, width, height)
        self.assertEqual(outside, [], "controls out of view")

    def test_the_window_in_view_and_its_controls_by_touch(self):
        for width, height, ratio in self.DEVICES:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open("tamrin", ratio, width, height, mobile=True)
                self.assert_all_in_view(width, height)
                # The figure's canvas holds its own part of the viewport (phone_test.py).
                canvas_width, canvas_height = self.browser.canvas_size()

                self.browser.prepare()
                self.browser.tap("#CheckBox input")
                self.assertFalse(self.browser.js("return document.querySelector('#CheckBox input')"
                                                 ".checked"), "the check box after a tap")
                self.browser.tap("#Edit1")
                self.assertEqual(self.browser.js("return document.activeElement.id"), "Edit1")
                self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": "0,5"})
                self.browser.tap("#Button1")
                self.browser.wait_for("tamrinTest.frames > 0", timeout=60)
                self.browser.wait_until_idle()
                # The run (Стирать off) as the desktop's on a screen of the device's size.
                reference = support.run_reference("tamrin", canvas_width, canvas_height, "0,5",
                                                  self.colors, erase=False, scale=ratio)
                self.assert_same_run(reference)
                self.browser.tap("#Memo")
                self.assertEqual(self.browser.js("return document.activeElement.id"), "Memo")
                self.browser.tap("#Button2")
                self.browser.wait_for("!document.getElementById('Ended').hidden", timeout=60)

    def test_the_compact_window_by_touch(self):
        for width, height, ratio in self.DEVICES:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open("compact", ratio, width, height, mobile=True)
                self.assert_all_in_view(width, height)
                self.browser.prepare()
                self.browser.tap("#Edit1")
                self.assertEqual(self.browser.js("return document.activeElement.id"), "Edit1")
                self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": "-0.3"})
                self.browser.tap("#Button1")
                self.browser.wait_for("tamrinTest.frames > 0", timeout=60)
                self.browser.wait_until_idle()
                self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES)

    def test_the_canvas_never_holds_more_than_a_phone_draws(self):
        # 2560 x 1440 at ratio 3 would be 33 million device pixels.
        self.open("tamrin", 3, 2560, 1440, mobile=True)
        width, height = self.browser.canvas_size()
        self.assertLessEqual(width * height, 16_777_216)
        self.assertGreater(width * height, 16_000_000)
        self.assertAlmostEqual(width / height, 2560 / 1440, places=2)
        self.assertEqual(self.browser.js("return document.getElementById('surface')"
                                         ".getBoundingClientRect().width"), 2560)


class ExplanationTest(BrowserTestCase):
    """The explanation panel as the desktop draws it, from the same fonts: the frames pixel for
    pixel, and the memo's text in the same lines, broken at the same words.

    The text itself is compared by its lines of ink, not pixel for pixel: the browser and Qt
    rasterise the same font file with their own hinting and antialiasing, so a glyph's edge may
    fall a pixel apart. A line's top and bottom may therefore differ by 1 pixel and its ink's
    left and right ends by 2; a line spacing 1 pixel off moves the last of the 36 lines by 35,
    and a word broken elsewhere moves a line's end by a word's width (20 pixels and more)."""

    SIZE = (1280, 1024)

    @staticmethod
    def ink_lines(image, box):
        """The text's lines in the box (left, top, right, bottom): each line's top and bottom
        row and its ink's leftmost and rightmost column, from the blue text on yellow."""
        left, top, right, bottom = box
        pixels = image.load()

        def ink(x, y):
            red, green, blue = pixels[x, y]
            return blue - red > 64 and blue - green > 64

        lines = []
        for y in range(top, bottom):
            columns = [x for x in range(left, right) if ink(x, y)]
            if not columns:
                continue
            if lines and y - lines[-1][1] <= 3:  # a gap of a few rows is inside a line
                line = lines[-1]
                lines[-1] = (line[0], y, min(line[2], columns[0]), max(line[3], columns[-1]))
            else:
                lines.append((y, y, columns[0], columns[-1]))
        return lines

    def test_the_panel_as_on_the_desktop(self):
        from PIL import Image

        self.open("tamrin", width=self.SIZE[0], height=self.SIZE[1])
        desktop = support.window_shot("tamrin", *self.SIZE, self.colors)
        page = Image.open(io.BytesIO(self.browser.driver.get_screenshot_as_png())).convert("RGB")
        panel, memo = (self.browser.js(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom];", name) for name in ("Panel1", "Memo"))
        self.assertEqual(panel, [744, 0, 1009, 737], "the panel's place")
        # The memo's text area: inside its 1-pixel frame and 4 pixels of margin.
        text_box = (memo[0] + 5, memo[1] + 5, memo[2] - 5, memo[3] - 5)

        page_lines = self.ink_lines(page, text_box)
        desktop_lines = self.ink_lines(desktop, text_box)
        self.assertEqual(len(page_lines), len(desktop_lines), "lines of text")
        for number, (ours, theirs) in enumerate(zip(page_lines, desktop_lines)):
            with self.subTest(line=number):
                self.assertLessEqual(abs(ours[0] - theirs[0]), 1, "top: %s, desktop %s" % (ours, theirs))
                self.assertLessEqual(abs(ours[1] - theirs[1]), 1, "bottom: %s, desktop %s" % (ours, theirs))
                self.assertLessEqual(abs(ours[2] - theirs[2]), 2, "left: %s, desktop %s" % (ours, theirs))
                self.assertLessEqual(abs(ours[3] - theirs[3]), 2, "right: %s, desktop %s" % (ours, theirs))

        differing = [(x, y) for y in range(panel[1], panel[3]) for x in range(panel[0], panel[2])
                     if not (text_box[0] <= x < text_box[2] and text_box[1] <= y < text_box[3])
                     and page.getpixel((x, y)) != desktop.getpixel((x, y))]
        self.assertEqual(differing[:10], [], "frames and margins: %d pixels differ" % len(differing))


class ErrorBoxTest(BrowserTestCase):
    def test_overflow_shows_its_box_and_the_program_goes_on(self):
        self.open("tamrin")
        self.browser.prepare()
        self.browser.start("tamrin", "1e400")
        self.browser.wait_for("document.getElementById('ErrorBox').open", timeout=60)
        self.assertEqual(self.browser.driver.find_element(By.ID, "ErrorText").text,
                         "Floating point overflow")
        self.browser.driver.find_element(By.CSS_SELECTOR, "#ErrorBox button").click()
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.picture_names(), [])

        reference = self.run_both("tamrin", "0,5")
        self.assert_same_run(reference)


class FieldTextTest(BrowserTestCase):
    """Every code unit of the field reaches the program, a NUL too (an input method or a paste
    can put one there): the run and the error box are the desktop's, for a name the desktop
    refuses too."""

    def test_names_the_desktop_refuses(self):
        for text in ("a\u0000/b", "0.5\u0000x", "\u0000", "a/b", "a\\b"):
            with self.subTest(text=text):
                self.open("tamrin")
                self.browser.prepare()
                self.browser.start("tamrin", text)
                reference = support.run_reference("tamrin", WIDTH, HEIGHT, text, self.colors)
                errors = self.browser.close_error_boxes()
                self.assertEqual(errors, reference.errors())
                self.assertEqual(len(errors), 1, "the picture's name is refused")
                self.assert_same_run(reference)


class PictureNameTest(BrowserTestCase):
    """The browser saves the picture under the name the page shows, or the page says why not."""

    def offered_link(self, name):
        return self.browser.js("""
            const link = [...document.querySelectorAll("#Pictures a")]
                .find((a) => a.download === arguments[0]);
            return link ? [link.textContent, link.children.length, link.href] : null;
        """, name)

    def test_names_the_browser_would_change_or_drop_get_the_error_box(self):
        cases = [
            # typed text, part of the reason
            ("0:5", "cannot hold"), ("0*5", "cannot hold"), ("0?5", "cannot hold"),
            ('0"5', "cannot hold"), ("0<5", "cannot hold"), ("0>5", "cannot hold"),
            ("0|5", "cannot hold"), ("5%", "cannot hold"), ("0\t5", "control or format"),
            ("0\u00015", "control or format"), ("0\u202e5", "control or format"),
            ("0\u200b5", "control or format"), ("0\u00a05", "space other than"),
            ("x" * 239, "File name too long"),
        ]
        for text, reason in cases:
            with self.subTest(text=text):
                self.open("tamrin")
                self.browser.prepare(actions={1: ("esc",)})
                self.browser.start("tamrin", text)
                errors = self.browser.close_error_boxes()
                name = "F_" + text + ".bmp"
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith('Cannot create file "%s". ' % name), errors[0])
                self.assertIn(reason, errors[0])
                self.assertEqual(self.browser.picture_names(), [])
                self.assertIsNone(self.offered_link(name))
                self.assertEqual(list(self.browser.downloads.iterdir()), [])

    def test_unusual_names_are_downloaded_under_exactly_the_name_shown(self):
        texts = ["0~5", "эллипс", "a .b", "&lt;i&gt;x", "[]{}'&;#!$=+@^`", "\U0001f600",
                 "\u3000", "x" * 238]
        for text in texts:
            with self.subTest(text=text):
                self.open("tamrin")
                self.browser.prepare(actions={1: ("esc",)})
                self.browser.start("tamrin", text)
                self.browser.wait_until_idle()
                name = "F_" + text + ".bmp"
                self.assertEqual(self.browser.picture_names(), [name])
                # The link reads the name as typed, markup and all.
                self.assertEqual(self.offered_link(name)[:2], [name, 0])
                self.assertEqual(self.browser.downloaded(name), self.browser.picture(name))
                self.assertEqual(sorted(p.name for p in self.browser.downloads.iterdir()), [name])

    def test_the_link_holds_the_latest_picture_of_its_name(self):
        self.open("tamrin")
        self.browser.prepare(actions={1: ("esc",)})
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        self.browser.prepare(actions={3000: ("esc",)})
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.js("return document.querySelectorAll('#Pictures a').length"),
                         1)
        fetched = self.browser.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(document.querySelector("#Pictures a").href)
                .then((response) => response.arrayBuffer())
                .then((bytes) => done(tamrinTest.base64(new Uint8Array(bytes))),
                      (error) => done("failed: " + error));
        """)
        self.assertFalse(fetched.startswith("failed"), fetched)
        self.assertEqual(base64.b64decode(fetched), self.browser.picture("F_0,5.bmp"))


class PresentTest(BrowserTestCase):
    """The canvas takes at most one present a display refresh: a count, not a time."""

    def test_no_two_presents_of_a_run_in_one_refresh(self):
        self.open("tamrin")
        self.browser.prepare()
        self.browser.js("""
            tamrinTest.refreshes = 0;
            const tick = () => { tamrinTest.refreshes++; requestAnimationFrame(tick); };
            requestAnimationFrame(tick);
            tamrinTest.presents = [];
            const put = tamrinPage.putRects;
            tamrinPage.putRects = (...parts) => {
                tamrinTest.presents.push(tamrinTest.refreshes);
                put(...parts);
            };
        """)
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        self.assert_same_run(support.run_reference("tamrin", WIDTH, HEIGHT, "0,5", self.colors))
        presents = self.browser.js("return tamrinTest.presents")
        in_one_refresh = sum(1 for a, b in zip(presents, presents[1:]) if a == b)
        self.assertGreater(len(presents), 2)
        # Once the loop is over: the run's last frame and the final composition's repaint.
        self.assertLessEqual(in_one_refresh, 2, "%d presents" % len(presents))


class Button2Test(BrowserTestCase):
    def test_button2_during_a_run_ends_the_page_after_the_picture(self):
        self.open("tamrin")
        self.browser.prepare(actions={300: ("button2",)})
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES)
        self.assertFalse(self.browser.js("return tamrinTest.endedInRun"), "ended during the run")
        expected = support.run_reference("tamrin", WIDTH, HEIGHT, "0,5", self.colors).pictures()
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])
        self.assertEqual(self.browser.picture("F_0,5.bmp"), expected["F_0,5.bmp"])
        self.assertEqual(self.browser.downloaded("F_0,5.bmp"), expected["F_0,5.bmp"])
        self.assertTrue(self.browser.driver.find_element(By.ID, "Ended").is_displayed())
        self.assertFalse(self.browser.driver.find_element(By.ID, "surface").is_displayed())
        # The window's controls are gone: the keyboard reaches the link that starts it again.
        reached = set()
        for _ in range(12):
            self.browser.key("Tab", "Tab", 9)
            reached.add(self.browser.js(
                "const e = document.activeElement;"
                "return e === document.body ? 'BODY' : e.id || e.textContent || e.tagName;"))
        self.assertEqual(reached - {"BODY"}, {"Start it again"})


def enter_key(repeat):
    """An Enter key-down as the keyboard sends it; repeat: one of a held key's repeats."""
    return {"type": "keyDown", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13,
            "nativeVirtualKeyCode": 13, "text": "\r", "unmodifiedText": "\r",
            "autoRepeat": repeat}


class NestedRunsTest(BrowserTestCase):
    """Enter during a run starts a run inside it, as deep as the user keeps pressing it."""

    LEVELS = 120

    def test_nested_starts_by_message_as_the_desktop(self):
        self.open("tamrin")
        actions = {10 * level: ("enter", "0,5") for level in range(1, self.LEVELS + 1)}
        reference = self.run_both("tamrin", "0,5", snapshots=[605, 1250, 4000], actions=actions)
        self.assert_same_run(reference, [605, 1250, 4000])

    def test_a_held_enter_nests_a_run_at_every_repeat(self):
        self.open("tamrin")
        # A pause far longer than the desktop's, so that no run ends between two repeats.
        self.browser.prepare(iterations=10 * REAL_PAUSE_ITERATIONS)
        self.browser.count_offers()
        field = self.browser.driver.find_element(By.ID, "Edit1")
        field.click()
        field.send_keys("0,5")
        for press in range(self.LEVELS):
            self.browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", enter_key(press > 0))
        self.browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})
        # Every repeat has been taken by the innermost run when it draws a frame again.
        self.browser.js("tamrinTest.framesAfterKeys = tamrinTest.frames")
        self.browser.wait_for("tamrinTest.frames > tamrinTest.framesAfterKeys + 2", timeout=120)
        self.assertEqual(self.browser.js("return tamrinTest.offers"), 0, "a run ended early")
        field.send_keys(Keys.ESCAPE)
        self.browser.wait_until_idle()
        # Esc ends the innermost run and with it every run it was nested in, each with its file.
        self.assertEqual(self.browser.js("return tamrinTest.offers"), self.LEVELS)
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])
        self.assertEqual(self.browser.severe_log(), [])
        # The page goes on as before.
        reference = self.run_both("tamrin", "0,5")
        self.assert_same_run(reference)


class ModuleFailureTest(BrowserTestCase):
    """A module that fails says so in the error box and offers to start again."""

    def assert_stopped_box(self, cause):
        self.browser.wait_for("document.getElementById('ErrorBox').open", timeout=120)
        text = self.browser.driver.find_element(By.ID, "ErrorText").text
        self.assertTrue(text.startswith("Tamrin has stopped: "), text)
        self.assertIn(cause, text)
        restart = self.browser.driver.find_element(By.ID, "Restart")
        self.assertTrue(restart.is_displayed())
        self.assertFalse(self.browser.driver.find_element(
            By.CSS_SELECTOR, "#ErrorBox button:not(#Restart)").is_displayed())
        # Esc does not close it: behind it, nothing would answer.
        self.browser.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertTrue(self.browser.js("return document.getElementById('ErrorBox').open"))
        self.assertEqual(self.browser.driver.switch_to.active_element, restart)
        return restart

    def test_a_failure_is_shown_and_the_page_starts_again(self):
        for program in ("tamrin", "compact"):
            with self.subTest(program):
                self.open(program)
                self.browser.prepare()
                self.browser.js("tamrinPage.editText = () => { throw new Error('forced failure'); }")
                self.browser.start(program, "0,5")
                self.assert_stopped_box("forced failure").click()
                self.browser.wait_for("window.tamrinPage && tamrinPage.firstPresentMs !== null "
                                      "&& tamrinPage.idle()", timeout=60)
                self.colors = support.face_colors(self.browser)
                reference = self.run_both(program, "0,5")
                self.assert_same_run(reference)

    def test_nesting_beyond_the_browsers_call_stack_is_reported(self):
        self.open("tamrin")
        levels = 20000
        self.browser.prepare(actions={frame: ("enter", "0,5") for frame in range(1, levels + 1)})
        self.browser.start("tamrin", "0,5")
        self.assert_stopped_box("call stack")
        # One level a frame: the frames count the levels it reached. A worker's stack in Chromium
        # holds about 400 (the desktop's 8 MiB about 3,000); the floor is half of that, so that a
        # frame a little larger does not fail the test, and twice the hundred levels the nested
        # runs' own test holds.
        self.assertGreater(self.browser.frames(), 200)
        self.assertLess(self.browser.frames(), levels)


class WorkerFailureTest(BrowserTestCase):
    """A worker that cannot start is a failed module too: the page says so, not waits for ever."""

    # Before the page's scripts: whatever the page asks for, its worker runs a failing script.
    BROKEN = """
        const Original = window.Worker;
        window.Worker = function () {
            return new Original(URL.createObjectURL(new Blob(["throw new Error('no worker here');"])));
        };
    """

    def test_a_worker_that_cannot_start_is_reported(self):
        self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": self.BROKEN})
        self.browser.emulate(WIDTH, HEIGHT)
        self.browser.driver.get(support.page_url("tamrin"))
        self.browser.wait_for("document.getElementById('ErrorBox').open", timeout=120)
        text = self.browser.driver.find_element(By.ID, "ErrorText").text
        self.assertTrue(text.startswith("Tamrin has stopped: "), text)
        self.assertIn("no worker here", text)
        self.assertTrue(self.browser.driver.find_element(By.ID, "Restart").is_displayed())


class OffThePageThreadTest(BrowserTestCase):
    """The program runs in a worker: the page's own thread makes no WebAssembly module, and a
    run is still the desktop's."""

    # Before the page's scripts: counts the modules and workers the page's thread makes.
    WATCH = """
        window.tamrinWatched = { modules: 0, workers: 0 };
        const counted = (original, what) => function (...args) {
            tamrinWatched[what]++;
            return new.target ? new original(...args) : original.apply(this, args);
        };
        for (const name of ["Module", "Instance", "compile", "instantiate", "compileStreaming",
                            "instantiateStreaming"])
            WebAssembly[name] = counted(WebAssembly[name], "modules");
        window.Worker = counted(window.Worker, "workers");
    """

    def test_the_run_goes_on_in_a_worker(self):
        self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": self.WATCH})
        self.open("tamrin")
        reference = self.run_both("tamrin", "0,5", snapshots=[1000])
        self.assert_same_run(reference, [1000])
        self.assertEqual(self.browser.js("return tamrinWatched"), {"modules": 0, "workers": 1})


if __name__ == "__main__":
    unittest.main()
