"""Both programs' pages in headless Chromium, driven as a user drives them (keys, clicks and
taps through the browser's input, an input method's composition, the real pause), against the
desktop program run on a screen of the page's size: the screen mid-run and at the end, and the
downloaded picture files, byte for byte; and what only a browser shows: loading, keys, the
see-through corners, the error box, the end."""

import io
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser_support as support
from browser_support import Browser

WIDTH, HEIGHT = 1024, 768
# The frames of an uninterrupted run (t = 0 ... 2 pi).
FULL_RUN_FRAMES = 6284
CAPTION = ("Эллипс как огибающая семейства треугольников с общей точкой пересечения высот  "
           "и вписанных в одну окружность")
# Where the desktop's window has its Start button (the middle of it, in CSS pixels).
START_ON_THE_DESKTOP = (8 + 65 // 2, 168 + 25 // 2)


class BrowserTestCase(unittest.TestCase):
    """One browser for the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def open(self, program, ratio=1, width=WIDTH, height=HEIGHT, url=None, mobile=False):
        self.program, self.ratio, self.size = program, ratio, (width, height)
        self.browser.open(url or support.page_url(program), width, height, ratio, mobile)
        self.colors = support.face_colors(self.browser)

    def reference(self, text, erase=True, snapshots=(), actions=None):
        """The desktop's run on a screen of the open page's device size."""
        return support.run_reference(self.program, round(self.size[0] * self.ratio),
                                     round(self.size[1] * self.ratio), text, self.colors,
                                     erase, snapshots, actions, scale=self.ratio)

    def run_both(self, text, erase=True):
        """The same run in the page (already open) and on the desktop; returns the reference."""
        self.browser.start(self.program, text, erase)
        self.browser.wait_until_idle()
        return self.reference(text, erase)

    def end_differences(self, reference):
        """None when the screen shows the reference's end and the page its frames."""
        if self.browser.run_frames() != reference.frames():
            return "%d frames, the desktop %d" % (self.browser.run_frames(), reference.frames())
        image, boxes = self.browser.figure_shot()
        return support.figure_differences(image, boxes,
                                          reference.canvas(), self.browser.canvas_size())

    def assert_same_run(self, reference):
        """Frames, the screen at the end and the picture files (the downloads and what the
        links hand over) as the desktop's."""
        self.assertIsNone(self.end_differences(reference), "the end of the run")
        pictures = reference.pictures()
        # The newest links are the run's (a page open longer shows older files' after them).
        self.assertEqual(sorted(self.browser.picture_names()[:len(pictures)]), sorted(pictures),
                         "picture files")
        if self.browser.js("return tamrinPage.pictures") == len(pictures):
            self.assertEqual(len(self.browser.picture_names()), len(pictures), "picture files")
        for name, expected in pictures.items():
            self.assertEqual(self.browser.downloaded(name), expected, "downloaded " + name)
            self.assertEqual(self.browser.link_bytes(name), expected, "the link of " + name)

    def assert_mid_run_as_the_desktop(self, text, erase=False, at=(300, 1500, 3500)):
        """Screens taken while a run goes on, each the desktop's at one of the frames the page
        counted while it was taken, and the end. Erase off, so that every frame's figure is
        its own."""
        self.browser.start(self.program, text, erase)
        shots = []
        for frames in at:
            self.browser.wait_for("tamrinPage.frames >= %d" % (self.browser.started_at + frames))
            shots.append(self.browser.shown_figure())
        self.browser.wait_until_idle()
        snapshots = sorted({frame for *_, first, last in shots for frame in range(first, last + 1)})
        reference = self.reference(text, erase, snapshots)
        for image, boxes, first, last in shots:
            # A frame past the run's last is none of its frames.
            found = [frame for frame in range(first, min(last + 1, reference.frames()))
                     if support.figure_differences(
                image, boxes, reference.canvas(frame), self.browser.canvas_size(),
                mid_run=True) is None]
            self.assertTrue(found, "the screen shows none of the desktop's frames %d to %d of %d%s"
                            % (first, last, reference.frames(), "" if first >= reference.frames()
                               else ": " + str(support.figure_differences(
                                   image, boxes, reference.canvas(first),
                                   self.browser.canvas_size(), True))))
        self.assert_same_run(reference)

    def assert_as_an_action_at_one_frame(self, text, erase, act, action, earliest):
        """A run in which the user acts (act()) once the page has shown earliest frames: the
        page ends as the desktop does with the action at one frame, from the frames shown when
        the user acted to those shown once the run has surely taken the input."""
        self.browser.start(self.program, text, erase)
        self.browser.wait_for("tamrinPage.frames >= %d" % (self.browser.started_at + earliest))
        first = self.browser.run_frames()
        act()
        # The run has taken the input by the time the canvas has drawn three presents more than
        # once the input was given (the third one asked for by a display refresh that reached
        # the run after the input), or it has ended.
        presents = self.browser.js("return tamrinPage.presents")
        self.browser.wait_for("tamrinPage.presents >= %d || tamrinPage.idle()" % (presents + 3))
        last = self.browser.run_frames() + 2
        self.browser.wait_until_idle()
        image, boxes = self.browser.figure_shot()
        for frame in range(max(0, first - 1), last + 1):
            reference = self.reference(text, erase, actions={frame: action})
            if reference.frames() == self.browser.run_frames() and support.figure_differences(
                    image, boxes, reference.canvas(), self.browser.canvas_size()) is None:
                self.assert_same_run(reference)
                return frame
        self.fail("the page's end is the desktop's with %s at none of the frames %d to %d"
                  % (action, first - 1, last))


class PageLoadTest(BrowserTestCase):
    def test_both_pages_load_and_run_from_a_folder_and_over_http(self):
        with support.http_server(support.PAGE_DIR) as base:
            for program, page in support.PAGES.items():
                for scheme, url in (("file", support.page_url(program)), ("http", base + page)):
                    with self.subTest(program=program, scheme=scheme):
                        self.open(program, url=url)
                        # document.title collapses runs of spaces; the title element keeps them.
                        self.assertEqual(self.browser.js(
                            "return document.querySelector('title').textContent"), CAPTION)
                        self.assertEqual(self.browser.canvas_size(), (WIDTH, HEIGHT))
                        self.assert_same_run(self.run_both("0,5"))
                        self.assertEqual(self.browser.severe_log(), [])

    def test_typing_goes_to_the_field_at_once(self):
        self.open("tamrin")
        # No click first: Tamrin's page opens with the focus in the field.
        self.browser.cdp("Input.insertText", {"text": "0,5"})
        self.assertEqual(self.browser.js("return document.getElementById('Edit1').value"), "0,5")

    def test_the_page_folder_holds_the_page_and_nothing_else(self):
        files = sorted(path.name for path in support.PAGE_DIR.iterdir())
        self.assertEqual(files, ["tamrin-compact.html", "tamrin.html", "tamrin.png"])


class RunExactnessTest(BrowserTestCase):
    """The runs of Tamrin's page, mid-run, at the end and in the picture file, as the
    desktop's."""

    def test_texts_with_erase_on_and_off(self):
        for text in ("0,5", "", "-0.3", "7", "abc"):
            for erase in (True, False):
                with self.subTest(text=text, erase=erase):
                    self.open("tamrin")
                    self.assert_same_run(self.run_both(text, erase))

    def test_the_screen_mid_run(self):
        for text in ("0,5", "-0.3"):
            with self.subTest(text=text):
                self.open("tamrin")
                self.assert_mid_run_as_the_desktop(text)

    def test_the_users_actions_during_a_run(self):
        browser = self.browser

        def esc():
            browser.key("Escape")

        def nested_start():
            browser.type_text("0,2")
            browser.key("Enter")

        def toggle():
            browser.click("#CheckBox input")

        cases = [
            # what, text, erase, act, the desktop's action, shown frames before acting
            ("Esc", "0,5", True, esc, ("esc",), 800),
            ("Esc with erase off", "-0.3", False, esc, ("esc",), 2500),
            ("nested start", "0,5", True, nested_start, ("enter", "0,2"), 1000),
            ("erase switched off", "0,5", True, toggle, ("toggle",), 2000),
            ("erase switched on", "0,5", False, toggle, ("toggle",), 2000),
        ]
        for what, text, erase, act, action, earliest in cases:
            with self.subTest(what):
                self.open("tamrin")
                self.assert_as_an_action_at_one_frame(text, erase, act, action, earliest)


class CompactRunTest(BrowserTestCase):
    def test_the_screen_at_the_end(self):
        for text in ("0,5", "-0.3", "", "abc"):
            with self.subTest(text=text):
                self.open("compact")
                self.assert_same_run(self.run_both(text))


class KeysTest(BrowserTestCase):
    """Real key presses through the browser: typing, Enter, Esc; runs with the real pause."""

    def assert_stopped_early(self, name):
        self.browser.wait_until_idle()
        self.assertLess(self.browser.frames(), FULL_RUN_FRAMES, "the run went on to its end")
        self.assertEqual(self.browser.picture_names(), [name])
        self.assertTrue(self.browser.downloaded(name).startswith(b"BM"))

    def test_typing_enter_and_esc(self):
        self.open("tamrin")
        field = self.browser.driver.find_element(By.ID, "Edit1")
        field.click()
        field.send_keys("0,5")
        self.assertEqual(field.get_attribute("value"), "0,5")
        field.send_keys(Keys.ENTER)
        self.browser.wait_for("tamrinPage.frames > 20", timeout=60)
        field.send_keys(Keys.ESCAPE)
        self.assertGreater(self.browser.frames(), 20)
        self.assert_stopped_early("F_0,5.bmp")

    def test_esc_with_start_focused_stops_the_run(self):
        self.open("tamrin")
        self.browser.type_text("-0.3")
        # A click on Start starts the run and leaves the focus on it.
        self.browser.click_at(*START_ON_THE_DESKTOP)
        self.browser.wait_for("tamrinPage.frames > 20", timeout=60)
        self.assertEqual(self.browser.js("return document.activeElement.id"), "Button1")
        self.browser.key("Escape")
        self.assert_stopped_early("F_-0.3.bmp")

    def test_esc_with_the_page_itself_focused_stops_the_run(self):
        self.open("tamrin")
        self.browser.start("tamrin", "0,5")
        # A click beside the figure, on nothing but the window.
        self.browser.click_at(740, 740)
        self.assertEqual(self.browser.js("return document.activeElement === document.body"), True)
        self.browser.wait_for("tamrinPage.frames > 20", timeout=60)
        self.browser.key("Escape")
        self.assert_stopped_early("F_0,5.bmp")

    def test_the_enter_that_confirms_an_input_methods_word_starts_nothing(self):
        self.open("tamrin")
        self.browser.click("#Edit1")
        self.browser.cdp("Input.imeSetComposition", {"text": "0,5", "selectionStart": 3,
                                                     "selectionEnd": 3})
        self.browser.key("Enter")
        self.browser.cdp("Input.insertText", {"text": "0,5"})
        self.assertEqual(self.browser.js("return document.getElementById('Edit1').value"), "0,5")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.frames(), 0, "a run started")
        # The next Enter is the user's own.
        self.browser.key("Enter")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES)


