#!/usr/bin/env python3
"""Writes the benchmark scenes: a busy farm level's kind of work at two sizes.

small = (N, M, K) = (50, 200, 20), large = (500, 2000, 200):
  N behaviours that poll a counter and run a repeating routine,
  M box trigger volumes (a tenth of them a row of checkpoints that one body
  shuttles through at 20 m/s, the rest in a grid),
  K rigid boxes on a static floor, kicked upward every 2 s.

Two pairs are written. In "small" and "large" the crates stand in a corner of
their own and the shuttle floats with gravity off. In "busy_small" and
"busy_large" the work is what a level does: the crates fall and tumble through
the grid of trigger volumes (they enter and leave volumes every step), and the
shuttle drives on the floor under gravity.
"""
import json
import pathlib

def scene(n, m, k, busy=False):
    row = m // 10
    grid = m - row
    objects = [{"name": "Floor", "position": [0, -0.5, 0],
                "components": [{"class": "Collider", "size": [2000, 1, 2000]}]}]
    # The checkpoint row along x, spread over the shuttle's run.
    span = 200.0
    objects.append({"name": "Checkpoints", "children": [
        {"name": f"CP{i}", "tag": "CheckPoint",
         "position": [-span / 2 + span * (i + 0.5) / row, 1.5, 0],
         "components": [{"class": "Collider", "is_trigger": True, "size": [0.5, 3, 3]}]}
        for i in range(row)]})
    side = max(1, int(grid ** 0.5))
    objects.append({"name": "Field", "children": [
        {"name": f"T{i}", "position": [-200 + 4 * (i % side), 1.5, 20 + 4 * (i // side)],
         "components": [{"class": "Collider", "is_trigger": True, "size": [2, 3, 2]}]}
        for i in range(grid)]})
    objects.append({"name": "Shuttle", "position": [0, 1.0 if busy else 1.5, 0], "components": [
        {"class": "RigidBody", "mass": 1000, "use_gravity": busy, "constraints": "FreezeRotation"},
        {"class": "Collider", "size": [2, 2, 2]},
        {"class": "BenchShuttle", "speed": 20, "half_range": span / 2 + 5}]})
    kside = max(1, int(k ** 0.5))

    def crate_position(i):
        if not busy:
            return [-60 + 3 * (i % kside), 0.5 + (i % 3), -20 - 3 * (i // kside)]
        # Spread over the whole grid, a volume's half-width off its centre, so that a
        # crate falls and slides across the edges between volumes.
        stride = max(1, grid // k)
        cell = (i * stride) % grid
        return [-200 + 4 * (cell % side) + 1.0, 1.0 + (i % 3), 20 + 4 * (cell // side) + 1.0]

    objects.append({"name": "Crates", "children": [
        {"name": f"Crate{i}", "position": crate_position(i),
         "components": [{"class": "RigidBody", "mass": 20}, {"class": "Collider", "size": [1, 1, 1]},
                        {"class": "BenchKicker", "period": 2.0, "impulse": 6.0}]}
        for i in range(k)]})
    objects.append({"name": "Farmhands", "children": [
        {"name": f"Hand{i}", "components": [{"class": "BenchPoller", "target": 100 + i % 7, "period": 0.25 + (i % 5) * 0.1}]}
        for i in range(n)]})
    return {"objects": objects}

here = pathlib.Path(__file__).parent / "scenes"
here.mkdir(exist_ok=True)
for name, size in {"small": (50, 200, 20), "large": (500, 2000, 200)}.items():
    (here / f"{name}.scene.json").write_text(json.dumps(scene(*size), separators=(",", ":")) + "\n")
    (here / f"busy_{name}.scene.json").write_text(json.dumps(scene(*size, busy=True), separators=(",", ":")) + "\n")
