#!/usr/bin/python3
"""The speed table of kvdbm and of the door's log scans, each row against a
baseline measured in the same run on the same cores, with the goal beside it:

  /UPDATE /EVENT, new database, 20M lines, 10k / 200k / 2M names  vs wc -l LOG    goal 2 / 2.5 / 4
  /UPDATE /EVENT, new database, 2M lines, 100k names (a dense log
      ending before today)                                        vs wc -l LOG    goal 3
  /UPDATE /EVENT /NOBAK, 100k new lines into 5M records           vs cp KORVA.DAT goal 1.3 (keep)
  /UPDATE /EVENT, the same with the backup (the last one's there) vs cp KORVA.DAT goal 1.3
  /TOP /EVENT, 5M records                                         vs cat KORVA.DAT goal 1.3
  /EXPORT:JSON, /EXPORT:CSV, 4M records                           vs cat KORVA.DAT goal 2 / 2
  door profile, type 1, rare file, 10M lines, 1 core              vs rg -F -c     goal 1.0
  Zippy, the same log, remote caller / local screen drawn, 1 core vs rg -F -c     goal 1.0

The +100k rows are a day's update: the run with the backup replaces the last
run's KORVA.BAK.

Every command runs on the cores given by --cores (default: those this run
may use), the program and its baseline alike; the door's rows and ripgrep on
the first of them (the script, as the caller, on the others). Wall time
against wall time, each the best of REPEAT runs with the range of all runs
beside it; the ratio of processor times (user + system) and the program's
peak memory, both from the process itself (wait4), beside that. Inputs are
in the page cache. After the /UPDATE rows, the cost per line and per
distinct name from a least-squares fit over them (time = fixed + a * lines
+ b * names), and the memory a distinct name takes. The load average is
printed beside the table, with a warning when the machine was busy.

The logs (bench/gen_log.py) and databases are generated into bench/data
(git-ignored) and kept for the next run. Uses the release build
($KORVA_BUILD, default build/release).

usage: bench/update_table.py [--cores 12,13] [--repeat N]
                             [--rows update,dense,incremental,top,export,door]
"""
import argparse
import datetime
import os
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
DATA = HERE / "data"
sys.path.insert(0, str(REPO / "tools"))
sys.path.insert(0, str(HERE))

from board_builder import Board  # noqa: E402
import bench_runs  # noqa: E402
from bench_runs import ManagerBoard, incremental_inputs, nothing, warm  # noqa: E402

PY = "/usr/bin/python3"
UPDATE_GOALS = {10_000: 2, 200_000: 2.5, 2_000_000: 4}


def short(n):
    return f"{n // 1_000_000}M" if n % 1_000_000 == 0 else f"{n // 1000}k" if n % 1000 == 0 else str(n)


def make_log(lines, names, start=None, days=None, tag=""):
    path = DATA / f"log_{short(lines)}_{short(names)}{tag}.txt"
    if not path.exists():
        print(f"(writing {path.name})", flush=True)
        extra = (["--start", start] if start else []) + (["--days", str(days)] if days else [])
        subprocess.run([PY, HERE / "gen_log.py", "--lines", str(lines), "--files", str(names),
                        *extra, "--out", str(path) + ".part"], check=True)
        os.rename(str(path) + ".part", path)
    return path


def dense_log():
    """2M lines and 100k names over the 30 days that end the day before
    yesterday (every line counts)."""
    start = datetime.date.today() - datetime.timedelta(days=32)
    return make_log(2_000_000, 100_000, start.isoformat(), 30, f"_dense_{start:%Y%m%d}")


def make_database(records):
    path = DATA / f"db_{short(records)}.dat"
    names = DATA / f"db_{short(records)}.names"
    if not path.exists():
        print(f"(writing {path.name})", flush=True)
        subprocess.run([PY, HERE / "gen_database.py", str(path) + ".part", str(records)], check=True)
        data = Path(str(path) + ".part").read_bytes()
        names.write_text("\n".join(data[at:at + 12].decode("cp437").strip()
                                   for at in range(144, len(data), 48)) + "\n")
        os.rename(str(path) + ".part", path)
    return path, names


def make_incremental(records, new_lines):
    """A database of `records` records that has counted its log, and that log
    with `new_lines` lines more: nine in ten name stored files."""
    db, names = make_database(records)
    log = DATA / f"incremental_{short(records)}_{short(new_lines)}.txt"
    stored = DATA / f"incremental_{short(records)}_{short(new_lines)}.dat"
    if not stored.exists():
        print(f"(writing {log.name})", flush=True)
        incremental_inputs(db, names, log, stored, new_lines)
    return stored, log


