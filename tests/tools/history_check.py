#!/usr/bin/env python3
"""Checks of the shift history against the sheets, computed from the CSVs alone.

  history_check.py sums PROJECT FROM TO MODE CSV   the query's CSV holds the range's sums
  history_check.py whole PROJECT                   the history holds whole shifts only; prints their count
"""
import csv
import datetime
import glob
import os
import re
import sqlite3
import sys

# Columns (0-based) of each mode's fault table: number, then its fields; rows from 41.
MODES = {1: ("alarm", 1, 2, 3), 2: ("warning", 7, 8, 9), 3: ("reject", 12, 13, 14)}
SIZES = {1: 256, 2: 160, 3: 48}  # the sample's Program.ini
NAME = re.compile(r"^QMV_M1_F\(dM1_(\d\d)(\d\d)(\d\d)_(\d\d)\)\.csv$", re.I)


def number(cell):
    return float(cell) if cell.strip() else 0.0


def sheet(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    cell = lambda r, c: rows[r - 1][c] if r - 1 < len(rows) and c < len(rows[r - 1]) else ""
    shift = {"run_time": number(cell(15, 1)), "output": number(cell(38, 5)), "faults": {}}
    for mode, (_, n, a, b) in MODES.items():
        for r in range(41, 41 + SIZES[mode]):
            fault = int(number(cell(r, n)))
            x, y = number(cell(r, a)), number(cell(r, b))
            if mode in (1, 2):
                duration, count, second = x, y, 0.0
            else:
                count, second, duration = x, y, 0.0
            if count > 0 or duration > 0 or second > 0:
                shift["faults"][(mode, fault)] = (count, duration, second)
    return shift


def archived(project):
    for path in sorted(glob.glob(os.path.join(project, "Data", "*.csv"))):
        m = NAME.match(os.path.basename(path))
        if m:
            yy, mm, dd, ss = (int(g) for g in m.groups())
            yield datetime.date(2000 + yy, mm, dd).isoformat(), ss, path


def fail(text):
    sys.exit("history_check: " + text)


def near(shown, exact, what):
    # The control shows whole numbers; either rounding at an exact half is fine.
    if abs(float(shown) - exact) > 0.5 + 1e-6:
        fail(f"{what}: shown {shown}, the sheets give {exact}")


def sums(project, first, last, mode, table):
    total = {}
    run_time = output = 0.0
    shifts = 0
    for day, _, path in archived(project):
        if not first <= day <= last:
            continue
        s = sheet(path)
        shifts += 1
        run_time += s["run_time"]
        output += s["output"]
        for (m, fault), values in s["faults"].items():
            if m == mode:
                total[fault] = [a + b for a, b in zip(total.get(fault, (0, 0, 0)), values)]
    if shifts == 0:
        fail("no archived shift in the range")
    with open(table, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))[1:]
    # Without presets the table is ordered by count (rejects: gathered by either figure).
    expected = {n for n, (c, d, s) in total.items() if c > 0 or (mode == 3 and s > 0)}
    shown = [int(r[0]) for r in rows]
    if set(shown) != expected or len(shown) != len(expected):
        fail(f"mode {mode}: the query shows {sorted(shown)}, the sheets have {sorted(expected)}")
    counts = [(-total[n][0], n) for n in shown]
    if mode != 3 and counts != sorted(counts):
        fail(f"mode {mode}: not ordered by count, then number: {shown}")
    for r in rows:
        fault = int(r[0])
        count, duration, second = total[fault]
        near(r[{1: 4, 2: 4, 3: 2}[mode]], count, f"fault {fault} count")
        if mode in (1, 2):
            near(r[3], duration * 86400, f"fault {fault} seconds")
        if mode == 3:
            near(r[3], second, f"fault {fault} counter")
        if mode == 1:
            near(r[5], run_time * 1440 / count, f"fault {fault} MTBF")
            near(r[6], output / count, f"fault {fault} MPBF")
    print(f"mode {mode}: {len(rows)} faults over {shifts} shifts as the sheets sum them")


def whole(project):
    db = sqlite3.connect(os.path.join(project, "drive_d", "history.sqlite"))
    if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
        fail("the database is damaged")
    paths = {(day, ss): path for day, ss, path in archived(project)}
    stored = db.execute("SELECT id, date, shift, run_time, output, modes FROM shifts").fetchall()
    for shift_id, day, ss, run_time, output, modes in stored:
        s = sheet(paths[(day, ss)])
        rows = {(m, f): (c, d or 0.0, x or 0.0) for m, f, c, d, x in
                db.execute("SELECT mode, fault, count, duration, second FROM faults WHERE shift_id = ?", (shift_id,))}
        if modes != 7 or rows != s["faults"] or run_time != s["run_time"] or output != s["output"]:
            fail(f"shift {day} {ss} is not whole: {len(rows)} of {len(s['faults'])} faults")
    print(len(stored))


if __name__ == "__main__":
    if sys.argv[1] == "sums":
        sums(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6])
    elif sys.argv[1] == "whole":
        whole(sys.argv[2])
    else:
        fail("sums or whole")
