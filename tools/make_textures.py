#!/usr/bin/env python3
"""Writes the game's surface textures (content/textures/*.png).

Each picture tiles seamlessly: its noise is value noise on a lattice that wraps
at the picture's edge. Colours are near their material's own, or near white
where the model's material colour tints them (painted metal, wood). The output
is the same byte for byte on every run.

    python3 tools/make_textures.py [OUT_DIR]    (default: content/textures)
"""

import math
import os
import struct
import sys
import zlib

SIZE = 128


def hash01(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(u, v, cells, seed):
    """Smooth noise in [0, 1] at (u, v) in [0, 1), `cells` lattice cells across, wrapping."""
    x, y = u * cells, v * cells
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return hash01(i % cells, j % cells, seed)

    top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
    bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def fbm(u, v, seed, octaves=4, cells=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += value_noise(u, v, cells << o, seed + o) * amp
        norm += amp
        amp *= 0.5
    return total / norm


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def grass(u, v):
    """Clumps of lighter and darker grass, and short blades (strokes three pixels tall)."""
    n = fbm(u, v, 1)
    x, y = int(u * SIZE), int(v * SIZE)
    blade = hash01(x, (y + (x * 7) % 3) // 3, 2)
    c = mix((0.22, 0.4, 0.13), (0.44, 0.62, 0.22), n)
    if blade > 0.7:
        c = mix(c, (0.55, 0.72, 0.3), (blade - 0.7) * 2.5)
    elif blade < 0.25:
        c = mix(c, (0.14, 0.3, 0.1), (0.25 - blade) * 2.4)
    return c


def dirt(u, v):
    n = fbm(u, v, 3)
    grit = hash01(int(u * SIZE), int(v * SIZE), 4)
    c = mix((0.45, 0.36, 0.25), (0.62, 0.52, 0.38), n)
    return mix(c, (0.3, 0.24, 0.17), 0.3 * (grit > 0.85))


def soil(u, v):
    """Worked field soil: dark, with furrows across v."""
    n = fbm(u, v, 5)
    furrow = 0.5 + 0.5 * math.cos(v * 2 * math.pi * 8)
    c = mix((0.24, 0.17, 0.11), (0.4, 0.29, 0.19), n * 0.6 + furrow * 0.4)
    return c


def crop_rows(u, v):
    """Rows of young green shoots on soil, the rows running along v."""
    base = soil(u, v)
    row = abs(math.sin(u * math.pi * 8))
    leaf = fbm(u, v, 6, cells=8)
    return mix(base, mix((0.3, 0.55, 0.15), (0.45, 0.7, 0.2), leaf), max(0.0, row * 1.4 - 0.4) * 0.9)


def stubble(u, v):
    """A reaped field: short pale straw in rows along v over dry soil, with a few cut stalks lying about."""
    ground = mix((0.42, 0.33, 0.2), (0.55, 0.45, 0.28), fbm(u, v, 14))
    row = abs(math.sin(u * math.pi * 12))
    straw = mix((0.78, 0.68, 0.4), (0.92, 0.84, 0.55), fbm(u, v, 15, cells=8))
    cut = hash01(int(u * SIZE), int(v * SIZE) // 3, 16) > 0.9
    return mix(ground, straw, min(1.0, max(0.0, row * 1.6 - 0.5) + (0.6 if cut else 0.0)))


def asphalt(u, v):
    """Worn tarmac: grit on dark grey, with lighter patches (no markings: roads take it in world coordinates)."""
    n = fbm(u, v, 7, cells=8)
    grit = hash01(int(u * SIZE), int(v * SIZE), 8)
    return mix((0.24, 0.24, 0.25), (0.4, 0.4, 0.41), n * 0.7 + grit * 0.3)


def road(u, v):
    """A road's surface across its width (u from one verge to the other) and along its length (v, one repeat per
    dash and gap): white edge lines a little in from the verges, a dashed white line down the middle."""
    base = asphalt(u, v)
    x = int(u * SIZE)
    edge = 4 <= x < 8 or SIZE - 8 <= x < SIZE - 4
    centre = SIZE // 2 - 2 <= x < SIZE // 2 + 2 and v < 0.5
    if edge or centre:
        return mix(base, (0.95, 0.95, 0.92), 0.9)
    return base


def wood(u, v):
    """Planks along u: near white, tinted by the material."""
    plank = int(v * 4)
    grain = fbm(u * 0.25, v, 9 + plank, cells=4)
    stripes = 0.5 + 0.5 * math.sin((v * 4 + grain * 2.5) * math.pi * 6)
    g = 0.8 + 0.2 * stripes * grain
    if (v * 4) % 1 < 0.05:
        g *= 0.6
    return (g, g, g)


def painted_metal(u, v):
    n = fbm(u, v, 11, cells=4)
    scratch = hash01(int(u * SIZE), int(v * SIZE) // 4, 12)
    g = 0.88 + 0.1 * n - (0.12 if scratch > 0.985 else 0)
    return (g, g, g)


def clouds(u, v):
    """Cloud cover for the sky: white where clouds are, black between them."""
    n = fbm(u, v, 13, octaves=5, cells=4)
    c = max(0.0, min(1.0, (n - 0.5) / 0.2))
    return (c, c, c)


TEXTURES = {"clouds": clouds, "grass": grass, "dirt": dirt, "soil": soil, "crop_rows": crop_rows, "asphalt": asphalt, "road": road,
            "wood": wood, "painted_metal": painted_metal, "stubble": stubble}


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "textures")
    os.makedirs(out, exist_ok=True)
    for name, f in sorted(TEXTURES.items()):
        pixels = []
        for y in range(SIZE):
            row = []
            for x in range(SIZE):
                c = f(x / SIZE, y / SIZE)
                row.extend(max(0, min(255, int(round(ch * 255)))) for ch in c)
            pixels.append(row)
        write_png(os.path.join(out, name + ".png"), pixels)


if __name__ == "__main__":
    main()