def fit(points):
    """Least squares of time = c0 + c1 * lines + c2 * names."""
    if len(points) < 3:
        return None  # three unknowns
    xs = [(1.0, float(l), float(m)) for l, m, _ in points]
    m = [[sum(x[i] * x[j] for x in xs) for j in range(3)] +
         [sum(x[i] * t for x, (_, _, t) in zip(xs, points))] for i in range(3)]
    for c in range(3):  # Gauss-Jordan on the 3x3 normal equations
        p = max(range(c, 3), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        if abs(m[c][c]) < 1e-30:
            return None
        for r in range(3):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    return [m[i][3] / m[i][i] for i in range(3)]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--rows", default="update,dense,incremental,top,export,door")
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    rows = args.rows.split(",")
    cores = bench_runs.Cores(args.cores)
    build = Path(os.environ.get("KORVA_BUILD", REPO / "build" / "release")).resolve()
    DATA.mkdir(exist_ok=True)
    board = Board(DATA / "board", build=build)
    try:
        measure(args, rows, cores, build, board)
    finally:
        bench_runs.forget_short_root(board)


def measure(args, rows, cores, build, board):
    """The rows asked for, then the table."""
    # Its host files name the board by this run's short name. DOWNLOAD.TXT is
    # a link to a benchmark log: not written through.
    board.transfer_log.unlink(missing_ok=True)
    board.write()
    door = board.door_dir
    runs = ManagerBoard(board)
    machine = bench_runs.Machine(cores)
    table = bench_runs.Table(f"kvdbm and the door on {cores.describe()} (door rows: "
                             f"{cores.one().describe()}), best of {args.repeat}", machine)

    def best(prepare, cmd, on=cores, **kw):
        return bench_runs.best(args.repeat, prepare, cmd, on, machine=machine, **kw)

    def kvdbm(prepare, *switches):
        return best(prepare, runs.kvdbm(*switches), cwd=door, env=runs.env)

    def update_row(log, what, goal, points=None, names=0, lines=0):
        warm(log)
        runs.use_log(log)
        wc = best(nothing, ["wc", "-l", log])
        run = kvdbm(runs.clean, "/UPDATE", "/EVENT")
        table.add(what, run, "wc -l", wc, goal)
        if points is not None:
            points.append((lines, names, run.wall, run.cpu, run.peak_mb))

    points = []  # lines, names, wall, processor time, peak memory of each /UPDATE row
    if "update" in rows:
        for names, goal in UPDATE_GOALS.items():
            lines = 20_000_000
            update_row(make_log(lines, names), f"/UPDATE new, 20M lines, {short(names)} names", goal,
                       points, names, lines)
        (_, few, _, _, low), (_, many, _, _, high) = points[0], points[-1]
        print(f"memory: {(high - low) * 1048576 / (many - few):.0f} bytes a distinct name",
              flush=True)

    if "dense" in rows:
        update_row(dense_log(), "/UPDATE new, 2M lines, 100k names (dense, ends before today)", 3,
                   points, 100_000, 2_000_000)
    wall = fit([(l, m, w) for l, m, w, _, _ in points])
    cpu = fit([(l, m, c) for l, m, _, c, _ in points])
    if wall and cpu:
        print(f"fit over the /UPDATE rows: {wall[1] * 1e9:.1f} ns of wall time a line and "
              f"{wall[2] * 1e9:.1f} ns a distinct name ({cpu[1] * 1e9:.1f} and {cpu[2] * 1e9:.1f} ns "
              "of processor time)", flush=True)

    if "incremental" in rows:
        base, log = make_incremental(5_000_000, 100_000)
        runs.use_log(log)
        warm(base, log)
        copy = DATA / "copy.dat"
        cp = best(nothing, ["cp", base, copy])
        table.add("+100k lines into 5M records, /NOBAK", kvdbm(runs.stored(base), "/UPDATE", "/EVENT",
                                                              "/NOBAK"), "cp", cp, 1.3, "keep")
        table.add("+100k lines into 5M records, with the backup",
                  kvdbm(runs.stored(base, backup=True), "/UPDATE", "/EVENT"), "cp", cp, 1.3)
        copy.unlink(missing_ok=True)

    if "top" in rows:
        base, _ = make_database(5_000_000)
        shutil.copy(REPO / "sample" / "display" / "TOPTMP", door / "TOPTMP")
        runs.stored(base)()
        warm(runs.dat)
        with open(os.devnull, "wb") as sink:
            cat = best(nothing, ["cat", runs.dat], stdout=sink)
        table.add("/TOP, 5M records", kvdbm(nothing, "/TOP", "/EVENT"), "cat", cat, 1.3)

    if "export" in rows:
        import export_bench
        folder = export_bench.database(str(DATA / "export"), 4_000_000)
        series = export_bench.measure(folder, str(build), cores, machine, args.repeat)
        for name, goal in export_bench.GOALS.items():
            table.add(f"/EXPORT:{name.upper()}, 4M records", series[name], "cat", series["cat"], goal)

    if "door" in rows:
        import profile_bench
        import zippy_bench
        inputs = profile_bench.DoorInputs(profile_bench.short_work(DATA / "door"), build,
                                          10_000_000, 1_000_000)
        try:
            warm(inputs.log)
            rg = bench_runs.best(args.repeat, nothing, ["rg", "-F", "-c", profile_bench.RARE, inputs.log],
                                 cores.one(), machine=machine)
            profile = bench_runs.repeat(args.repeat, nothing,
                                        lambda: profile_bench.profile_run(inputs.type1, cores, machine))
            table.add("door profile, type 1, rare file, 10M lines, 1 core", profile, "rg -F -c", rg, 1.0)
            zippy = zippy_bench.measure(inputs, cores, machine, args.repeat)
            for key in ("B", "C", "A"):
                table.add(f"{zippy_bench.NAMES[key][3:]}, 10M lines, 1 core", zippy[key],
                          "rg -F -c", rg, 1.0)
        finally:
            inputs.remove()

    print("\n" + table.text())


if __name__ == "__main__":
    main()
