#!/usr/bin/env python3
"""Writes the language files that Kelvamor ships, from their editable UTF-8 sources.

resources/Languages/sources/<Language>.txt        -> resources/Languages/<Language>.txt
    encoded in the code page that the file's CHARSET line names (UTF-8 for UTF8_CHARSET),
    with CR LF line ends; a character the code page cannot hold stops the script.
resources/Languages/sources/{Help,History,Thanks}/<Language>.txt
                                                   -> resources/Languages/{Help,History,Thanks}/<Language>.txt
    as UTF-16 little-endian with a byte-order mark and CR LF line ends (the program reads these
    texts as UTF-16 only).
The flag bitmaps resources/Languages/<Language>.bmp are drawn here as well, with a picture of
twice the size beside each (<Language>@2x.bmp) for menus at large font sizes.

Run it after editing a source: python3 scripts/make-languages.py
"""

import math
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LANGUAGES = ROOT / "resources" / "Languages"
SOURCES = LANGUAGES / "sources"
HEADER_LIMIT = 512

CHARSET_CODECS = {
    "ANSI_CHARSET": "cp1252",
    "EASTEUROPE_CHARSET": "cp1250",
    "RUSSIAN_CHARSET": "cp1251",
    "GREEK_CHARSET": "cp1253",
    "TURKISH_CHARSET": "cp1254",
    "BALTIC_CHARSET": "cp1257",
    "SHIFTJIS_CHARSET": "cp932",
    "HANGEUL_CHARSET": "cp949",
    "GB2312_CHARSET": "cp936",
    "CHINESEBIG5_CHARSET": "cp950",
    "UTF8_CHARSET": "utf-8",
}


def source_lines(path):
    text = path.read_text(encoding="utf-8")
    if text.startswith("\ufeff"):
        sys.exit(f"{path}: remove the byte-order mark; the program would read it as part of the first key")
    return text.splitlines()


def header_value(lines, key):
    for line in lines:
        if line.strip(" ").upper() == "[STRINGS]":
            break
        name, sep, value = line.partition("=")
        if sep and name.strip(" ").upper() == key:
            return value.strip(" ").strip('"')
    return None


def write_language_file(source):
    lines = source_lines(source)
    charset = header_value(lines, "CHARSET")
    codec = CHARSET_CODECS.get((charset or "").upper())
    if codec is None:
        sys.exit(f"{source}: CHARSET {charset!r} has no code page here")
    try:
        data = "".join(line + "\r\n" for line in lines).encode(codec, errors="strict")
    except UnicodeEncodeError as error:
        sys.exit(f"{source}: {error}")
    marker = data.upper().find(b"[STRINGS]")
    if marker < 0 or marker + len(b"[STRINGS]") > HEADER_LIMIT:
        sys.exit(f"{source}: the header must end within the first {HEADER_LIMIT} bytes")
    target = LANGUAGES / source.name
    target.write_bytes(data)
    return header_value(lines, "FLAG")


def write_utf16_text(source, target):
    lines = source_lines(source)
    data = b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le")
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)


# Flags: small 24-bit bitmaps, drawn from stripes, discs and stars, with a grey frame so that
# white flags stand out on a white menu.
WIDTH, HEIGHT = 24, 16
FRAME = (96, 96, 96)


# Each drawing gives the colour at a point (x, y) of the flag, 0 <= x < WIDTH, 0 <= y < HEIGHT;
# write_flag averages several points per pixel so that discs and stars come out smooth.
def horizontal(*colours):
    return lambda x, y: colours[min(len(colours) - 1, int(y * len(colours) / HEIGHT))]


def vertical(*colours):
    return lambda x, y: colours[min(len(colours) - 1, int(x * len(colours) / WIDTH))]


def spain(x, y):
    red, yellow = (198, 11, 30), (255, 196, 0)
    return yellow if HEIGHT // 4 <= y < HEIGHT - HEIGHT // 4 else red


def england(x, y):
    red, white = (206, 17, 38), (255, 255, 255)
    cx, cy = WIDTH // 2, HEIGHT // 2
    return red if (cx - 2 <= x < cx + 2) or (cy - 2 <= y < cy + 2) else white


def japan(x, y):
    red, white = (188, 0, 45), (255, 255, 255)
    dx, dy = x - WIDTH / 2, y - HEIGHT / 2
    return red if dx * dx + dy * dy <= (HEIGHT * 0.3) ** 2 else white


def star_contains(px, py, cx, cy, radius, turn):
    """Whether a point lies inside a five-pointed star."""
    points = []
    for i in range(10):
        r = radius if i % 2 == 0 else radius * 0.382
        angle = math.pi / 2 + turn + i * math.pi / 5
        points.append((cx + r * math.cos(angle), cy - r * math.sin(angle)))
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def china(x, y):
    red, yellow = (222, 41, 16), (255, 222, 0)
    stars = [(4.5, 4.5, 3.2), (8.8, 1.9, 1.3), (10.6, 3.7, 1.3), (10.6, 6.1, 1.3), (8.8, 7.9, 1.3)]
    for cx, cy, r in stars:
        if star_contains(x, y, cx, cy, r, 0.0):
            return yellow
    return red


FLAGS = {
    "English.bmp": england,
    "German.bmp": horizontal((0, 0, 0), (221, 0, 0), (255, 206, 0)),
    "French.bmp": vertical((0, 35, 149), (255, 255, 255), (237, 41, 57)),
    "Spanish.bmp": spain,
    "Italian.bmp": vertical((0, 146, 70), (255, 255, 255), (206, 43, 55)),
    "Polish.bmp": horizontal((255, 255, 255), (220, 20, 60)),
    "Russian.bmp": horizontal((255, 255, 255), (0, 57, 166), (213, 43, 30)),
    "Japanese.bmp": japan,
    "Chinese.bmp": china,
}


def write_flag(name, paint, density=1):
    """Writes the flag at WIDTH x HEIGHT times the density (2: the "@2x" picture for large menus)."""
    width, height = WIDTH * density, HEIGHT * density
    row_size = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            edge = x < density or x >= width - density or y < density or y >= height - density
            if edge:
                r, g, b = FRAME
            else:
                samples = [paint((x + (i + 0.5) / 4) / density, (y + (j + 0.5) / 4) / density)
                           for i in range(4) for j in range(4)]
                r, g, b = (round(sum(c[k] for c in samples) / len(samples)) for k in range(3))
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    (LANGUAGES / name).write_bytes(header + info + pixels)


def main():
    flags = set()
    for source in sorted(SOURCES.glob("*.txt")):
        flags.add(write_language_file(source))
        for kind in ("Help", "History", "Thanks"):
            text = SOURCES / kind / source.name
            if not text.exists():
                sys.exit(f"{text} is missing")
            write_utf16_text(text, LANGUAGES / kind / source.name)
    for flag in sorted(flags):
        if flag not in FLAGS:
            sys.exit(f"no drawing for the flag {flag}")
        write_flag(flag, FLAGS[flag])
        write_flag(flag[: -len(".bmp")] + "@2x.bmp", FLAGS[flag], 2)


if __name__ == "__main__":
    main()
