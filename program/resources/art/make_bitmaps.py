#!/usr/bin/env python3
"""Draws the program's pictures as pixel art and writes them as Windows
bitmap (.bmp) and icon (.ico) files next to the resource script.

   python3 program/resources/art/make_bitmaps.py

Each picture is a grid of letters; each letter names a colour of the
16-colour palette below. The files are written uncompressed, bottom-up,
as the resource compiler and the device's bitmap loader expect."""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)

# The classic 16-colour palette (index: (red, green, blue)).
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Letters used in the grids and the palette entry each one stands for.
LETTERS = {
    '.': 15,  # white: the transparent background
    'k': 0,   # black outline
    'o': 3,   # olive: shading
    'y': 11,  # yellow: bell body
    'g': 8,   # grey: rays
    's': 7,   # silver
    'G': 2,   # green: arrows
    'L': 10,  # light green
    'b': 4,   # navy
    'B': 12,  # blue
    'r': 1,   # dark red
    'R': 9,   # red
    'c': 6,   # teal
}

BELL = [  # 18 x 15: a bell with short rays
    "..................",
    "........kk........",
    ".......kyok.......",
    "..g...kyyyok...g..",
    "...g..kyyyok..g...",
    "......kyyyok......",
    ".gg..kyyyyyok..gg.",
    ".....kyyyyyok.....",
    "...g.kyyyyyok.g...",
    "..g.kyyyyyyyok.g..",
    "...kyyyyyyyyyok...",
    "..kkkkkkkkkkkkkk..",
    ".......kyyk.......",
    "........kk........",
    "..................",
]

ARROWS = [  # 16 x 16: two arrows chasing each other round a circle
    "................",
    ".....GGGGGG.....",
    "...GGGGGGGGGG...",
    "..GGG......GGG..",
    ".GG.........GG..",
    ".GG.......GGGGGG",
    "GG.........GGGG.",
    "GG..........GG..",
    "..GG..........GG",
    ".GGGG.........GG",
    "GGGGGG.......GG.",
    "..GG.........GG.",
    "..GGG......GGG..",
    "...GGGGGGGGGG...",
    ".....GGGGGG.....",
    "................",
]

# The list's image list bitmap: two 32-pixel images in a 74 x 28 strip; the
# list only takes its height from it (a 28-pixel row). A small bill sheet
# and a bell-free blank.
SHEET = [
    "................................",
    "................................",
    "........ssssssssssssss..........",
    "........s............ss.........",
    "........s.kkkkkk.....s.s........",
    "........s............ssss.......",
    "........s.kkkkkkkkkk....s.......",
    "........s...............s.......",
    "........s.kkkkkkkk......s.......",
    "........s...............s.......",
    "........s.kkkkkkkkkk....s.......",
    "........s...............s.......",
    "........s.kkkkk.........s.......",
    "........s...............s.......",
    "........s.........GGGG..s.......",
    "........s........G....G.s.......",
    "........s........G.GG.G.s.......",
    "........s........G....G.s.......",
    "........s.........GGGG..s.......",
    "........s...............s.......",
    "........s...............s.......",
    "........sssssssssssssssss.......",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]

