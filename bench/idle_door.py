#!/usr/bin/python3
"""CPU cost of a caller who sits idle at the door's command prompt.

Two runs of the same door on the same board, caller on a pseudo-terminal:
  baseline  start-up, the command prompt, Enter, exit;
  idle      the same, with the caller idle at the prompt for N seconds.
The idle cost is the difference in CPU time (user + system) over the idle
seconds, as a share of one core; the goal is below 1%. A busy poll would
cost 100%.

The door runs on the cores --cores gives (default: those this run may use);
the load average is printed with the result.

    bench/idle_door.py [--seconds 60] [--cores LIST]     (KORVA_BUILD picks the build)
"""

import argparse
import atexit
import sys
import tempfile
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


def run(board, idle_seconds, cores):
    s = harness.start([*cores.taskset(), board.korva, *board.door_args()], transport="pty",
                      env=harness.door_env(board),
                      cwd=board.door_dir)
    try:
        s.wait_for(PROMPT, timeout=20)
        deadline = time.monotonic() + idle_seconds
        while time.monotonic() < deadline:
            s.pump(min(1.0, max(0.0, deadline - time.monotonic())))
        s.send("\r")
        return s.wait_exit_cpu(timeout=20)
    finally:
        s.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)
    with tempfile.TemporaryDirectory() as tmp:
        board = Board(Path(tmp) / "board")
        atexit.register(bench_runs.forget_short_root, board)
        # A long keyboard time-out, so the idle caller is not sent away.
        board.write(config={"commandPrompt": PROMPT, "databaseType": 1}, host={89: "30"})
        baseline = min(run(board, 0, cores) for _ in range(3))
        idle = run(board, args.seconds, cores)
    extra = max(0.0, idle - baseline)
    share = extra / args.seconds * 100
    print(f"start-up and exit:        {baseline * 1000:8.1f} ms CPU")
    print(f"same, idle {args.seconds:4.0f} s:       {idle * 1000:8.1f} ms CPU")
    print(f"idle cost:                {share:8.3f} % of one core (goal below 1 %)")
    print(f"idle CPU / start-up CPU:  {idle / baseline if baseline else float('inf'):8.2f}")
    print(machine.note())
    return 0 if share < 1.0 else 1


if __name__ == "__main__":
    sys.exit(main())
