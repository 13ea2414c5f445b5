#!/usr/bin/python3
"""/UPDATE /EVENT of a new database by two release builds, A and B, run in
turn (A, B, A, B, ...) on the same cores, so that a change of the machine's
load meets both alike; prints each build's best and median wall time and
B's ratio to A, beside `wc -l` of the same log.

usage: bench/update_ab.py --a BUILD_A --b BUILD_B [--cores 12,13] [--repeat N] LOG...
"""
import argparse
import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tools"))
sys.path.insert(0, str(HERE))

from board_builder import Board  # noqa: E402
import bench_runs  # noqa: E402
from bench_runs import ManagerBoard, nothing, warm  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True, type=Path, help="baseline build directory")
    parser.add_argument("--b", required=True, type=Path, help="build measured against it")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("logs", nargs="+", type=lambda p: Path(p).resolve())
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)
    data = HERE / "data"
    data.mkdir(exist_ok=True)
    boards = {k: Board(data / f"board_{k}", build=getattr(args, k).resolve()) for k in "ab"}
    try:
        for board in boards.values():
            board.transfer_log.unlink(missing_ok=True)
            board.write()
        print(f"on {cores.describe()}, {args.repeat} runs each, interleaved")
        for log in args.logs:
            warm(log)
            walls = {"a": [], "b": [], "wc": []}
            for _ in range(args.repeat):
                walls["wc"].append(bench_runs.run(["wc", "-l", log], cores, machine=machine).wall)
                for k, board in boards.items():
                    runs = ManagerBoard(board)
                    runs.use_log(log)
                    runs.clean()
                    walls[k].append(bench_runs.run(runs.kvdbm("/UPDATE", "/EVENT"), cores,
                                                   machine=machine, cwd=runs.door,
                                                   env=runs.env).wall)
            wc = min(walls["wc"])
            a, b = min(walls["a"]), min(walls["b"])
            print(f"{log.name}: A {a:.3f}s ({a / wc:.2f} x wc -l), B {b:.3f}s ({b / wc:.2f} x wc -l);"
                  f" B/A best {b / a:.3f}, median "
                  f"{statistics.median(walls['b']) / statistics.median(walls['a']):.3f}", flush=True)
    finally:
        for board in boards.values():
            bench_runs.forget_short_root(board)


if __name__ == "__main__":
    main()
