"""Tamrin's page on phones and a small tablet, in Chromium's emulation with a touch screen:
the layout measured (targets for a finger, readable text, everything in view), a whole run by
taps with its picture file as the desktop's at the canvas's size, and the Stop button."""

import unittest

import browser_support as support
from browser_support import Browser

# css width, css height, devicePixelRatio: upright and on its side, a small phone, a tablet.
DEVICES = [(390, 844, 3), (844, 390, 3), (360, 740, 2), (768, 1024, 2)]
ANNOUNCED = "document.getElementById('Announcer').textContent"

# Each control shown, the figure's canvas among them: its box, its text size and whether its
# text fits it.
MEASURE = """
    const shown = [...document.querySelectorAll("#Window > .control, #surface")]
        .filter((element) => element.getBoundingClientRect().height > 0);
    return shown.map((element) => {
        const r = element.getBoundingClientRect();
        const style = getComputedStyle(element.matches("#Panel1") ?
                                       element.querySelector("textarea") : element);
        return { id: element.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                 width: r.width, height: r.height, font: parseFloat(style.fontSize) };
    });
"""


class PhoneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def open(self, program, width, height, ratio):
        self.browser.open(support.page_url(program), width, height, ratio, mobile=True)
        self.colors = support.face_colors(self.browser)

    def assert_laid_out_for_a_finger(self, width, height, controls):
        self.assertEqual(self.browser.js(
            "return [innerWidth, innerHeight, visualViewport.scale,"
            " document.documentElement.scrollWidth, document.documentElement.scrollHeight]"),
            [width, height, 1, width, height], "the viewport at the first zoom, no scrolling")
        boxes = {box["id"]: box for box in self.browser.js(MEASURE)}
        self.assertEqual(sorted(boxes), sorted(controls + ["surface"]))
        for name, box in boxes.items():
            with self.subTest(control=name):
                self.assertGreaterEqual(box["left"], 0)
                self.assertGreaterEqual(box["top"], 0)
                self.assertLessEqual(box["right"], width)
                self.assertLessEqual(box["bottom"], height)
                if name != "surface":
                    self.assertGreaterEqual(box["width"], 44)
                    self.assertGreaterEqual(box["height"], 44)
                    self.assertGreaterEqual(box["font"], 16)
        figure = boxes.pop("surface")
        for name, box in boxes.items():
            self.assertTrue(box["left"] >= figure["right"] or box["top"] >= figure["bottom"],
                            name + " over the figure")
        # The figure as large as the room beside the controls allows: the viewport's width
        # upright, its height on its side.
        self.assertEqual(figure["width" if height > width else "height"],
                         width if height > width else height)
        self.assertEqual(self.browser.canvas_size(),
                         (round(figure["width"] * self.ratio), round(figure["height"] * self.ratio)))
        return figure

    def run_by_taps(self, text):
        self.browser.tap("#Edit1")
        self.assertEqual(self.browser.js("return document.activeElement.id"), "Edit1")
        self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": text})
        self.browser.tap("#Button1")
        self.browser.wait_for(ANNOUNCED + " === 'Run for %s started'" % text)

    def test_a_whole_run_by_taps_as_the_desktop_at_the_canvas_size(self):
        for width, height, ratio in DEVICES:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.ratio = ratio
                self.open("tamrin", width, height, ratio)
                self.assert_laid_out_for_a_finger(
                    width, height, ["Edit1", "Button1", "Stop", "CheckBox", "Button2", "Panel1"])
                self.browser.tap("#CheckBox")
                self.assertFalse(self.browser.js(
                    "return document.querySelector('#CheckBox input').checked"))
                self.run_by_taps("0,5")
                self.browser.wait_for(ANNOUNCED + " === 'Run ended; picture F_0,5.bmp'")
                canvas_width, canvas_height = self.browser.canvas_size()
                reference = support.run_reference("tamrin", canvas_width, canvas_height, "0,5",
                                                  self.colors, erase=False, scale=ratio)
                self.assertEqual(self.browser.downloaded("F_0,5.bmp"),
                                 reference.pictures()["F_0,5.bmp"])
                # The picture's link is a target too, and nothing has left the view.
                self.assert_laid_out_for_a_finger(
                    width, height,
                    ["Edit1", "Button1", "Stop", "CheckBox", "Button2", "Pictures", "Panel1"])
                link = self.browser.js("const r = document.querySelector('#Pictures a')"
                                       ".getBoundingClientRect(); return [r.width, r.height];")
                self.assertGreaterEqual(min(link), 44)
                self.browser.tap("#Button2")
                self.browser.wait_for("!document.getElementById('Ended').hidden")
                self.assertEqual(self.browser.severe_log(), [])

    def test_stop_ends_a_run_on_a_touch_screen(self):
        self.ratio = 3
        self.open("tamrin", 390, 844, 3)
        self.run_by_taps("0,5")
        self.browser.tap("#Stop")
        self.browser.wait_for(ANNOUNCED + " === 'Run ended; picture F_0,5.bmp'")
        frames = int(self.browser.js("return document.getElementById('FigureState')"
                                     ".textContent.match(/after (\\d+) frames/)[1]"))
        self.assertLess(frames, 6284, "the run went on to its end")

    def test_the_compact_window_by_taps(self):
        for width, height, ratio in DEVICES:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.ratio = ratio
                self.open("compact", width, height, ratio)
                self.assert_laid_out_for_a_finger(width, height, ["Edit1", "Button1"])
                self.run_by_taps("-0.3")
                self.browser.wait_for(ANNOUNCED + " === 'Run ended'")
                self.assertEqual(self.browser.severe_log(), [])

    def test_where_the_desktop_layout_is_readable_nothing_changes(self):
        self.ratio = 1
        for width, height in ((1024, 768), (900, 700)):
            with self.subTest(width=width, height=height):
                self.open("tamrin", width, height, 1)
                self.assertEqual(self.browser.canvas_size(), (width, height))
                self.assertFalse(self.browser.js(
                    "return document.body.classList.contains('phone')"))
                self.assertEqual(self.browser.js(
                    "return getComputedStyle(document.getElementById('Stop')).display"), "none")


if __name__ == "__main__":
    unittest.main()