class PageFocusTest(BrowserTestCase):
    def test_start_and_the_links_where_the_desktop_has_them(self):
        self.open("tamrin")
        self.browser.type_text("0,5")
        self.browser.key("Escape")  # no run: nothing to stop
        self.browser.click_at(*START_ON_THE_DESKTOP)
        self.browser.wait_for("tamrinPage.frames > 0", timeout=60)
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES)
        # The link below the buttons is the link, not a control over it.
        hit = self.browser.js("""
            const link = document.querySelector("#Pictures a");
            const r = link.getBoundingClientRect();
            return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === link;
        """)
        self.assertTrue(hit, "the newest picture's link is covered")


class TransparentCornersTest(BrowserTestCase):
    def test_corners_show_the_page_behind(self):
        self.open("tamrin")
        shot = self.browser.screenshot()
        width, height = shot.size
        background = tuple(int(part) for part in self.browser.js(
            "return getComputedStyle(document.body).backgroundColor.match(/\\d+/g)"))
        for x, y in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
            self.assertEqual(shot.getpixel((x, y)), background, "screen at (%d, %d)" % (x, y))
        # Inside, the window: its see-through colour shows nowhere but in the corners.
        for x, y in [(width // 2, height // 2), (width // 2, 2)]:
            self.assertNotEqual(shot.getpixel((x, y)), background, "screen at (%d, %d)" % (x, y))


class DevicePixelRatioTest(BrowserTestCase):
    def test_ratio_two_is_the_desktop_at_scale_two(self):
        self.open("tamrin", ratio=2)
        self.assertEqual(self.browser.canvas_size(), (2 * WIDTH, 2 * HEIGHT))
        css_size = self.browser.js("const r = document.getElementById('surface')"
                                   ".getBoundingClientRect(); return [r.width, r.height];")
        self.assertEqual(css_size, [WIDTH, HEIGHT])
        self.assert_mid_run_as_the_desktop("0,5", at=(2000,))

    def test_a_4k_screen_at_ratio_two_keeps_its_ratio(self):
        # 7680 x 4320 device pixels: more than Safari on iOS draws, not more than Chromium does.
        self.open("tamrin", ratio=2, width=3840, height=2160)
        self.assertEqual(self.browser.canvas_size(), (7680, 4320))
        self.assertEqual(self.browser.screenshot().size, (7680, 4320))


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
                shown = "(() => { const c = document.getElementById('surface');" \
                        "const r = c.getBoundingClientRect();" \
                        "return [c.width, c.height, r.width, r.height].join(); })()"
                expected = "%d,%d,%d,%d" % (round(width * ratio), round(height * ratio),
                                            width, height)
                # The page follows within a few display frames; a hang ends the wait.
                self.browser.wait_for("%s === '%s'" % (shown, expected), timeout=60)
                self.browser.wait_for("tamrinPage.idle()")
        # And the run is the desktop's on a screen of that size and scale.
        self.ratio, self.size = 1.25, (1080, 840)
        self.assert_same_run(self.run_both("0,5"))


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

    def tap_the_word(self, selector):
        """A tap on the middle of the element's own text, not on its other children."""
        x, y = self.browser.js("""
            const label = document.querySelector(arguments[0]);
            const text = [...label.childNodes].find((node) => node.nodeType === Node.TEXT_NODE);
            const range = document.createRange();
            range.selectNodeContents(text);
            const r = range.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        """, selector)
        self.browser.tap_at(x, y)

    def test_the_window_in_view_and_its_controls_by_touch(self):
        for width, height, ratio in self.DEVICES:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open("tamrin", ratio, width, height, mobile=True)
                self.assert_all_in_view(width, height)
                # The figure's canvas holds its own part of the viewport on a phone
                # (phone_test.py), and the whole of it where the window's layout fits.
                canvas_width, canvas_height = self.browser.canvas_size()
                self.tap_the_word("#CheckBox")
                # A tap is the browser's once its touch has ended, not at once.
                self.browser.wait_for("!document.querySelector('#CheckBox input').checked",
                                      timeout=30)
                self.browser.tap("#Edit1")
                self.assertEqual(self.browser.js("return document.activeElement.id"), "Edit1")
                self.browser.cdp("Input.insertText", {"text": "0,5"})
                self.browser.tap("#Button1")
                self.browser.wait_for("tamrinPage.frames > 0", timeout=60)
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
                self.browser.tap("#Edit1")
                self.assertEqual(self.browser.js("return document.activeElement.id"), "Edit1")
                self.browser.cdp("Input.insertText", {"text": "-0.3"})
                self.browser.tap("#Button1")
                self.browser.wait_for("tamrinPage.frames > 0", timeout=60)
                self.browser.wait_until_idle()
                self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES)

    def test_a_large_tablet_keeps_its_ratio(self):
        # 2560 x 1440 at ratio 3: 33 million device pixels, which Chromium draws.
        self.open("tamrin", 3, 2560, 1440, mobile=True)
        self.assertEqual(self.browser.canvas_size(), (7680, 4320))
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
    def start_overflow(self):
        self.browser.start("tamrin", "1e400")
        self.browser.wait_for("document.getElementById('ErrorBox').open", timeout=60)
        self.assertEqual(self.browser.driver.find_element(By.ID, "ErrorText").text,
                         "Floating point overflow")

    def test_overflow_shows_its_box_and_the_program_goes_on(self):
        self.open("tamrin")
        self.start_overflow()
        self.browser.click("#ErrorBox button")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.picture_names(), [])
        self.assert_same_run(self.run_both("0,5"))

    def test_esc_closes_the_box_and_the_program_goes_on(self):
        self.open("tamrin")
        for _ in range(3):
            self.start_overflow()
            self.browser.key("Escape")
            self.browser.wait_until_idle()
        # Each box took its OK button's listener with it.
        button = self.browser.cdp("Runtime.evaluate", {
            "expression": "document.querySelector('#ErrorBox button')"})["result"]["objectId"]
        listeners = self.browser.cdp("DOMDebugger.getEventListeners", {"objectId": button})
        self.assertLessEqual(len([l for l in listeners["listeners"] if l["type"] == "click"]), 1)
        self.assert_same_run(self.run_both("0,5"))

    def test_the_box_fits_the_window_and_isolates_the_name(self):
        self.open("tamrin", width=800, height=600)
        for name in ("x" * 239, "0\u202e5"):
            with self.subTest(name=name):
                self.browser.start("tamrin", name)
                self.browser.key("Escape")  # the run's first frame ends it
                self.browser.wait_for("document.getElementById('ErrorBox').open", timeout=60)
                # The box and its text, wrapped, within the window.
                for shown in ("const r = document.getElementById('ErrorBox')"
                              ".getBoundingClientRect();",
                              "const range = document.createRange();"
                              "range.selectNodeContents(document.getElementById('ErrorText'));"
                              "const r = range.getBoundingClientRect();"):
                    left, right = self.browser.js(shown + "return [r.left, r.right];")
                    self.assertGreaterEqual(left, 0, shown)
                    self.assertLessEqual(right, 800, shown)
                # A right-to-left mark in the name turns nothing outside it around.
                self.assertIn('"\u2068F_' + name + '.bmp\u2069"', self.browser.error_text())
                self.browser.click("#ErrorBox button")
                self.browser.wait_until_idle()


