#!/usr/bin/env python3
"""Writes the preference-store seeds of fuzz/corpus/prefs: a store as the game
writes it, one with a value beyond 32 bits, one with another table layout, a
damaged copy and a file that is no database. Run once; the outputs are committed."""
import os
import sqlite3

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "prefs")
os.makedirs(out, exist_ok=True)


def store(name, schema, rows, page_size=512):
    path = os.path.join(out, name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute(f"PRAGMA page_size={page_size}")
    db.execute(schema)
    db.executemany("INSERT INTO prefs VALUES (?, ?)", rows)
    db.commit()
    db.close()
    return path


schema = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"
valid = store("valid.sqlite", schema, [("lock", 4), ("sound", 1), ("Level3", 2), ("vehicle", 0)])
store("wide_value.sqlite", schema, [("lock", 1 << 40), ("sound", -1)])
store("other_layout.sqlite", "CREATE TABLE prefs (key TEXT, value TEXT)", [("lock", "four"), (None, None)])

data = bytearray(open(valid, "rb").read())
data[512 + 8:512 + 40] = b"\xee" * 32  # the table page's cells
open(os.path.join(out, "damaged.sqlite"), "wb").write(bytes(data))
open(os.path.join(out, "cut_short.sqlite"), "wb").write(bytes(data[:700]))
open(os.path.join(out, "not_a_database.sqlite"), "wb").write(b"lock=4\nsound=1\n")
