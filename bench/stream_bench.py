#!/usr/bin/python3
"""The door's memory while a caller keeps the line full.

For each transport the door waits at its command prompt; then the caller
sends one byte that is no command letter, without end, for SECONDS. In this
run and on this machine:

  before    the door's resident memory at the prompt (the baseline);
  after     its resident memory and its peak at the end of the stream.

Prints the bytes the door took and the ratio after / before (goal: 1.0, flat).

The door runs on the cores --cores gives (default: those this run may use);
the load average is printed under the table.

usage: stream_bench.py [--seconds N] [--build DIR] [--cores LIST]
"""
import argparse
import atexit
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tools"))

import harness  # noqa: E402
sys.path.insert(0, str(ROOT / "bench"))
import bench_runs  # noqa: E402
from board_builder import Board  # noqa: E402

PROMPT = "Your command? "


def memory_kib(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def stream(board, transport, seconds, cores):
    board.write_drop_file(comPort=1 if transport == "serial" else 0)
    s = harness.start([*cores.taskset(), board.korva, *board.door_args()], transport=transport,
                      env=harness.door_env(board, KORVA_CONSOLE="none"), cwd=board.door_dir,
                      com_port=1 if transport == "serial" else 0, console=False)
    try:
        s.wait_for(PROMPT.rstrip(), timeout=30)
        before = memory_kib(s.proc.pid, "VmRSS")
        sent = s.flood(b"#" * (1 << 30), seconds)
        after = memory_kib(s.proc.pid, "VmRSS")
        peak = memory_kib(s.proc.pid, "VmHWM")
        s.send(b"\r")
        s.wait_exit(120)
        return sent, before, after, peak
    finally:
        s.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--build", default=str(ROOT / "build" / "release"))
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)
    with tempfile.TemporaryDirectory() as tmp:
        board = Board(Path(tmp) / "board", build=args.build)
        atexit.register(bench_runs.forget_short_root, board)
        board.write(config={"commandPrompt": PROMPT, "databaseType": 1}, host={89: "30"})
        print(f"{args.seconds:.0f} s of a caller who never stops sending")
        print(f"{'transport':10} {'bytes taken':>14} {'before KiB':>11} {'after KiB':>10}"
              f" {'peak KiB':>9} {'after/before':>13}")
        for transport in harness.TRANSPORTS:
            sent, before, after, peak = stream(board, transport, args.seconds, cores)
            print(f"{transport:10} {sent:14d} {before:11d} {after:10d} {peak:9d}"
                  f" {after / before:13.2f}")
    print(machine.note())
    return 0


if __name__ == "__main__":
    sys.exit(main())