class Button2Test(BrowserTestCase):
    def test_button2_during_a_run_ends_the_page_after_the_picture(self):
        self.open("tamrin")
        self.browser.start("tamrin", "0,5")
        self.browser.wait_for("tamrinPage.frames > 300")
        self.browser.click("#Button2")
        self.browser.wait_for("!document.getElementById('Ended').hidden", timeout=120)
        self.assertEqual(self.browser.frames(), FULL_RUN_FRAMES, "ended during the run")
        expected = self.reference("0,5").pictures()
        self.assertEqual(self.browser.downloaded("F_0,5.bmp"), expected["F_0,5.bmp"])
        self.assertTrue(self.browser.driver.find_element(By.ID, "Ended").is_displayed())
        self.assertFalse(self.browser.driver.find_element(By.ID, "surface").is_displayed())
        # The window's controls are gone: the keyboard reaches the link that starts it again.
        reached = set()
        for _ in range(12):
            self.browser.key("Tab")
            reached.add(self.browser.js(
                "const e = document.activeElement;"
                "return e === document.body ? 'BODY' : e.id || e.textContent || e.tagName;"))
        self.assertEqual(reached - {"BODY"}, {"Start it again"})
        # And it does.
        self.browser.click("#Ended a")
        self.browser.wait_for_program()
        self.assertTrue(self.browser.js("return document.getElementById('Ended').hidden"))
        self.assert_same_run(self.run_both("-0.3"))


