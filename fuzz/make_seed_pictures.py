#!/usr/bin/env python3
"""Writes the small picture seeds of fuzz/corpus/picture: PNGs of every colour
type and bit depth (one interlaced), baseline JPEGs (colour, grey, and
colour with 2x2 subsampled luma, CMYK) and progressive ones (one with more scans
than a picture may have). Run once; the outputs are committed."""
import collections
import heapq
import math
import os
import struct
import zlib

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "picture")
os.makedirs(out, exist_ok=True)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(name, width, height, colour_type, depth, row, interlace=0, palette=None):
    if interlace:
        # Adam7: each pass's rows of its own pixels (8-bit RGB rows only here)
        raw = b""
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            xs = range(x0, width, dx)
            if not xs:
                continue
            for y in range(y0, height, dy):
                raw += b"\x00" + b"".join(row(y)[3 * x:3 * x + 3] for x in xs)
    else:
        raw = b"".join(b"\x00" + row(y) for y in range(height))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))
    if palette:
        data += chunk(b"PLTE", palette)
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


png("rgba_4x4.png", 4, 4, 6, 8, lambda y: bytes((x * 60, y * 60, 128, 255) [i] for x in range(4) for i in range(4)))
png("rgb_3x2.png", 3, 2, 2, 8, lambda y: bytes([200, 40 * y, 10] * 3))
png("grey_8x1.png", 8, 1, 0, 8, lambda y: bytes(range(0, 256, 32)))
png("grey16_2x2.png", 2, 2, 0, 16, lambda y: b"\x12\x34\xff\xff")
png("grey_alpha_2x2.png", 2, 2, 4, 8, lambda y: b"\x80\xff\x40\x10")
png("palette_4x2.png", 4, 2, 3, 2, lambda y: bytes([0b00011011]), palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff")
png("interlaced_5x5.png", 5, 5, 2, 8, lambda y: bytes([y * 50, 0, 255 - y * 50] * 5), interlace=1)



# ---- a small baseline JPEG writer (Huffman tables built for each picture) ----
ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
          21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
          61, 54, 47, 55, 62, 63]
