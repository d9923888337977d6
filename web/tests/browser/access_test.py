"""The pages as a screen reader and the keyboard get them, and each page as one file copied
alone anywhere: driven from outside (keys through the browser's input), judged by Chromium's
accessibility tree, the downloaded file and the browser's log."""

import pathlib
import shutil
import tempfile
import unittest

import browser_support as support
from browser_support import Browser

WIDTH, HEIGHT = 1024, 768


def ax_nodes(browser):
    """Chromium's accessibility tree, as a screen reader gets it: the nodes not ignored."""
    tree = browser.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return [node for node in tree if not node.get("ignored")]


def value(node, field):
    return (node.get(field) or {}).get("value", "")


def ax_node(browser, role, name_start):
    matches = [node for node in ax_nodes(browser)
               if value(node, "role") == role and value(node, "name").startswith(name_start)]
    if len(matches) != 1:
        raise AssertionError("%d %s nodes named %r; the tree has %s" % (
            len(matches), role, name_start,
            [(value(n, "role"), value(n, "name")) for n in ax_nodes(browser)
             if value(n, "name") and value(n, "role") not in ("StaticText", "InlineTextBox")]))
    return matches[0]


def ax_text(browser, role):
    """The text of the one node of that role, as its static text children hold it."""
    tree = {node["nodeId"]: node for node in ax_nodes(browser)}
    [holder] = [node for node in tree.values() if value(node, "role") == role]
    return "".join(value(tree[child], "name") for child in holder.get("childIds", [])
                   if child in tree and value(tree[child], "role") == "StaticText")


class PageTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def press(self, key):
        self.browser.key("Space" if key == " " else key)

    def focused(self):
        return self.browser.js("const e = document.activeElement;"
                               "return e.id || e.textContent || e.tagName;")

    def type_offset(self, text):
        self.browser.js("document.getElementById('Edit1').focus()")
        self.browser.js("document.getElementById('Edit1').select()")
        self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def announced(self):
        return self.browser.js("return document.getElementById('Announcer').textContent")


