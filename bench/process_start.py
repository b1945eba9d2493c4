#!/usr/bin/env python3
"""Start of the whole game process, timed from just before exec to the main menu's
first frame (as the game reports it with --stats) and to the process's exit:

- a returning player's start: the game from its first scene with the privacy choice
  already made, so the gate passes on at the end of its first frame and the second
  frame is the menu's first;
- the main menu alone (--scene mainmenu), its first frame the process's first.

usage: bench/process_start.py [FURROW] [RUNS]   (default build/release/app/furrow, 31)
Prints the median and the quartiles of each, in milliseconds.
"""
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/app/furrow"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31

ACCEPT = """frames 2
click Canvas/PrivacyPolicy/Dialog/Continue
wait 0.5
expect scene MainMenu
"""


def timed(cmd):
    start = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    end = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
    m = re.search(r"the last at ([0-9.]+) ms", out)
    if not m:
        sys.exit("no frame times in the game's --stats output:\n" + out)
    return float(m.group(1)) - start, end - start


def show(name, cmd):
    subprocess.run(cmd, check=True, capture_output=True)  # once first, so the files are in the page cache
    menu, whole = zip(*(timed(cmd) for _ in range(runs)))
    for what, values in (("to the menu's first frame", menu), ("to exit", whole)):
        q = statistics.quantiles(values, n=4)
        print(f"{name}, exec {what}: median {statistics.median(values):.1f} ms "
              f"(quartiles {q[0]:.1f} to {q[2]:.1f}, {runs} runs)")


with tempfile.TemporaryDirectory() as data:
    script = Path(data) / "accept.script"
    script.write_text(ACCEPT)
    subprocess.run([exe, "--headless", "--data-dir", data, "--script", str(script)], check=True, capture_output=True)
    show("returning player", [exe, "--headless", "--data-dir", data, "--frames", "2", "--stats"])
    show("main menu alone", [exe, "--headless", "--data-dir", data, "--scene", "mainmenu", "--frames", "1", "--stats"])
