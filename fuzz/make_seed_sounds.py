#!/usr/bin/env python3
"""Writes the small sound seeds of fuzz/corpus/wav: a few frames in each format
the game reads (8/16/24/32-bit PCM, float, the extensible layout, 1, 2 and 4
channels, three rates), one with odd-sized chunks around the format, and a few
broken files. Run once; the outputs are committed."""
import math
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "wav")
os.makedirs(out, exist_ok=True)

GUID_TAIL = bytes([0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\x00" if len(body) % 2 else b"")


def fmt(tag, channels, rate, bits, sub=None):
    align = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if tag == 0xFFFE:
        body += struct.pack("<HHI", 22, bits, 3) + struct.pack("<H", sub) + GUID_TAIL
    return chunk(b"fmt ", body)


def frames(tag, channels, bits, n):
    data = b""
    for i in range(n):
        for c in range(channels):
            x = 0.5 * math.sin(2 * math.pi * (i + 3 * c) / 16)
            if tag == 3:
                data += struct.pack("<f", x)
            elif bits == 8:
                data += bytes([int(128 + 127 * x)])
            else:
                data += int(x * (2 ** (bits - 1) - 1)).to_bytes(bits // 8, "little", signed=True)
    return data


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def wav(name, tag, channels, rate, bits, n=24, sub=None):
    sample_tag = sub if tag == 0xFFFE else tag
    write(name, riff(fmt(tag, channels, rate, bits, sub), chunk(b"data", frames(sample_tag, channels, bits, n))))


wav("pcm16_mono_44100.wav", 1, 1, 44100, 16)
wav("pcm8_stereo_22050.wav", 1, 2, 22050, 8)
wav("pcm24_4ch_48000.wav", 1, 4, 48000, 24)
wav("pcm32_mono_8000.wav", 1, 1, 8000, 32)
wav("float_stereo_44100.wav", 3, 2, 44100, 32)
wav("extensible_pcm16_stereo.wav", 0xFFFE, 2, 44100, 16, sub=1)
wav("extensible_float_mono_96000.wav", 0xFFFE, 1, 96000, 32, sub=3)
write("odd_chunks_around_fmt.wav",
      riff(chunk(b"LIST", b"INFOabc"), fmt(1, 1, 44100, 16), chunk(b"fact", b"\x05"),
           chunk(b"data", frames(1, 1, 16, 5)), chunk(b"id3 ", b"tag")))
# Broken: the data chunk claims more than the file holds; data before fmt; no fmt at all.
cut = riff(fmt(1, 2, 44100, 16), chunk(b"data", frames(1, 2, 16, 200)))
write("broken_data_past_end.wav", cut[:80])
write("broken_data_before_fmt.wav", riff(chunk(b"data", frames(1, 1, 16, 8)), fmt(1, 1, 44100, 16)))
write("broken_no_fmt.wav", riff(chunk(b"LIST", b"INFO")))
