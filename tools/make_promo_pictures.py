#!/usr/bin/env python3
"""Draws the demo promotion pictures of content/promo/pictures (plain PNGs, no
libraries beyond Python's own). Run it again after changing a design; the
output is the same on every run."""
import argparse
import pathlib
import struct
import zlib

SIZE = 512

# name: (sky, field, sun, stripe) colours of a simple farm scene
DESIGNS = {
    "orchard_rush": ((120, 190, 240), (70, 150, 60), (250, 210, 60), (200, 40, 40)),
    "harvest_haulers": ((250, 180, 120), (200, 160, 50), (255, 240, 150), (120, 80, 30)),
    "dairy_valley": ((160, 210, 250), (110, 180, 90), (255, 255, 255), (40, 40, 40)),
    "furrow": ((140, 200, 230), (150, 100, 50), (250, 200, 80), (220, 60, 30)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def scene(sky, field, sun, stripe):
    horizon = SIZE * 3 // 5

    def pixel(x, y):
        if (x - 380) ** 2 + (y - 130) ** 2 < 60 ** 2:
            return sun
        if y < horizon:
            return sky
        # furrows that run towards the horizon
        if ((x - SIZE // 2) * 8 // max(y - horizon + 8, 1)) % 2 == 0:
            return field
        return stripe

    return pixel


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    here = pathlib.Path(__file__).resolve().parent
    parser.add_argument("--out", type=pathlib.Path, default=here.parent / "content" / "promo" / "pictures")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    for name, colours in DESIGNS.items():
        path = args.out / (name + ".png")
        path.write_bytes(png(SIZE, SIZE, scene(*colours)))
        print(path, path.stat().st_size, "bytes")


if __name__ == "__main__":
    main()