class NestedRunsTest(BrowserTestCase):
    """Enter during a run starts a run inside it, as deep as the user keeps pressing it."""

    LEVELS = 60

    def test_a_held_enter_nests_a_run_at_every_repeat(self):
        self.open("tamrin")
        self.browser.type_text("0,5")
        for press in range(self.LEVELS):
            self.browser.key_down("Enter", repeat=press > 0)
        self.browser.key_up("Enter")
        # Every repeat has been taken by the innermost run when it draws again.
        taken = self.browser.frames()
        self.browser.wait_for("tamrinPage.frames > %d" % (taken + 2), timeout=120)
        self.assertEqual(self.browser.js("return tamrinPage.pictures"), 0, "a run ended early")
        self.browser.key("Escape")
        self.browser.wait_until_idle()
        # Esc ends the innermost run and with it every run it was nested in, each with its file.
        self.assertEqual(self.browser.js("return tamrinPage.pictures"), self.LEVELS)
        self.assertEqual(self.browser.downloaded("F_0,5.bmp")[:2], b"BM")
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])
        self.assertEqual(self.browser.severe_log(), [])
        # The page goes on: a run to its end, with its file.
        self.browser.start("tamrin", "-0.3")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.run_frames(), FULL_RUN_FRAMES)
        self.assertEqual(self.browser.downloaded("F_-0.3.bmp")[:2], b"BM")