class AccessibilityTest(PageTestCase):
    def test_names_roles_descriptions_and_languages(self):
        self.browser.open(support.page_url("tamrin"), WIDTH, HEIGHT)
        expected = [  # role, the name's start, words the description holds
            ("button", "Start", "field"),
            ("textbox", "Offset of H from O", "−0.999 to 0.999, with a comma or a point"),
            ("textbox", "Explanation", ""),
            ("checkbox", "Стирать", "Erases"),
            ("button", "Button2: end the program", ""),
            ("image", "The figure", "No run yet"),
        ]
        for role, name, description in expected:
            with self.subTest(role=role, name=name):
                node = ax_node(self.browser, role, name)
                self.assertIn(description, value(node, "description"))
        # The explanation's text is read as the text box's value.
        memo = ax_node(self.browser, "textbox", "Explanation")
        self.assertGreater(len(value(memo, "value")), 100)
        self.assertNotIn("Button2", [value(n, "name") for n in ax_nodes(self.browser)
                                     if value(n, "role") == "button"])
        languages = self.browser.js("""
            const language = (selector) => document.querySelector(selector).closest("[lang]").lang;
            return ["#Button1", "#Edit1", "#Memo", "#CheckBox", "#Button2", "#surface",
                    "#Announcer", "#ErrorBox", "#Ended"].map(language);
        """)
        self.assertEqual(languages, ["en", "en", "ru", "ru", "en", "en", "en", "en", "en"])

        compact = self.browser
        compact.open(support.page_url("compact"), WIDTH, HEIGHT)
        ax_node(compact, "button", "V: draw")
        field = ax_node(compact, "textbox", "Offset of H from O")
        self.assertIn("−0.999 to 0.999", value(field, "description"))
        ax_node(compact, "image", "The figure")

    def test_a_run_is_announced_at_its_start_and_end_and_described_meanwhile(self):
        self.browser.open(support.page_url("tamrin"), WIDTH, HEIGHT)
        self.type_offset("0,5")
        self.press("Enter")
        self.browser.wait_for("document.getElementById('Announcer').textContent !== ''")
        self.assertEqual(self.announced(), "Run for 0,5 started")
        self.assertEqual(ax_text(self.browser, "status"), "Run for 0,5 started")
        # The description follows the run, a few times a second at most.
        self.browser.wait_for("/in progress: [1-9]\\d* frames/.test("
                              "document.getElementById('FigureState').textContent)")
        figure = ax_node(self.browser, "image", "The figure")
        self.assertRegex(value(figure, "description"),
                         r"^Run for 0,5 in progress: [1-9]\d* frames drawn\.$")
        self.press("Escape")
        self.browser.wait_for("document.getElementById('Announcer').textContent"
                              ".startsWith('Run ended')")
        self.assertEqual(self.announced(), "Run ended; picture F_0,5.bmp")
        self.assertEqual(ax_text(self.browser, "status"), "Run ended; picture F_0,5.bmp")
        self.assertRegex(value(ax_node(self.browser, "image", "The figure"), "description"),
                         r"^Run for 0,5 ended after \d+ frames\.$")
        self.browser.downloaded("F_0,5.bmp")

    def test_the_keyboard_reaches_and_works_every_control(self):
        self.browser.open(support.page_url("tamrin"), WIDTH, HEIGHT)
        self.type_offset("0,5")
        self.press("Enter")
        self.browser.wait_for("document.getElementById('Announcer').textContent !== ''")
        self.press("Escape")
        self.browser.wait_for("document.getElementById('Announcer').textContent"
                              ".startsWith('Run ended')")
        self.browser.downloaded("F_0,5.bmp")
        self.browser.clear_downloads()
        # From Start, Tab reaches every control in turn.
        self.browser.js("document.getElementById('Button1').focus()")
        order = []
        for _ in range(5):
            self.press("Tab")
            order.append(self.focused())
        self.assertEqual(order, ["Edit1", "Memo", "INPUT", "Button2", "F_0,5.bmp"])
        # Space on the check box, Enter on the picture's link, Space on Start, Space on Button2.
        self.browser.js("document.querySelector('#CheckBox input').focus()")
        self.press(" ")
        self.assertFalse(self.browser.js("return document.querySelector('#CheckBox input')"
                                         ".checked"))
        self.browser.js("document.querySelector('#Pictures a').focus()")
        self.press("Enter")
        self.browser.downloaded("F_0,5.bmp")
        self.browser.js("document.getElementById('Button1').focus()")
        self.press(" ")
        self.browser.wait_for("document.getElementById('Announcer').textContent"
                              " === 'Run for 0,5 started'")
        self.press("Escape")
        self.browser.wait_for("document.getElementById('Announcer').textContent"
                              ".startsWith('Run ended')")
        self.browser.js("document.getElementById('Button2').focus()")
        self.press(" ")
        self.browser.wait_for("!document.getElementById('Ended').hidden")
        self.assertEqual(self.browser.severe_log(), [])


class OneFileTest(PageTestCase):
    """Each page copied alone into an empty folder runs there, from file:// and over HTTP."""

    def test_each_page_alone_in_a_folder(self):
        colors = None
        for program, page in support.PAGES.items():
            folder = pathlib.Path(tempfile.mkdtemp(prefix="tamrin-alone-"))
            shutil.copy(support.PAGE_DIR / page, folder / page)
            with support.http_server(folder) as base:
                for scheme, url in (("file", (folder / page).as_uri()), ("http", base + page)):
                    with self.subTest(program=program, scheme=scheme):
                        self.browser.open(url, WIDTH, HEIGHT)
                        colors = colors or support.face_colors(self.browser)
                        self.type_offset("0,5")
                        if program == "tamrin":
                            self.press("Enter")
                        else:
                            self.browser.driver.find_element("id", "Button1").click()
                        self.browser.wait_for("document.getElementById('Announcer').textContent"
                                              ".startsWith('Run ended')")
                        if program == "tamrin":
                            reference = support.run_reference(program, WIDTH, HEIGHT, "0,5",
                                                              colors)
                            self.assertEqual(self.browser.downloaded("F_0,5.bmp"),
                                             reference.pictures()["F_0,5.bmp"])
                        self.assertEqual(self.browser.severe_log(), [])
            self.assertEqual([p.name for p in folder.iterdir()], [page])


if __name__ == "__main__":
    unittest.main()
