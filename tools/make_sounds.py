#!/usr/bin/env python3
"""Writes the game's small sounds (16-bit mono WAV at the mixer's 44100 Hz, so loading them needs no resampling) into content/sounds:
a rising start chime and a short looping tune for the menus."""
import math
import pathlib
import struct
import wave

RATE = 44100
here = pathlib.Path(__file__).resolve().parent.parent / "content" / "sounds"

def note(freq, seconds, volume=0.35):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        envelope = min(1.0, t * 40) * max(0.0, 1.0 - t / seconds) ** 1.5
        out.append(volume * envelope * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)))
    return out

def write(name, samples):
    here.mkdir(parents=True, exist_ok=True)
    with wave.open(str(here / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))

write("start.wav", note(523.25, 0.12) + note(659.25, 0.12) + note(783.99, 0.3))
tune = [392.0, 440.0, 523.25, 440.0, 392.0, 329.63, 349.23, 392.0]
write("menu_music.wav", [s for f in tune for s in note(f, 0.4, 0.18)])