class ModuleFailureTest(BrowserTestCase):
    """A held Enter nests runs until the browser's call stack is full: the page says in plain
    words what happened, its box stays until the user answers it, and it starts again."""

    def test_a_held_enter_beyond_the_browsers_call_stack(self):
        self.open("tamrin")
        self.browser.type_text("0,5")
        self.browser.key_down("Enter")
        presses = 1
        while not self.browser.js("return document.getElementById('ErrorBox').open"):
            self.browser.key_down("Enter", repeat=True)
            presses += 1
            self.assertLess(presses, 20000, "the runs never filled the stack")
        # The key is still held: its repeats press none of the box's buttons.
        for _ in range(30):
            self.browser.key_down("Enter", repeat=True)
        self.browser.key_up("Enter")
        self.assertTrue(self.browser.js("return document.getElementById('ErrorBox').open"))
        text = self.browser.error_text()
        self.assertTrue(text.startswith("Tamrin has stopped: too many runs were started inside "
                                        "one another (a key held down"), text)
        self.assertIn("were not saved", text)
        # A worker's stack in Chromium holds about 400 levels; the floor is half of that.
        self.assertGreater(presses, 200)
        print("\nnested levels before the stack was full: %d" % presses)
        restart = self.browser.driver.find_element(By.ID, "Restart")
        self.assertTrue(restart.is_displayed())
        self.assertFalse(self.browser.driver.find_element(
            By.CSS_SELECTOR, "#ErrorBox button:not(#Restart)").is_displayed())
        self.assertEqual(self.browser.driver.switch_to.active_element, restart)
        # Esc does not close it: behind it, nothing would answer.
        self.browser.key("Escape")
        self.browser.wait_for("document.getElementById('ErrorBox').open")
        self.browser.click("#Restart")
        self.browser.wait_for_program()
        # A key held through the reload starts nothing in the new page.
        for press in range(5):
            self.browser.key_down("Enter", repeat=True)
        self.browser.key_up("Enter")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.frames(), 0, "a run started by a held key's repeat")
        self.browser.clear_downloads()
        self.assert_same_run(self.run_both("0,5"))


