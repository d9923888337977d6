#!/usr/bin/python3
"""Draws the programs' icon: the yellow disc in its red circle, one blue triangle of the family
and the green ellipse it touches. Writes tamrin.svg and its 32 x 32 rendering tamrin.png.

Run it from anywhere with Debian's Python (it needs Pillow): /usr/bin/python3 make_icon.py
"""
import math
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 32
CENTRE = 16.0
RADIUS = 14.5
H = 0.5  # the orthocentre's offset, in radii


def triangle(t):
    """The family member for parameter t, as in the programs: R = (cos t, sin t) is the mirror
    image of H in one side; that side bisects RH and the opposite vertex lies on line RH."""
    ax, ay = math.cos(t), math.sin(t)
    mx, my = (H + ax) / 2, ay / 2
    dx, dy = H - ax, -ay
    # The side: dx*x + dy*y = dx*mx + dy*my, met with the unit circle.
    nx, ny = dx / math.hypot(dx, dy), dy / math.hypot(dx, dy)
    d = nx * mx + ny * my
    half = math.sqrt(1 - d * d)
    p1 = (nx * d - ny * half, ny * d + nx * half)
    p2 = (nx * d + ny * half, ny * d - nx * half)
    # The vertex: the other point of line RH on the circle.
    ux, uy = -dx / math.hypot(dx, dy), -dy / math.hypot(dx, dy)
    s = -2 * (ax * ux + ay * uy)
    v = (ax + s * ux, ay + s * uy)
    return [p1, p2, v]


def to_icon(point):
    x, y = point
    return (CENTRE + RADIUS * x, CENTRE - RADIUS * y)


CORNERS = [to_icon(p) for p in triangle(2.2)]
ELLIPSE = (CENTRE + RADIUS * H / 2, CENTRE, RADIUS / 2, RADIUS / 2 * math.sqrt(1 - H * H))


def write_svg(path):
    cx, cy, rx, ry = ELLIPSE
    points = " ".join(f"{x:.3f},{y:.3f}" for x, y in CORNERS)
    path.write_text(
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}">\n'
        f'  <circle cx="{CENTRE}" cy="{CENTRE}" r="{RADIUS}" fill="#ffff00" '
        f'stroke="#ff0000" stroke-width="1.5"/>\n'
        f'  <ellipse cx="{cx:.3f}" cy="{cy:.3f}" rx="{rx:.3f}" ry="{ry:.3f}" fill="none" '
        f'stroke="#008000" stroke-width="1.5"/>\n'
        f'  <polygon points="{points}" fill="none" stroke="#0000ff" stroke-width="1.5" '
        f'stroke-linejoin="round"/>\n'
        f'</svg>\n')


def write_png(path, scale=16):
    """Drawn at scale times the size and reduced, for smooth edges at 32 x 32."""
    big = Image.new("RGBA", (SIZE * scale, SIZE * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    width = round(1.5 * scale)

    def box(cx, cy, rx, ry):
        return [(cx - rx) * scale, (cy - ry) * scale, (cx + rx) * scale, (cy + ry) * scale]

    draw.ellipse(box(CENTRE, CENTRE, RADIUS + 0.75, RADIUS + 0.75), fill=(255, 0, 0, 255))
    draw.ellipse(box(CENTRE, CENTRE, RADIUS - 0.75, RADIUS - 0.75), fill=(255, 255, 0, 255))
    cx, cy, rx, ry = ELLIPSE
    draw.ellipse(box(cx, cy, rx, ry), outline=(0, 128, 0, 255), width=width)
    corners = [(x * scale, y * scale) for x, y in CORNERS]
    draw.line(corners + corners[:1], fill=(0, 0, 255, 255), width=width, joint="curve")
    big.resize((SIZE, SIZE), Image.LANCZOS).save(path)


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    write_svg(here / "tamrin.svg")
    write_png(here / "tamrin.png")
