#!/usr/bin/python3
"""kvdbm /EXPORT:JSON and /EXPORT:CSV of a database of RECORDS records (default
4,000,000) against `cat` of that database, in this run and on this machine.

Builds KORVA.DAT in WORK with bench/gen_database.py, then times, the runs of
the three commands taking turns (median of REPEAT, output to /dev/null):

  baseline  cat KORVA.DAT
  json      kvdbm /EXPORT:JSON
  csv       kvdbm /EXPORT:CSV

and prints the times and the ratios to cat (the goal: at most 3). It also
exports a database of a quarter of the records and prints both peak memory
sizes: an export streams, so the two stay alike.

usage: export_bench.py [--records N] [--work DIR] [--build DIR] [--repeat N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def database(work, records):
    """A directory holding a KORVA.DAT of `records` records (made once)."""
    folder = os.path.join(work, str(records))
    os.makedirs(folder, exist_ok=True)
    db = os.path.join(folder, "KORVA.DAT")
    if not os.path.exists(db) or os.path.getsize(db) != 144 + 48 * records:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_database.py"), db, str(records)],
                       check=True)
    return folder


def timed(command, cwd):
    """Wall seconds and peak resident kilobytes of one run."""
    with open(os.devnull, "wb") as sink:
        before = time.perf_counter()
        proc = subprocess.Popen(command, cwd=cwd, stdout=sink, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - before
    if status != 0:
        sys.exit(f"{command} failed with status {status}")
    return seconds, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--records", type=int, default=4_000_000)
    ap.add_argument("--work", default="/tmp/kvbench-export")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--repeat", type=int, default=7)
    args = ap.parse_args()
    kvdbm = os.path.join(args.build, "kvdbm")
    big = database(args.work, args.records)
    small = database(args.work, args.records // 4)

    commands = {"cat": ["cat", "KORVA.DAT"], "json": [kvdbm, "/EXPORT:JSON"],
                "csv": [kvdbm, "/EXPORT:CSV"]}
    times = {name: [] for name in commands}
    peaks = {}
    for name, command in commands.items():  # one warm-up each: the file in the page cache
        timed(command, big)
    for _ in range(args.repeat):
        for name, command in commands.items():
            seconds, peak = timed(command, big)
            times[name].append(seconds)
            peaks[name] = max(peaks.get(name, 0), peak)
    small_peaks = {name: timed(commands[name], small)[1] for name in ("json", "csv")}

    base = statistics.median(times["cat"])
    size = os.path.getsize(os.path.join(big, "KORVA.DAT"))
    print(f"KORVA.DAT of {args.records} records ({size} bytes), median of {args.repeat} runs")
    print(f"  cat            {base:8.3f} s")
    for name in ("json", "csv"):
        t = statistics.median(times[name])
        print(f"  /EXPORT:{name.upper():5} {t:8.3f} s   {t / base:5.2f} x cat (goal <= 3)   "
              f"peak {peaks[name] / 1024:6.1f} MiB ({small_peaks[name] / 1024:.1f} MiB for "
              f"{args.records // 4} records)")
    print(f"  ({os.cpu_count()} processors; load {os.getloadavg()[0]:.1f})")


if __name__ == "__main__":
    main()