ICON32 = [
    "................................",
    "................................",
    "....bbbbbbbbbbbbbbbbbbbbbbbb....",
    "...bRRRRRRRRRRRRRRRRRRRRRRRRb...",
    "...bRRRRRRRRRRRRRRRRRRRRRRRRb...",
    "...bRRRkRRRRRRRRRRRRRRRRkRRRb...",
    "...bRRRkRRRRRRRRRRRRRRRRkRRRb...",
    "...bbbbkbbbbbbbbbbbbbbbbkbbbb...",
    "...b........................b...",
    "...b..kk..kk..kk..kk..kk....b...",
    "...b..kk..kk..kk..kk..kk....b...",
    "...b........................b...",
    "...b..kk..kk..kk..kk..kk....b...",
    "...b..kk..kk..kk..kk..kk....b...",
    "...b........................b...",
    "...b..kk..kk..kk...GGGGGG...b...",
    "...b..kk..kk..kk..GGGGGGGG..b...",
    "...b.............GGGLLGGGG..b...",
    "...b..kk..kk..kk.GGL..GGGG..b...",
    "...b..kk..kk..kk.GGGL.GGGG..b...",
    "...b.............GGGGL.GGG..b...",
    "...b.............GGL..GGGG..b...",
    "...b..kk..kk.....GGGLLGGGG..b...",
    "...b..kk..kk......GGGGGGGG..b...",
    "...b...............GGGGGG...b...",
    "...b........................b...",
    "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]

ICON16 = [
    "................",
    ".bbbbbbbbbbbbbb.",
    ".bRRkRRRRRRkRRb.",
    ".bbbkbbbbbbkbbb.",
    ".b............b.",
    ".b.kk.kk.kk...b.",
    ".b............b.",
    ".b.kk.kk.GGGG.b.",
    ".b......GGLGGGb.",
    ".b.kk.kkGLGGGGb.",
    ".b......GGLLGGb.",
    ".b.kk...GLLGGGb.",
    ".b.......GGGG.b.",
    ".bbbbbbbbbbbbbb.",
    "................",
    "................",
]


def to_indices(grid, width, height):
    rows = []
    for y in range(height):
        line = grid[y] if y < len(grid) else ""
        line = line.ljust(width, '.')[:width]
        rows.append([LETTERS[ch] for ch in line])
    return rows


def pack_rows(rows, bpp):
    """Bottom-up pixel rows, each padded to a multiple of four bytes."""
    data = b""
    for row in reversed(rows):
        if bpp == 4:
            if len(row) % 2:
                row = row + [15]
            raw = bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
        elif bpp == 8:
            raw = bytes(row)
        else:
            raise ValueError(bpp)
        raw += b"\0" * ((-len(raw)) % 4)
        data += raw
    return data


def palette_bytes(bpp):
    colours = list(PALETTE16)
    if bpp == 8:
        colours += [(0, 0, 0)] * (256 - len(colours))
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in [(c[0], c[1], c[2]) for c in colours])


def info_header(width, height, bpp, image_size):
    colours = 16 if bpp == 4 else 256
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_size, 2835, 2835, colours, 0)


def write_bmp(name, grid, width, height, bpp):
    pixels = pack_rows(to_indices(grid, width, height), bpp)
    dib = info_header(width, height, bpp, len(pixels)) + palette_bytes(bpp) + pixels
    offset = 14 + 40 + len(palette_bytes(bpp))
    header = struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, offset)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + dib)


def icon_image(grid, size):
    rows = to_indices(grid, size, size)
    xor = pack_rows(rows, 4)
    # AND mask: 1 where the pixel is transparent (white background).
    mask = b""
    for row in reversed(rows):
        bits = 0
        out = bytearray()
        for x, idx in enumerate(row):
            bits = (bits << 1) | (1 if idx == 15 else 0)
            if x % 8 == 7:
                out.append(bits)
                bits = 0
        out += b"\0" * ((-len(out)) % 4)
        mask += bytes(out)
    # An icon's DIB header counts the XOR and AND halves in its height.
    header = info_header(size, size * 2, 4, len(xor) + len(mask))
    return header + palette_bytes(4) + xor + mask


def write_ico(name, images):
    count = len(images)
    blobs = [icon_image(grid, size) for (grid, size) in images]
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    for (grid, size), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out + b"".join(blobs))


def strip_103():
    # Two 32 x 28 images side by side, the strip padded to 74 columns.
    blank = ["." * 32] * 28
    rows = []
    for y in range(28):
        rows.append(SHEET[y] + blank[y] + ".........."[:10])
    return rows


def arrows_123():
    return [line + "." * (35 - 16) for line in ARROWS]


def write_preview_png(path, grid, width, height, scale):
    """An enlarged PNG of a picture, for looking at it."""
    rows = to_indices(grid, width, height)
    raw = b""
    for row in rows:
        line = b"".join(bytes(PALETTE16[i]) * scale for i in row)
        raw += (b"\0" + line) * scale
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


PICTURES = [
    # file, grid, width, height, bits per pixel
    ("ListRow.bmp", strip_103, 74, 28, 8),
    ("Bell.bmp", lambda: BELL, 18, 15, 4),
    ("Series.bmp", arrows_123, 35, 16, 4),
]


def main():
    for name, grid, width, height, bpp in PICTURES:
        write_bmp(name, grid(), width, height, bpp)
    write_ico("Vantrel.ico", [(ICON16, 16), (ICON32, 32)])
    # --preview DIR: also write enlarged PNGs of every picture into DIR.
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        for name, grid, width, height, _ in PICTURES:
            write_preview_png(os.path.join(sys.argv[2], name[:-4] + ".png"), grid(), width, height, 12)
        write_preview_png(os.path.join(sys.argv[2], "Icon32.png"), ICON32, 32, 32, 8)
        write_preview_png(os.path.join(sys.argv[2], "Icon16.png"), ICON16, 16, 16, 12)


if __name__ == "__main__":
    main()
