#!/usr/bin/python3
"""The door's Zippy search for a rare text against the machine's own
substring search.

Uses the log and the type-1 board of bench/profile_bench.py (LINES lines in
WORK, one upload of a rare file near the end) and times the search for that
file's name, from the Enter after the text to the count line, wall clock,
the best of REPEAT runs:

  A  the sysop in local utility mode, the door drawing its screen on a
     terminal (a pseudo-terminal this script reads);
  B  a remote caller on a socket, with no sysop terminal attached (the local
     screen is kept in memory only);
  C  a remote caller, the door drawing its local screen on the sysop's
     terminal as well.

Baselines, in the same run: rg -F -c TEXT (it maps the log) and rg --no-mmap
-F -c TEXT, whole processes. The door and ripgrep run on the first of the
given cores (--cores); this script, the caller and the sysop's terminal, on
the others.

usage: zippy_bench.py [--lines N] [--work DIR] [--build DIR] [--repeat N] [--cores LIST]
"""
import argparse
import os
import sys
import time

import pexpect

import bench_runs
import profile_bench

TEXT = "RARE0001"
ZIPPY_PROMPT = profile_bench.ZIPPY_PROMPT
DONE = "matches for %s" % TEXT


def local_run(board, cores, machine):
    """Seconds from the search text's Enter to the count line on the
    sysop's screen, in local utility mode."""
    own = os.sched_getaffinity(0)
    cores.rest().pin()
    child = pexpect.spawn("taskset", ["-c", cores.one().text(), board.korva, board.config_path, "/L"],
                          cwd=str(board.door_dir), dimensions=(25, 80),
                          env=dict(board.env(), TERM="ansi"))
    child.delaybeforesend = None  # pexpect would sleep 50 ms before each send
    try:
        child.expect_exact(profile_bench.COMMAND_PROMPT, timeout=30)
        child.send("Z\r")
        child.expect_exact(ZIPPY_PROMPT, timeout=30)
        child.send(TEXT)
        time.sleep(0.2)
        cpu_before, _ = profile_bench.door_figures(child.pid)
        machine.before()
        start = time.perf_counter()
        child.send("\r")
        child.expect(r"matches for %s (found|were)" % TEXT, timeout=600)
        wall = time.perf_counter() - start
        cpu, peak = profile_bench.door_figures(child.pid)
        machine.after(wall, cpu - cpu_before)
        return bench_runs.Run(wall, cpu - cpu_before, peak)
    finally:
        child.close(force=True)
        os.sched_setaffinity(0, own)


def remote_run(board, cores, machine, console):
    # Expert mode: no menu between the searches.
    setup = [("X\r", "Expert mode is now ON"), ("Z\r", ZIPPY_PROMPT)]
    return profile_bench.remote_request(board, cores, machine, setup, TEXT, DONE, console)


def measure(inputs, cores, machine, repeat):
    """The three runs of the search, as Series by their letters."""
    board = inputs.type1
    once = {"A": lambda: local_run(board, cores, machine),
            "B": lambda: remote_run(board, cores, machine, False),
            "C": lambda: remote_run(board, cores, machine, True)}
    return {k: bench_runs.repeat(repeat, bench_runs.nothing, f) for k, f in once.items()}


NAMES = {"A": "A  Zippy, local utility mode, screen drawn",
         "B": "B  Zippy, remote caller, no local screen",
         "C": "C  Zippy, remote caller, local screen drawn"}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--work", default=os.path.join(profile_bench.HERE, "data", "door"))
    parser.add_argument("--build", default=os.path.join(profile_bench.ROOT, "build", "release"))
    parser.add_argument("--repeat", type=int, default=3)
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores.one())
    inputs = profile_bench.DoorInputs(profile_bench.short_work(args.work),
                                      os.path.abspath(args.build), args.lines, args.records)
    try:
        bench_runs.warm(inputs.log)
        rg = profile_bench.ripgrep(inputs.log, TEXT, cores, machine, args.repeat)
        runs = measure(inputs, cores, machine, args.repeat)
    finally:
        inputs.remove()
    table = bench_runs.Table(f"Zippy for {TEXT} over {args.lines} lines; door and rg on "
                             f"{cores.one().describe()}", machine)
    for key, series in runs.items():
        for name, baseline in rg.items():
            table.add(f"{NAMES[key]}, vs {name}", series, name, baseline, 1.0)
    print("\n" + table.text())


if __name__ == "__main__":
    sys.exit(main())
