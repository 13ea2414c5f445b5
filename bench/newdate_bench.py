#!/usr/bin/python3
"""/NEWDATE on a database of RECORDS records (default 1,000,000) against `cp`
of that database, in this run and on this machine.

Builds a board in WORK with a KORVA.DAT from bench/gen_database.py, then:

  baseline  cp KORVA.DAT to a copy in WORK (best of REPEAT);
  newdate   kvdbm /NEWDATE on a pseudo-terminal: from the start of the
            program to its exit, with the new date typed as soon as the
            field shows (best of REPEAT); and the part after the date was
            typed (the change itself and the exit).

Both run on the cores given by --cores (default: those this run may use),
wall time against wall time. Prints both times and the ratios (the goal is
newdate <= 3 x cp) and the load average.

usage: newdate_bench.py [--records N] [--work DIR] [--build DIR] [--repeat N] [--cores LIST]
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import time

import pexpect

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from manager_board import host_config, korva_cnf  # noqa: E402
import bench_runs  # noqa: E402


def best(times):
    return min(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--records", type=int, default=1_000_000)
    ap.add_argument("--work", default=os.path.join(HERE, "data", "newdate"))
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--repeat", type=int, default=5)
    bench_runs.add_cores_switch(ap)
    args = ap.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)

    kvdbm = os.path.join(args.build, "kvdbm")
    os.makedirs(args.work, exist_ok=True)
    db = os.path.join(args.work, "KORVA.DAT")
    stamp = db + ".records"
    if not (os.path.exists(stamp) and open(stamp).read() == str(args.records)):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_database.py"), db,
                        str(args.records)], check=True)
        with open(stamp, "w") as f:
            f.write(str(args.records))
    os.environ.setdefault("KORVA_BUILD", args.build)  # its kvconf writes KORVA.CNF
    with open(os.path.join(args.work, "KORVA.CNF"), "wb") as f:
        f.write(korva_cnf(3))
    with open(os.path.join(args.work, "PCBOARD.DAT"), "wb") as f:
        f.write(host_config(os.path.join(args.work, "CALLER")))
    size = os.path.getsize(db)

    copy = os.path.join(args.work, "COPY.DAT")
    def no_copy():
        if os.path.exists(copy):
            os.remove(copy)
    cp_times = [r.wall for r in bench_runs.best(args.repeat, no_copy, ["cp", db, copy], cores,
                                               machine=machine).runs]
    os.remove(copy)

    env = dict(os.environ, PCBDAT=os.path.join(args.work, "PCBOARD.DAT"))
    env.pop("KORVA_CONSOLE", None)
    run_times, change_times = [], []
    for i in range(args.repeat):
        date = "01-%02d-95" % (i + 1)
        t = time.perf_counter()
        child = pexpect.spawn("taskset", ["-c", cores.text(), kvdbm, "/NEWDATE"], cwd=args.work, env=env,
                              dimensions=(25, 80), timeout=30)
        child.delaybeforesend = None  # pexpect would sleep 50 ms before each send
        child.expect("MM-DD-YY")
        child.expect("\\? ")
        typed = time.perf_counter()
        child.send(date + "\r")
        child.expect(pexpect.EOF)
        end = time.perf_counter()
        child.close()
        run_times.append(end - t)
        change_times.append(end - typed)
        with open(db, "rb") as f:
            f.seek(118)
            day = struct.unpack("<h", f.read(2))[0]
        if day != 5480 + i:
            sys.exit(f"/NEWDATE did not store {date} (day {day})")

    cp_t, run_t, change_t = best(cp_times), best(run_times), best(change_times)
    print(f"database: {args.records} records, {size} bytes")
    print(f"cp:                     {cp_t * 1000:8.1f} ms")
    print(f"kvdbm /NEWDATE run:     {run_t * 1000:8.1f} ms  ratio {run_t / cp_t:5.2f} x cp")
    print(f"  after the date typed: {change_t * 1000:8.1f} ms  ratio {change_t / cp_t:5.2f} x cp")
    print("goal: at most 3 x cp:", "met" if run_t <= 3 * cp_t else "MISSED")
    print(machine.note())


if __name__ == "__main__":
    main()
