"""The page's controls stand where the desktop's do: every place, caption and font in the
page's stylesheet and controls is the one the windows' control table gives (control_places.h,
printed by the program named on the command line)."""

import html.parser
import os
import re
import subprocess
import sys
import unittest

WEB_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
TABLE_PROGRAM = None


def read(name):
    with open(os.path.join(WEB_DIR, name), encoding="utf-8") as file:
        return file.read()


def stylesheet_rules():
    """{selector: {property: value}} of the page's stylesheet, comments left out."""
    text = re.sub(r"/\*.*?\*/", "", read("tamrin_page.css"), flags=re.S)
    rules = {}
    for selector, body in re.findall(r"([^{}]+)\{([^}]*)\}", text):
        properties = {}
        for declaration in body.split(";"):
            if ":" in declaration:
                name, value = declaration.split(":", 1)
                properties[name.strip()] = value.strip()
        rules[" ".join(selector.split())] = properties
    return rules


class Captions(html.parser.HTMLParser):
    """The text each element with an id holds itself, outside its children with ids."""

    def __init__(self):
        super().__init__()
        self.open_ids = []
        self.captions = {}

    def handle_starttag(self, tag, attrs):
        element_id = dict(attrs).get("id")
        if tag not in ("input", "br", "img"):
            self.open_ids.append(element_id or (self.open_ids[-1] if self.open_ids else None))
        if element_id:
            self.captions.setdefault(element_id, "")

    def handle_endtag(self, tag):
        if self.open_ids:
            self.open_ids.pop()

    def handle_data(self, data):
        if self.open_ids and self.open_ids[-1]:
            self.captions[self.open_ids[-1]] += data


def captions(controls_file):
    parser = Captions()
    parser.feed(read(controls_file))
    return {key: value.strip() for key, value in parser.captions.items()}


def pixels(value):
    match = re.fullmatch(r"(-?\d+)(px)?", value)
    if not match or (match.group(2) is None and match.group(1) != "0"):
        raise AssertionError(f"not a length in pixels: {value!r}")
    return int(match.group(1))


def table():
    output = subprocess.run([TABLE_PROGRAM], check=True, capture_output=True,
                            encoding="utf-8").stdout
    rows = [line.split("\t") for line in output.splitlines()]
    if not rows:
        raise AssertionError(f"{TABLE_PROGRAM} printed no table")
    return rows


class ControlPlacesTest(unittest.TestCase):
    def setUp(self):
        self.rules = stylesheet_rules()
        self.rows = table()

    def rule_for(self, program, name):
        for selector in (f".{program} #{name}", f"#{name}"):
            if selector in self.rules:
                return self.rules[selector]
        self.fail(f"the stylesheet has no rule for {program}'s {name}")

    def test_every_control_stands_where_the_table_puts_it(self):
        controls = [row[1:] for row in self.rows if row[0] == "control"]
        self.assertEqual({program for program, *_ in controls}, {"demonstrator", "compact"})
        for program, name, left, top, width, height, _ in controls:
            with self.subTest(program=program, control=name):
                rule = self.rule_for(program, name)
                # The check box's width is its narrowest: it grows with its caption.
                width_property = "min-width" if name == "CheckBox" else "width"
                self.assertEqual(
                    [pixels(rule.get(key, "?")) for key in
                     ("left", "top", width_property, "height")],
                    [int(left), int(top), int(width), int(height)])

    def test_every_caption_is_the_tables(self):
        pages = {"demonstrator": captions("demonstrator_controls.html"),
                 "compact": captions("compact_controls.html")}
        for program, name, *_, caption in (row[1:] for row in self.rows if row[0] == "control"):
            with self.subTest(program=program, control=name):
                self.assertIn(name, pages[program])
                self.assertEqual(pages[program][name], caption)

    def test_the_fonts_are_the_tables(self):
        fonts = {row[1]: row[2:] for row in self.rows if row[0] == "font"}
        for role, selector in (("form", "body"), ("memo", "#Memo")):
            with self.subTest(font=role):
                face, pixel_height, weight = fonts[role]
                font = self.rules[selector]["font"]
                match = re.fullmatch(r"(bold )?(\d+)px(/\d+px)? \"?([^\",]+)\"?,.*", font)
                self.assertIsNotNone(match, font)
                self.assertEqual(match.group(1) is not None, weight == "bold")
                self.assertEqual(int(match.group(2)), int(pixel_height))
                self.assertEqual(match.group(4), face)


if __name__ == "__main__":
    TABLE_PROGRAM = sys.argv.pop(1)
    unittest.main()
