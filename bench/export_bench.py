#!/usr/bin/python3
"""kvdbm /EXPORT:JSON and /EXPORT:CSV of a database of RECORDS records (default
4,000,000) against `cat` of that database, in this run, on the given cores.

Builds KORVA.DAT in WORK with bench/gen_database.py, then times, the runs of
the three commands taking turns (output to /dev/null, the database in the
page cache), each the best of REPEAT runs with the range beside it:

  baseline  cat KORVA.DAT
  json      kvdbm /EXPORT:JSON
  csv       kvdbm /EXPORT:CSV

and prints the ratios to cat (goal: at most 2), the processor time's ratio
beside them and each export's peak memory, also for a database of a quarter
of the records: an export streams, so the two stay alike.

usage: export_bench.py [--records N] [--work DIR] [--build DIR] [--repeat N] [--cores LIST]
"""
import argparse
import os
import subprocess
import sys

import bench_runs

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GOALS = {"json": 2, "csv": 2}


def database(work, records):
    """A directory holding a KORVA.DAT of `records` records (made once)."""
    folder = os.path.join(work, str(records))
    os.makedirs(folder, exist_ok=True)
    db = os.path.join(folder, "KORVA.DAT")
    if not os.path.exists(db) or os.path.getsize(db) != 144 + 48 * records:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_database.py"), db, str(records)],
                       check=True)
    return folder


def commands(build):
    kvdbm = os.path.join(build, "kvdbm")
    return {"cat": ["cat", "KORVA.DAT"], "json": [kvdbm, "/EXPORT:JSON"],
            "csv": [kvdbm, "/EXPORT:CSV"]}


def measure(folder, build, cores, machine, repeat):
    """Series of the three commands, their runs taking turns."""
    cmds = commands(build)
    runs = {name: [] for name in cmds}
    once = lambda name: bench_runs.run(cmds[name], cores, cwd=folder, machine=machine)  # noqa: E731
    for name in cmds:  # one warm-up each: the file in the page cache
        once(name)
    for _ in range(repeat):
        for name in cmds:
            runs[name].append(once(name))
    return {name: bench_runs.Series(r, bench_runs.run(cmds[name], cores, cwd=folder, peak=True).peak_mb)
            for name, r in runs.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--records", type=int, default=4_000_000)
    ap.add_argument("--work", default=os.path.join(HERE, "data", "export"))
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--repeat", type=int, default=7)
    bench_runs.add_cores_switch(ap)
    args = ap.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)
    big = database(args.work, args.records)
    small = database(args.work, args.records // 4)
    series = measure(big, args.build, cores, machine, args.repeat)
    cmds = commands(args.build)
    small_peak = {name: bench_runs.run(cmds[name], cores, cwd=small, peak=True).peak_mb for name in GOALS}
    table = bench_runs.Table(f"KORVA.DAT of {args.records} records, on {cores.describe()}", machine)
    for name, goal in GOALS.items():
        table.add(f"/EXPORT:{name.upper()}, {args.records // 1_000_000}M records, vs cat", series[name],
                  "cat", series["cat"], goal,
                  f"{small_peak[name]:.1f} MB for {args.records // 4} records")
    print("\n" + table.text())


if __name__ == "__main__":
    main()
