#!/usr/bin/python3
"""Writes the Windows programs' icon file from the 32 x 32 PNG: one 32 x 32 entry and one
16 x 16 entry (the title bar's and the taskbar's small icon), each a 32-bit BGRA DIB with its
AND mask, the form every version of Windows and windres read.

    /usr/bin/python3 make_ico.py tamrin.png tamrin.ico      (Debian's Python with Pillow)
"""
import struct
import sys

from PIL import Image

SIZES = (32, 16)


def dib_entry(image):
    """BITMAPINFOHEADER, then the colour rows bottom-up, then the AND mask (1 = see-through).
    An icon's DIB states twice its height: the colour rows and the mask rows."""
    width, height = image.size
    pixels = image.load()
    rows = []
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = pixels[x, y]
            rows.append(struct.pack("<4B", b, g, r, a))
    colour = b"".join(rows)
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray(mask_stride)
        for x in range(width):
            if pixels[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def icon_file(source):
    entries = []
    for size in SIZES:
        image = source if source.size == (size, size) else source.resize((size, size),
                                                                          Image.LANCZOS)
        entries.append((size, dib_entry(image)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    records, images = b"", b""
    for size, data in entries:
        records += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    return directory + records + images


def main(source_path, icon_path):
    source = Image.open(source_path).convert("RGBA")
    with open(icon_path, "wb") as out:
        out.write(icon_file(source))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_ico.py SOURCE.png OUT.ico")
    main(sys.argv[1], sys.argv[2])
