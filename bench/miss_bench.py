#!/usr/bin/python3
"""What a profile request for a name in no download area costs the node.

A board with one download area of FILES files, named in small letters as a
Linux upload directory may hold them; the door (door mode, a caller on a
socket, release build) asked MISSES times in a row for names that are in no
area, as fast as a caller types. Each miss has to look for the name in every
case the disk might hold it in. In this run and on this machine:

  miss      the door's processor time per request, prompt and refusal included;
  baseline  `ls -f` of the area: the processor time of reading the directory
            once, which is what every miss cost when each read the directory.

Both are processor times by their nature (a request's share of the door's
run), measured on the first of the cores --cores gives (default: those this
run may use). Prints the ratio (goal: well below 1, a miss far cheaper than
a listing) and the load average.

usage: miss_bench.py [--files N] [--misses N] [--work DIR] [--build DIR] [--cores LIST]
"""
import argparse
import atexit
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tools"))

import harness  # noqa: E402
sys.path.insert(0, str(ROOT / "bench"))
import bench_runs  # noqa: E402
from board_builder import Board  # noqa: E402

PROMPT = "Your command? "
NAME_PROMPT = b"(Enter)=none?"
REFUSED = b"not found on disk!"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def make_area(board, files):
    area = board.files_dir / board.areas[0]
    area.mkdir(parents=True, exist_ok=True)
    stamp = area / ".files"
    if stamp.exists() and stamp.read_text() == str(files):
        return area
    for i in range(files):
        fd = os.open(area / f"f{i:07d}.zip", os.O_CREAT | os.O_WRONLY, 0o644)
        os.close(fd)
    stamp.write_text(str(files))
    return area


def listing_seconds(area, cores, machine):
    return bench_runs.run(["ls", "-f", area], cores, machine=machine).cpu


def request(s, name):
    """Types a name at the file-name prompt; back at that prompt after the
    refusal."""
    mark = len(s.caller.raw)
    s.send(f"{name}\r")
    deadline = time.monotonic() + 60
    while True:
        sent = bytes(s.caller.raw[mark:])
        refused = sent.find(REFUSED)
        if refused >= 0 and sent.find(NAME_PROMPT, refused) >= 0:
            return
        if time.monotonic() > deadline:
            raise SystemExit(f"no refusal for {name}:\n{s.caller.text()}")
        s.pump(0.005)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--misses", type=int, default=200)
    parser.add_argument("--work", default=str(ROOT / "bench" / "data" / "miss"))
    parser.add_argument("--build", default=str(ROOT / "build" / "release"))
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores).one()
    machine = bench_runs.Machine(cores)

    board = Board(Path(args.work) / "board", build=args.build)
    atexit.register(bench_runs.forget_short_root, board)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1, "profileLogMode": 0},
                user={"securityLevel": 110})
    area = make_area(board, args.files)
    listing = min(listing_seconds(area, cores, machine) for _ in range(5))

    s = harness.start([*cores.taskset(), board.korva, *board.door_args()], transport="socket",
                      env=harness.door_env(board, KORVA_CONSOLE="none"), cwd=board.door_dir,
                      console=False)
    try:
        s.wait_for(PROMPT.rstrip(), timeout=30)
        s.send("S\r")
        request(s, "NOSUCH00.ZIP")  # the first one may read the directory
        before = cpu_seconds(s.proc.pid)
        for i in range(args.misses):
            request(s, f"MISS{i:04d}.ZIP")
        per_miss = (cpu_seconds(s.proc.pid) - before) / args.misses
        s.send("\r\r")  # out of the prompt, out of the door
        s.wait_exit(10)
    finally:
        s.close()

    print(f"area: {args.files} files; {args.misses} requests for names in no area")
    print(f"ls -f of the area     {listing * 1000:9.3f} ms processor")
    print(f"door, per miss        {per_miss * 1000:9.3f} ms processor")
    print(f"miss / listing        {per_miss / listing if listing else float('inf'):9.4f}"
          " (goal: well below 1)")
    print(machine.note())
    return 0


if __name__ == "__main__":
    sys.exit(main())
