#!/usr/bin/env python3
"""Writes the seed inputs of canvas_fuzzer into tests/fuzz-corpus/canvas_fuzzer/.

The encoding is canvas_fuzzer.cpp's: a damage flag, width, height and fill colour, then calls,
each an opcode and its arguments. A coordinate byte below 0xC0 means byte - 64; 0xC0 is
followed by a 32-bit value; 0xF8 .. 0xFF pick INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, ...
Run it again after changing the encoding.
"""
import pathlib
import struct

PEN_COLOR, PEN_STYLE, BRUSH_COLOR, BRUSH_STYLE, MOVE_TO, LINE_TO = range(6)
ELLIPSE, RECTANGLE, ROUND_RECT, SET_PIXEL, GET_PIXEL, RESIZE = range(6, 12)
INT_MIN, INT_MIN_1, INT_MAX, INT_MAX_1 = 0xF8, 0xF9, 0xFA, 0xFB  # tags: INT_MIN + 1, INT_MAX - 1


def word(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def coord(value):
    if isinstance(value, bytes):  # a tag such as INT_MIN, already encoded
        return value
    if -64 <= value < 128:
        return bytes([value + 64])
    return b"\xC0" + word(value)


def extreme(tag):
    return bytes([tag])


def surface(width, height, fill=0xFFFFFF, tracked=True):
    return bytes([1 if tracked else 0, width, height]) + word(fill)


def call(opcode, *coords, color=None, flag=None):
    out = bytes([opcode])
    if flag is not None:
        out += bytes([flag])
    out += b"".join(coord(c) for c in coords)
    if color is not None:
        out += word(color)
    return out


SEEDS = {
    "lines_star": surface(40, 40)
    + call(PEN_COLOR, color=0x0000FF)
    + b"".join(call(MOVE_TO, 20, 20) + call(LINE_TO, 20 + dx, 20 + dy)
               for dx, dy in [(16, 0), (16, 7), (16, 16), (7, 16), (0, 16), (-7, 16),
                              (-16, 16), (-16, 0), (-16, -7), (0, -16), (16, -16)]),
    "lines_off_surface": surface(32, 24)
    + call(MOVE_TO, -50, -10) + call(LINE_TO, 100, 40)
    + call(LINE_TO, 10, 127) + call(LINE_TO, -64, 5),
    "lines_extreme": surface(16, 16)
    + call(MOVE_TO, extreme(INT_MIN), extreme(INT_MIN)) + call(LINE_TO, extreme(INT_MAX), extreme(INT_MAX))
    + call(MOVE_TO, extreme(INT_MIN), 8) + call(LINE_TO, extreme(INT_MAX), 8)
    + call(MOVE_TO, 3, extreme(INT_MAX)) + call(LINE_TO, 5, extreme(INT_MIN)),
    "ellipses": surface(64, 48, 0xF0F0F0)
    + call(BRUSH_COLOR, color=0xFFFF00) + call(ELLIPSE, 2, 3, 60, 45)
    + call(BRUSH_STYLE, flag=1) + call(ELLIPSE, 10, 10, 11, 30)
    + call(ELLIPSE, 30, 30, 20, 5) + call(ELLIPSE, -20, -20, 80, 80),
    "ellipses_extreme": surface(20, 20)
    + call(ELLIPSE, extreme(INT_MIN), extreme(INT_MIN), extreme(INT_MAX), extreme(INT_MAX))
    + call(ELLIPSE, -1000000, 5, 1000000, 15)
    + call(ELLIPSE, 5, 5, 5, 5),
    "rectangles": surface(33, 17, 0)
    + call(PEN_COLOR, color=0xFF0000) + call(BRUSH_COLOR, color=0x008000)
    + call(RECTANGLE, 1, 1, 20, 10) + call(RECTANGLE, 30, 15, 25, 2)
    + call(PEN_STYLE, flag=1) + call(RECTANGLE, 0, 0, 33, 17)
    + call(RECTANGLE, extreme(INT_MIN), 4, extreme(INT_MAX), 6),
    "round_rects": surface(50, 50)
    + call(BRUSH_COLOR, color=0x00FFFF)
    + call(ROUND_RECT, 2, 2, 48, 30, 10, 8) + call(ROUND_RECT, 5, 35, 45, 48, 200, -3)
    + call(ROUND_RECT, 40, 40, 10, 10, 0, 0)
    + call(ROUND_RECT, -5, -5, 55, 55, extreme(INT_MAX), extreme(INT_MIN)),
    "pixels": surface(8, 8, 0x123456)
    + call(SET_PIXEL, 0, 0, color=0xFF0000) + call(SET_PIXEL, 7, 7, color=0xAB00FF00)
    + call(SET_PIXEL, 8, 0, color=0) + call(SET_PIXEL, -1, 3, color=0)
    + call(GET_PIXEL, 0, 0) + call(GET_PIXEL, 7, 7) + call(GET_PIXEL, 8, 8)
    + call(GET_PIXEL, extreme(INT_MIN), extreme(INT_MAX)),
    "resize": surface(64, 64)
    + call(ELLIPSE, 0, 0, 64, 64)
    + bytes([RESIZE, 10, 5]) + word(0x00FF00)
    + call(LINE_TO, 63, 63) + call(ELLIPSE, 0, 0, 64, 64)
    + bytes([RESIZE, 0, 7]) + word(0)
    + call(RECTANGLE, -3, -3, 3, 3) + call(SET_PIXEL, 0, 0, color=1)
    + bytes([RESIZE, 64, 1]) + word(0xFFFFFF) + call(ROUND_RECT, 0, 0, 64, 1, 4, 4),
    # A box one pixel wide at the far left of the int range, filled: its inner span ends
    # below INT_MIN and once wrapped round to a write past the end of the buffer.
    "thin_box_at_int_min": surface(60, 60)
    + call(ELLIPSE, extreme(INT_MIN), 66, extreme(INT_MIN_1), -64)
    + call(RECTANGLE, extreme(INT_MAX_1), -10, extreme(INT_MAX), 70),
    "untracked": surface(24, 24, 0xFFFFFF, tracked=False)
    + call(ELLIPSE, 0, 0, 24, 24) + call(MOVE_TO, 0, 23) + call(LINE_TO, 23, 0),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent.parent / "tests/fuzz-corpus/canvas_fuzzer"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
