#!/usr/bin/env python3
"""Writes the game's sounds (16-bit mono WAV at the mixer's 44100 Hz, so loading them needs no resampling) into
content/sounds. Everything is synthesised here from sines, pulses and seeded noise, so the files come out the same
on every run:

  start.wav, menu_music.wav   the menus' start chime and looping tune
  engine.wav                  a diesel engine's loop at 60 firings a second; the game changes its pitch with speed
  ambience.wav                wind with a few birds, a seamless loop for the farm levels
  level_music.wav             a light looping tune under the levels
  click.wav                   a button's tick
  hitch.wav, load.wav, unload.wav   an implement clanking on, a load thumping aboard, grain pouring out
  complete.wav, failed.wav    a level won (rising) and lost (falling)
  coins.wav, board.wav        coins earned at a bus stop, a passenger boarding (the door chime)
"""
import math
import pathlib
import random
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


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(int(RATE * seconds))]


def low_pass(samples, cutoff):
    """One-pole low-pass filter at `cutoff` Hz."""
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def seamless(samples, overlap):
    """Folds the last `overlap` seconds over the start, so the sound loops without a click."""
    k = int(RATE * overlap)
    body = samples[:-k]
    tail = samples[-k:]
    for i in range(k):
        w = i / k
        body[i] = body[i] * w + tail[i] * (1 - w)
    return body


def engine(seconds=0.5, firing=60.0):
    """Firing pulses (a sharp knock decaying within each cycle) over a low hum and a little rumble; a whole number of
    cycles, so the loop's seam falls between two firings."""
    n = int(RATE * seconds)
    period = RATE / firing
    rumble = seamless(low_pass(noise(seconds + 0.05, 7), 400), 0.05)
    out = []
    for i in range(n):
        t = i / RATE
        phase = (i % period) / period
        knock = math.exp(-phase * 7) * math.sin(2 * math.pi * phase * 3)
        hum = 0.5 * math.sin(2 * math.pi * firing * t) + 0.2 * math.sin(2 * math.pi * 2 * firing * t)
        out.append(0.45 * (0.6 * knock + hum) + 0.25 * rumble[i])
    return out


def ambience(seconds=3.0):
    wind = low_pass(low_pass(noise(seconds + 0.5, 11), 300), 600)
    swell = [0.5 + 0.4 * math.sin(2 * math.pi * i / (RATE * (seconds + 0.5)) * 2) for i in range(len(wind))]
    track = [1.6 * w * s for w, s in zip(wind, swell)]
    rng = random.Random(12)
    for start in (0.3, 0.42, 1.5, 1.62, 1.74, 2.6):
        base = rng.uniform(2800, 3600)
        chirp_len = 0.09
        first = int(start * RATE)
        for i in range(int(chirp_len * RATE)):
            t = i / RATE
            f = base * (1 + 0.35 * t / chirp_len)
            env = math.sin(math.pi * t / chirp_len) ** 2
            track[first + i] += 0.12 * env * math.sin(2 * math.pi * f * t)
    return seamless(track, 0.5)


def tone(freq, seconds, volume, decay=4.0, partials=((1, 1.0),)):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t * 300) * math.exp(-decay * t)
        out.append(volume * env * sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in partials))
    return out


def clank(seconds, freq, seed, volume):
    """A struck piece of metal: inharmonic partials and a noisy hit."""
    hit = [s * math.exp(-i / (RATE * 0.01)) for i, s in enumerate(noise(seconds, seed))]
    ring = tone(freq, seconds, volume, decay=9.0, partials=((1, 1.0), (2.76, 0.6), (5.4, 0.35)))
    return [r + 0.5 * volume * h for r, h in zip(ring, hit)]


def pour(seconds, seed, volume):
    grains = low_pass(noise(seconds, seed), 2500)
    n = len(grains)
    return [volume * 2 * g * min(1.0, i / (0.1 * RATE)) * min(1.0, (n - i) / (0.3 * RATE)) for i, g in enumerate(grains)]


def sequence(parts, gap=0.0):
    out = []
    for p in parts:
        out += p + [0.0] * int(gap * RATE)
    return out


write("start.wav", note(523.25, 0.12) + note(659.25, 0.12) + note(783.99, 0.3))
tune = [392.0, 440.0, 523.25, 440.0, 392.0, 329.63, 349.23, 392.0]
write("menu_music.wav", [s for f in tune for s in note(f, 0.4, 0.18)])

write("engine.wav", engine())
write("ambience.wav", ambience())
level_tune = [293.66, 369.99, 440.0, 369.99, 329.63, 392.0, 493.88, 392.0, 293.66, 369.99, 440.0, 587.33]
write("level_music.wav", [s for f in level_tune for s in note(f, 0.25, 0.14)])
write("click.wav", tone(1800, 0.04, 0.5, decay=120.0, partials=((1, 1.0), (2.1, 0.4))))
write("hitch.wav", clank(0.35, 420, 21, 0.38))
write("load.wav", mix([0.9 * s for s in low_pass(clank(0.5, 110, 22, 0.45), 900)], pour(0.5, 23, 0.25)))
write("unload.wav", pour(1.4, 24, 0.45))
write("complete.wav", sequence([tone(f, 0.22, 0.35, decay=3.0, partials=((1, 1.0), (2, 0.3), (3, 0.15)))
                                for f in (523.25, 659.25, 783.99)]) +
      tone(1046.5, 0.6, 0.35, decay=3.0, partials=((1, 1.0), (2, 0.3), (3, 0.15))))
write("failed.wav", sequence([tone(f, 0.3, 0.35, decay=2.5, partials=((1, 1.0), (3, 0.2)))
                              for f in (392.0, 369.99, 349.23)]) +
      tone(261.63, 0.7, 0.35, decay=2.0, partials=((1, 1.0), (3, 0.2))))
write("coins.wav", mix(tone(1975.5, 0.35, 0.3, decay=10.0, partials=((1, 1.0), (2.4, 0.3))),
                       [0.0] * int(0.08 * RATE) + tone(2637.0, 0.3, 0.3, decay=10.0, partials=((1, 1.0), (2.4, 0.3)))))
write("board.wav", tone(659.25, 0.3, 0.3, decay=5.0, partials=((1, 1.0), (2, 0.2))) +
      tone(523.25, 0.45, 0.3, decay=4.0, partials=((1, 1.0), (2, 0.2))))