class FieldTextTest(BrowserTestCase):
    """Every code unit of the field reaches the program, a NUL too (an input method or a paste
    can put one there): the run and the error box are the desktop's, for a name the desktop
    refuses too."""

    def test_names_the_desktop_refuses(self):
        for text in ("a\u0000/b", "0.5\u0000x", "\u0000", "a/b", "a\\b"):
            with self.subTest(text=text):
                self.open("tamrin")
                self.browser.start("tamrin", text)
                reference = self.reference(text)
                errors = self.browser.close_error_boxes()
                # The name isolated alike, on the desktop and in the page.
                self.assertEqual(errors, reference.errors())
                self.assertEqual(len(errors), 1, "the picture's name is refused")
                self.assert_same_run(reference)


class PictureNameTest(BrowserTestCase):
    """The browser saves the picture under the name the page shows, or the page says why not."""

    def offered_link(self, name):
        return self.browser.js("""
            const link = [...document.querySelectorAll("#Pictures a")]
                .find((a) => a.download === arguments[0]);
            return link ? [link.textContent, link.children.length] : null;
        """, name)

    def start_and_stop(self, text):
        """A run started and stopped by Esc at once: a picture of its name."""
        self.browser.start("tamrin", text)
        self.browser.key("Escape")

    def test_names_the_browser_would_change_or_drop_get_the_error_box(self):
        cases = [
            # typed text, part of the reason
            ("0:5", "cannot hold"), ("0*5", "cannot hold"), ("0?5", "cannot hold"),
            ('0"5', "cannot hold"), ("0<5", "cannot hold"), ("0>5", "cannot hold"),
            ("0|5", "cannot hold"), ("5%", "cannot hold"), ("0\t5", "control or format"),
            ("0\u00015", "control or format"), ("0\u202e5", "control or format"),
            ("0\u200b5", "control or format"), ("0\u00a05", "space other than"),
            ("x" * 239, "File name too long"), ("\U0001f600" * 61, "File name too long"),
        ]
        self.open("tamrin")
        for text, reason in cases:
            with self.subTest(text=text):
                self.start_and_stop(text)
                errors = self.browser.close_error_boxes()
                name = "F_" + text + ".bmp"
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith('Cannot create file "\u2068%s\u2069". ' % name),
                                errors[0])
                self.assertIn(reason, errors[0])
                self.assertEqual(self.browser.picture_names(), [])
                self.assertEqual(list(self.browser.downloads.iterdir()), [])

    def test_unusual_names_are_downloaded_under_exactly_the_name_shown(self):
        texts = ["0~5", "эллипс", "a .b", "&lt;i&gt;x", "[]{}'&;#!$=+@^`", "\U0001f600",
                 "\u3000", "x" * 238]
        for text in texts:
            with self.subTest(text=text):
                self.open("tamrin")
                self.start_and_stop(text)
                self.browser.wait_until_idle()
                name = "F_" + text + ".bmp"
                self.assertEqual(self.browser.picture_names(), [name])
                # The link reads the name as typed, markup and all.
                self.assertEqual(self.offered_link(name), [name, 0])
                self.assertEqual(self.browser.downloaded(name), self.browser.link_bytes(name))
                self.assertEqual(sorted(p.name for p in self.browser.downloads.iterdir()), [name])

    def test_the_link_holds_the_latest_picture_of_its_name(self):
        self.open("tamrin")
        self.start_and_stop("0,5")
        self.browser.wait_until_idle()
        old = self.browser.js("return document.querySelector('#Pictures a').href")
        first = self.browser.downloaded("F_0,5.bmp")
        self.browser.start("tamrin", "0,5")
        self.browser.wait_until_idle()
        self.assertEqual(self.browser.picture_names(), ["F_0,5.bmp"])
        self.assertEqual(self.browser.link_bytes("F_0,5.bmp"), self.reference("0,5").pictures()[
            "F_0,5.bmp"])
        # The older file stays where it was handed over, for a save of it still going on.
        fetched = self.browser.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then((response) => response.arrayBuffer())
                .then((bytes) => done(bytes.byteLength), (error) => done(String(error)));
        """, old)
        self.assertEqual(fetched, len(first))

    def test_the_newest_first_and_only_the_newest_few_kept(self):
        self.open("tamrin")
        names = []
        # More than the page keeps, and fewer than the ten downloads headless Chromium lets one
        # page make in quick succession.
        for number in range(8):
            text = "0,%d" % (number + 1)
            self.start_and_stop(text)
            self.browser.wait_until_idle()
            names.append("F_%s.bmp" % text)
            self.assertEqual(self.browser.downloaded(names[-1])[:2], b"BM")
            shown = self.browser.picture_names()
            self.assertEqual(shown[0], names[-1], "the newest picture's link first")
            self.assertEqual(shown, names[::-1][:len(shown)], "newest first")
        kept = self.browser.picture_names()
        self.assertLessEqual(len(kept), 5, "the page keeps every picture")
        # What it keeps is the newest, and it hands them over whole.
        self.assertEqual(self.browser.link_bytes(kept[0])[:2], b"BM")
        # No copy of a picture's bytes stays in the page's script memory: its Blob is the one.
        # The arrays of the presents in flight may hold about one picture's worth meanwhile; a
        # copy of each kept picture would hold five.
        self.browser.cdp("HeapProfiler.collectGarbage")
        held = self.browser.cdp("Runtime.getHeapUsage")["backingStorageSize"]
        self.assertLess(held, 2 * len(self.browser.downloaded(names[-1])), "bytes held in arrays")


class PresentTest(BrowserTestCase):
    """The canvas takes at most one present a display refresh: a count, not a time."""

    def test_no_two_presents_of_a_run_in_one_refresh(self):
        self.open("tamrin")
        self.browser.js("""
            window.refreshes = [];
            const tick = () => {
                refreshes.push(tamrinPage.presents);
                requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
        """)
        self.assert_same_run(self.run_both("0,5"))
        presents = self.browser.js("return refreshes")
        steps = [b - a for a, b in zip(presents, presents[1:])]
        self.assertGreater(presents[-1] - presents[0], 2)
        # Once the loop is over: the run's last frame and the final composition's repaint.
        self.assertLessEqual(sum(step - 1 for step in steps if step > 1), 2, steps)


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
        self.assert_mid_run_as_the_desktop("0,5", at=(1000,))
        self.assertEqual(self.browser.js("return tamrinWatched"), {"modules": 0, "workers": 1})


if __name__ == "__main__":
    unittest.main()
