#!/usr/bin/env python3
"""Writes the templates the library ships in system/Templates: a few
picture-in-picture objects, particles and titles, each a folder with its list
file, its data files and a thumbnail. The pictures are drawn here, pixel by
pixel, so running the script again gives the same bytes."""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "system", "Templates")
WIDTH, HEIGHT = 160, 120


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def gradient(top, bottom):
    def at(x, y):
        t = y / (HEIGHT - 1)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom)) + (255,)
    return at


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        angle = math.pi * i / points - math.pi / 2
        corners.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))

    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(corners, corners[1:] + corners[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def heart(cx, cy, size):
    def inside(x, y):
        u, v = (x - cx) / size, -(y - cy) / size
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def over(background, shape, colour):
    return lambda x, y: colour if shape(x, y) else background(x, y)


def dots(background, seeds, radius, colour):
    def at(x, y):
        for sx, sy in seeds:
            d = math.hypot(x - sx, y - sy)
            if d <= radius:
                k = 1 - d / radius
                base = background(x, y)
                return tuple(b + (c - b) * k for b, c in zip(base[:3], colour)) + (255,)
        return background(x, y)
    return at


def scatter(count, seed):
    points, state = [], seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) % (1 << 31)
        x = state % WIDTH
        state = (state * 1103515245 + 12345) % (1 << 31)
        points.append((x, state % HEIGHT))
    return points


def vignette(x, y):
    d = math.hypot((x - WIDTH / 2) / (WIDTH / 2), (y - HEIGHT / 2) / (HEIGHT / 2))
    return (0, 0, 0, max(0, min(255, (d - 0.55) * 400)))


def bar(background, top, bottom, colour):
    return lambda x, y: colour if top <= y < bottom else background(x, y)


def list_file(attributes):
    fields = " ".join('%s="%s"' % item for item in attributes)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<TEMPLATE_MGR VERSION="1.0">\n  <TEMPLATE_LIST>\n'
            "    <TEMPLATE %s/>\n  </TEMPLATE_LIST>\n</TEMPLATE_MGR>\n" % fields)


def script_file(kind, settings):
    fields = " ".join('%s="%s"' % item for item in settings)
    return '<?xml version="1.0" encoding="UTF-8"?>\n<%s %s/>\n' % (kind, fields)


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        path = os.path.join(folder, name)
        if callable(content):
            content(path)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as out:
                out.write(content)


def object_template(name, key, category, pip_type, picture, settings):
    attributes = [("FILENAME", "Object.png"), ("SCRIPTNAME", "Script.xml"), ("THUMBNAME", "Thumb.png"),
                  ("ALIAS", name), ("CATEGORY", category), ("ASPECTRATIO", "16:9"), ("VERSION", "10.0"),
                  ("TEMPLATEKEY", key), ("PIPTYPE", str(pip_type))]
    if pip_type == 4:
        attributes.append(("DURATION", "50000000"))
    return {
        "objectTemplate.xml": list_file(attributes),
        "Script.xml": script_file("PIP_SCRIPT", settings),
        "Object.png": lambda path: png(path, WIDTH, HEIGHT, picture),
        "Thumb.png": lambda path: png(path, WIDTH, HEIGHT, picture),
    }


def title_template(name, key, category, picture):
    attributes = [("ALIAS", name), ("CATEGORY", category), ("ASPECTRATIO", "16:9"), ("VERSION", "10.0"),
                  ("TEMPLATEKEY", key), ("THUMBNAME", "Thumb.png")]
    return {
        "TitleTemplate.xml": list_file(attributes),
        "Title.xml": script_file("TITLE_SCRIPT", [("TEXT", name), ("FONT", "Arial"), ("SIZE", "48")]),
        "Thumb.png": lambda path: png(path, WIDTH, HEIGHT, picture),
    }


def main():
    night = gradient((16, 24, 64), (4, 6, 20))
    dusk = gradient((250, 180, 90), (120, 40, 90))
    sea = gradient((30, 120, 170), (10, 40, 80))
    objects = os.path.join(ROOT, "PiP Objects")
    write(os.path.join(objects, "Star Frame"),
          object_template("Star Frame", "6B1E4C2A-3D5F-4A71-9C0E-2F8B7D6A5E41", "Frames", 2,
                          over(night, star(80, 60, 44, 18), (250, 210, 60, 255)),
                          [("SHAPE", "star"), ("BORDER", "4")]))
    write(os.path.join(objects, "Soft Vignette"),
          object_template("Soft Vignette", "0C9A7E31-58B2-4D06-8E4F-7A13C5D2B690", "Frames", 2,
                          lambda x, y: vignette(x, y) if vignette(x, y)[3] else sea(x, y),
                          [("SHAPE", "ellipse"), ("FEATHER", "40")]))
    write(os.path.join(objects, "Drawn Heart"),
          object_template("Drawn Heart", "D4E2F813-9A6C-4B57-A1D0-3E8C7B6F2915", "Shapes", 10,
                          over(dusk, heart(80, 62, 34), (200, 20, 60, 255)),
                          [("SHAPE", "heart"), ("STROKE", "3")]))
    particles = os.path.join(ROOT, "Particles")
    write(os.path.join(particles, "Snowfall"),
          object_template("Snowfall", "A37F0B6C-21D8-4E95-B4C3-5D0E9F8A7162", "Weather", 4,
                          dots(night, scatter(40, 7), 3, (255, 255, 255)),
                          [("EMITTER", "top"), ("RATE", "30"), ("SPEED", "40")]))
    write(os.path.join(particles, "Fireflies"),
          object_template("Fireflies", "5E8D1A47-C063-4F2B-9D7E-81A4B3C6F0D2", "Light", 4,
                          dots(gradient((10, 30, 20), (0, 10, 5)), scatter(18, 11), 5, (230, 255, 120)),
                          [("EMITTER", "area"), ("RATE", "8"), ("SPEED", "6")]))
    titles = os.path.join(ROOT, "Titles")
    write(os.path.join(titles, "Opening Title"),
          title_template("Opening Title", "F1C05B2E-7A94-4D38-8B61-0E2D9C7A4B53", "Openers",
                         bar(dusk, 48, 72, (255, 255, 255, 255))))
    write(os.path.join(titles, "Lower Third"),
          title_template("Lower Third", "2B9E6D70-4C1A-4F85-A3D2-9E07B8C1F645", "Captions",
                         bar(sea, 88, 106, (250, 250, 250, 255))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
