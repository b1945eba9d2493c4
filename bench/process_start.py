#!/usr/bin/env python3
"""Start of the whole game process, from just before exec to the main menu's
first frame (as the game reports it with --stats) and to the process's exit.

usage: bench/process_start.py [FURROW] [RUNS]   (default build/release/app/furrow, 31)
Prints the median and the quartiles of each, in milliseconds.
"""
import os
import re
import statistics
import subprocess
import sys
import time

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/app/furrow"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
data = os.path.join(os.environ.get("TMPDIR", "/tmp"), "furrow-process-start")
cmd = [exe, "--headless", "--scene", "mainmenu", "--frames", "1", "--stats", "--data-dir", data]
first, whole = [], []
subprocess.run(cmd, check=True, capture_output=True)  # the store exists from here on, as for a returning player
for _ in range(runs):
    start = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    end = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
    m = re.search(r"first frame ended at ([0-9.]+) ms", out)
    if not m:
        sys.exit("no first-frame line in the game's --stats output:\n" + out)
    first.append(float(m.group(1)) - start)
    whole.append(end - start)


def show(name, values):
    q = statistics.quantiles(values, n=4)
    print(f"{name}: median {statistics.median(values):.1f} ms (quartiles {q[0]:.1f} to {q[2]:.1f}, {runs} runs)")


show("exec to the main menu's first frame", first)
show("exec to exit", whole)