QUANT = [max(1, min(255, 4 + (i % 8) + (i // 8) * 2)) for i in range(64)]  # row-major


def fdct(block):
    out = [0.0] * 64
    for v in range(8):
        for u in range(8):
            s = 0.0
            for y in range(8):
                for x in range(8):
                    s += block[y * 8 + x] * math.cos((2 * x + 1) * u * math.pi / 16) * math.cos((2 * y + 1) * v * math.pi / 16)
            cu = 1 / math.sqrt(2) if u == 0 else 1
            cv = 1 / math.sqrt(2) if v == 0 else 1
            out[v * 8 + u] = 0.25 * cu * cv * s
    return out


def category(v):
    return 0 if v == 0 else abs(v).bit_length()


def value_bits(v):
    n = category(v)
    return n, (v if v >= 0 else v + (1 << n) - 1)


def huffman(freq):
    """bits[16], vals, code{symbol: (length, code)} for the symbols in freq (a reserved symbol keeps codes off all-ones)."""
    freq = dict(freq)
    freq[256] = 1
    heap = [(f, i, [s]) for i, (s, f) in enumerate(sorted(freq.items()))]
    heapq.heapify(heap)
    length = {s: 0 for s in freq}
    if len(heap) == 1:
        length[heap[0][2][0]] = 1
    n = len(heap)
    while len(heap) > 1:
        f1, _, a = heapq.heappop(heap)
        f2, _, b = heapq.heappop(heap)
        for s in a + b:
            length[s] += 1
        n += 1
        heapq.heappush(heap, (f1 + f2, n, a + b))
    assert max(length.values()) <= 16
    # The reserved symbol takes a longest code, so that it is last (all ones) and dropping it moves no other code.
    longest = max(freq, key=lambda s: (length[s], s == 256))
    length[256], length[longest] = length[longest], length[256]
    order = sorted(freq, key=lambda s: (length[s], s == 256, s))
    codes, code, prev = {}, 0, order and length[order[0]]
    for s in order:
        code <<= length[s] - prev
        prev = length[s]
        codes[s] = (length[s], code)
        code += 1
    del codes[256]
    bits = [0] * 16
    for s in codes:
        bits[length[s] - 1] += 1
    vals = [s for s in order if s != 256]
    return bits, vals, codes


def jpeg(name, width, height, pixel, grey=False, sampling=(1, 1), bands=None, cmyk=False):
    """A JPEG of pixel(x, y): baseline, or progressive when bands lists the AC
    coefficient bands (first, last) each component's scans carry after one DC
    scan (1x1 sampling only). cmyk: four components, pixel gives C, M, Y, K, as
    an Adobe marker says."""
    if cmyk:
        comps = [(i, (1, 1)) for i in range(1, 5)]
    else:
        comps = [(1, sampling)] if grey else [(1, sampling), (2, (1, 1)), (3, (1, 1))]
    assert not bands or sampling == (1, 1)
    hmax, vmax = sampling
    mcu_w, mcu_h = 8 * hmax, 8 * vmax
    mx, my = -(-width // mcu_w), -(-height // mcu_h)

    def channel(c, x, y):
        if cmyk:
            return pixel(min(x, width - 1), min(y, height - 1))[c]
        r, g, b = pixel(min(x, width - 1), min(y, height - 1))
        if c == 0:
            return 0.299 * r + 0.587 * g + 0.114 * b
        if c == 1:
            return -0.1687 * r - 0.3313 * g + 0.5 * b + 128
        return 0.5 * r - 0.4187 * g - 0.0813 * b + 128

    # (component index, quantised zigzag coefficients) in scan order
    blocks = []
    for by in range(my):
        for bx in range(mx):
            for ci, (_, (h, v)) in enumerate(comps):
                sx, sy = hmax // h, vmax // v
                for j in range(v):
                    for i in range(h):
                        x0, y0 = (bx * h + i) * 8, (by * v + j) * 8
                        px = [channel(ci, (x0 + x) * sx, (y0 + y) * sy) - 128 for y in range(8) for x in range(8)]
                        d = fdct(px)
                        blocks.append((ci, [int(round(d[z] / QUANT[z])) for z in ZIGZAG]))

    def dc_symbols(scan_blocks):
        out, pred = [], [0] * len(comps)
        for ci, q in scan_blocks:
            diff = q[0] - pred[ci]
            pred[ci] = q[0]
            out.append(("dc", category(diff), diff))
        return out

    def ac_symbols(q, first, last):
        """The run-length symbols of coefficients first..last, ending with an
        end of block (a progressive one, EOB0, is coded the same)."""
        out, run = [], 0
        end = max([k for k in range(first, last + 1) if q[k] != 0], default=first - 1)
        for k in range(first, end + 1):
            if q[k] == 0:
                run += 1
                continue
            while run > 15:
                out.append(("ac", 0xF0, None))
                run -= 16
            out.append(("ac", (run << 4) | category(q[k]), q[k]))
            run = 0
        if end < last:
            out.append(("ac", 0x00, None))
        return out

    # scans: (the components' ids, first, last, symbols)
    if bands:
        scans = [([cid for cid, _ in comps], 0, 0, dc_symbols(blocks))]
        for ci, (cid, _) in enumerate(comps):
            for first, last in bands:
                symbols = [s for c, q in blocks if c == ci for s in ac_symbols(q, first, last)]
                scans.append(([cid], first, last, symbols))
    else:
        symbols = []
        for block, dc_item in zip(blocks, dc_symbols(blocks)):
            symbols.append(dc_item)
            symbols.extend(ac_symbols(block[1], 1, 63))
        scans = [([cid for cid, _ in comps], 0, 63, symbols)]
    everything = [s for scan in scans for s in scan[3]]
    dc = huffman(collections.Counter(s for k, s, _ in everything if k == "dc"))
    ac = huffman(collections.Counter(s for k, s, _ in everything if k == "ac") or {0: 1})

    def coded(symbols):
        acc, nbits, data = 0, 0, bytearray()

        def put(n, v):
            nonlocal acc, nbits
            acc = (acc << n) | v
            nbits += n
            while nbits >= 8:
                byte = (acc >> (nbits - 8)) & 0xFF
                nbits -= 8
                data.append(byte)
                if byte == 0xFF:
                    data.append(0)

        for kind, sym, v in symbols:
            put(*(dc if kind == "dc" else ac)[2][sym])
            has_bits = (sym & 0x0F) != 0 if kind == "ac" else sym != 0
            if has_bits:
                put(*value_bits(v))
        if nbits:
            put(8 - nbits, (1 << (8 - nbits)) - 1)
        return bytes(data)

    def seg(marker, body):
        return struct.pack(">HH", 0xFF00 | marker, len(body) + 2) + body

    out_bytes = b"\xff\xd8"
    if cmyk:
        out_bytes += seg(0xEE, b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 0))  # transform 0: CMYK as it is
    out_bytes += seg(0xDB, b"\x00" + bytes(QUANT[z] for z in ZIGZAG))
    sof = struct.pack(">BHHB", 8, height, width, len(comps))
    for cid, (h, v) in comps:
        sof += bytes([cid, (h << 4) | v, 0])
    out_bytes += seg(0xC2 if bands else 0xC0, sof)
    for cls, (bits, vals, _) in ((0, dc), (1, ac)):
        out_bytes += seg(0xC4, bytes([cls << 4]) + bytes(bits) + bytes(vals))
    for ids, first, last, symbols in scans:
        sos = bytes([len(ids)]) + b"".join(bytes([cid, 0x00]) for cid in ids) + bytes([first, last, 0])
        out_bytes += seg(0xDA, sos) + coded(symbols)
    out_bytes += b"\xff\xd9"
    with open(os.path.join(out, name), "wb") as f:
        f.write(out_bytes)


jpeg("baseline_8x8.jpg", 8, 8, lambda x, y: (x * 32, y * 32, 128))
jpeg("grey_5x3.jpg", 5, 3, lambda x, y: (x * 50, x * 50, x * 50), grey=True)
jpeg("subsampled_17x9.jpg", 17, 9, lambda x, y: ((x * 15) % 256, (y * 28) % 256, ((x + y) * 9) % 256), sampling=(2, 2))
jpeg("progressive_8x8.jpg", 8, 8, lambda x, y: (x * 32, y * 32, 128), bands=[(1, 5), (6, 63)])
# One scan per coefficient: 64 scans of a grey picture, 190 of a colour one (more than a picture may have).
jpeg("progressive_grey_64_scans.jpg", 5, 3, lambda x, y: (x * 50, x * 50, x * 50), grey=True,
     bands=[(k, k) for k in range(1, 64)])
jpeg("progressive_190_scans.jpg", 8, 8, lambda x, y: (x * 32, y * 32, 128), bands=[(k, k) for k in range(1, 64)])
jpeg("cmyk_8x8.jpg", 8, 8, lambda x, y: (x * 32, y * 32, 128, 40), cmyk=True)
