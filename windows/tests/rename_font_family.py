#!/usr/bin/env python3
"""Writes a TrueType font under another family name: every name record that holds the old
family (with or without its space, as the PostScript name has it) gets the new one, and the
tables' checksums are made again. Glyphs, widths and layout tables stay as they are.
    rename_font_family.py IN.ttf OUT.ttf "Old Family" "New Family"
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def renamed_name_table(table, old, new):
    _, count, storage = struct.unpack(">HHH", table[:6])
    records, strings = [], bytearray()
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">HHHHHH", table[6 + 12 * i:18 + 12 * i])
        text = table[storage + offset:storage + offset + length]
        # Windows' and Unicode's names are UTF-16 (big-endian), the Macintosh's single bytes.
        codec = "utf-16-be" if platform in (0, 3) else "latin-1"
        value = text.decode(codec)
        value = value.replace(old, new).replace(old.replace(" ", ""), new.replace(" ", ""))
        text = value.encode(codec)
        records.append((platform, encoding, language, name_id, len(text), len(strings)))
        strings += text
    head = struct.pack(">HHH", 0, count, 6 + 12 * count)
    return head + b"".join(struct.pack(">HHHHHH", *r) for r in records) + bytes(strings)


def main(source, target, old, new):
    font = open(source, "rb").read()
    version, count = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = bytearray(font[offset:offset + length])
    tables[b"name"] = bytearray(renamed_name_table(bytes(tables[b"name"]), old, new))
    tables[b"head"][8:12] = b"\0\0\0\0"  # checkSumAdjustment, made again below

    tags = sorted(tables)
    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">IHHHH", version, count, power * 16, power.bit_length() - 1,
                         count * 16 - power * 16)
    offset = 12 + 16 * count
    directory, body = b"", b""
    for tag in tags:
        data = bytes(tables[tag])
        directory += struct.pack(">4sIII", tag, checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    out = bytearray(header + directory + body)
    head_offset = 12 + 16 * count + sum(len(tables[t]) + (-len(tables[t]) % 4)
                                        for t in tags[:tags.index(b"head")])
    struct.pack_into(">I", out, head_offset + 8, (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    open(target, "wb").write(out)


if __name__ == "__main__":
    main(*sys.argv[1:5])
