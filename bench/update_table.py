#!/usr/bin/python3
"""The speed table of kvdbm's /UPDATE and /TOP and of the door's log scans,
each row against a baseline measured in the same run on the same cores:

  /UPDATE /EVENT, new database, L lines, N names   vs wc -l LOG       goal 3x (10k, 200k), 6x (2M)
  /UPDATE /EVENT, 100k new lines into 5M records   vs cp KORVA.DAT    goal 1.5x
  door profile, type 1, rare file, 10M lines       vs rg -F -c        goal 1.0x (rg on one core)
  Zippy, rare text, the same log                   vs rg -F -c        goal 1.0x (rg on one core)
  /TOP, 5M records                                 vs cat KORVA.DAT   goal 2x

Each row runs on 2 cores (taskset -c 0,1, baseline too) and on all the
cores this process may use; each figure is the best of REPEAT runs, with the
log or database in the page cache. Then, per core setting, the cost of
/UPDATE per line and per distinct name from a least-squares fit
(time = fixed + a * lines + b * names) over the sizes. kvdbm's peak memory
is printed beside each row.

The logs (bench/gen_log.py: 1M, 5M and 20M lines; 10k, 200k and 2M names,
wherever the names fit the lines) and databases are generated into
bench/data (git-ignored) and kept for the next run; the door rows run
bench/profile_bench.py and bench/zippy_bench.py on their own 10M-line log.
Uses the release build ($KORVA_BUILD, default build/release).

usage: bench/update_table.py [--lines 1M,5M,20M] [--names 10k,200k,2M] [--repeat N]
                             [--rows update,incremental,door,top] [--cores 2,all]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
DATA = HERE / "data"
sys.path.insert(0, str(REPO / "tools"))
sys.path.insert(0, str(HERE))

from board_builder import Board  # noqa: E402
from bench_runs import ManagerBoard, best, incremental_inputs  # noqa: E402

PY = "/usr/bin/python3"
UPDATE_GOALS = {10_000: 3, 200_000: 3, 2_000_000: 6}


def count(text):
    """1M, 200k, 2000 ... as a number."""
    scale = {"k": 1_000, "M": 1_000_000}
    return int(float(text[:-1]) * scale[text[-1]]) if text[-1] in scale else int(text)


def short(n):
    return f"{n // 1_000_000}M" if n % 1_000_000 == 0 else f"{n // 1000}k" if n % 1000 == 0 else str(n)


class Cores:
    """A core setting: the taskset prefix of its commands."""

    def __init__(self, name, cpus):
        self.name, self.cpus = name, cpus

    def wrap(self, cmd):
        return ["taskset", "-c", self.cpus, *cmd] if self.cpus else list(cmd)


def warm(*paths):
    for p in paths:
        with open(p, "rb") as f:
            while f.read(1 << 24):
                pass


def make_log(lines, names):
    path = DATA / f"log_{short(lines)}_{short(names)}.txt"
    if not path.exists():
        print(f"(writing {path.name})", flush=True)
        subprocess.run([PY, HERE / "gen_log.py", "--lines", str(lines), "--files", str(names),
                        "--out", str(path) + ".part"], check=True)
        os.rename(str(path) + ".part", path)
    return path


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


class Table:
    def __init__(self):
        self.rows = []

    def add(self, what, cores, measured, baseline_name, baseline, goal, peak=None):
        ratio = measured / baseline
        mark = "" if ratio <= goal else f"  misses by {ratio / goal:.1f}x"
        peak_text = f"{peak:7.1f} MB" if peak is not None else " " * 10
        line = (f"{what:46s} {cores.name:9s} {measured:8.3f} s  {baseline_name:14s} {baseline:7.3f} s"
                f"  ratio {ratio:6.2f}  goal {goal:<4}{peak_text}{mark}")
        self.rows.append(line)
        print(line, flush=True)


def fit(points):
    """Least squares of time = c0 + c1 * lines + c2 * names."""
    n = len(points)
    if n < 3:
        return None
    xs = [(1.0, float(l), float(m)) for l, m, _ in points]
    ata = [[sum(x[i] * x[j] for x in xs) for j in range(3)] for i in range(3)]
    atb = [sum(x[i] * t for x, (_, _, t) in zip(xs, points)) for i in range(3)]
    # Gauss-Jordan on the 3x3 normal equations.
    m = [row[:] + [b] for row, b in zip(ata, atb)]
    for c in range(3):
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
    parser.add_argument("--lines", default="1M,5M,20M")
    parser.add_argument("--names", default="10k,200k,2M")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--rows", default="update,incremental,door,top")
    parser.add_argument("--cores", default="2,all", help="the core settings: 2, all or both")
    args = parser.parse_args()
    rows = args.rows.split(",")
    build = Path(os.environ.get("KORVA_BUILD", REPO / "build" / "release")).resolve()
    DATA.mkdir(exist_ok=True)
    board = Board(DATA / "board", build=build)
    if not (board.door_dir / "KORVA.CNF").exists():
        board.write()
    door = board.door_dir
    dat = door / "KORVA.DAT"
    env = board.env(KORVA_CONSOLE="none")
    all_cores = len(os.sched_getaffinity(0))
    settings = [Cores("2 cores", "0,1"), Cores(f"{all_cores} cores", "")]
    chosen = args.cores.split(",")
    settings = [c for c, key in zip(settings, ("2", "all")) if key in chosen]
    table = Table()

    runs = ManagerBoard(board)
    use_log, clean, stored = runs.use_log, runs.clean, runs.stored

    def kvdbm(cores, *switches):
        return cores.wrap(runs.kvdbm(*switches))

    nothing = lambda: None  # noqa: E731

    if "update" in rows:
        points = {c.name: [] for c in settings}
        for lines in map(count, args.lines.split(",")):
            for names in map(count, args.names.split(",")):
                if names * 2 > lines:
                    continue  # every name is uploaded once at least
                log = make_log(lines, names)
                warm(log)
                use_log(log)
                for cores in settings:
                    wc = best(args.repeat, nothing, cores.wrap(["wc", "-l", str(log)]))
                    run = best(args.repeat, clean, kvdbm(cores, "/UPDATE", "/EVENT"), cwd=door, env=env)
                    points[cores.name].append((lines, names, run[0]))
                    table.add(f"/UPDATE new, {short(lines)} lines, {short(names)} names", cores, run[0],
                              "wc -l", wc[0], UPDATE_GOALS.get(names, 3), run[1])
        for name, pts in points.items():
            c = fit(pts)
            if c:
                print(f"fit, {name}: {c[1] * 1e9:.1f} ns per line, {c[2] * 1e9:.1f} ns per distinct name,"
                      f" {c[0] * 1e3:.1f} ms fixed", flush=True)

    if "incremental" in rows:
        base, log = make_incremental(5_000_000, 100_000)
        use_log(log)
        warm(base, log)
        for cores in settings:
            cp = best(args.repeat, nothing, cores.wrap(["cp", str(base), str(DATA / "copy.dat")]))
            nobak = best(args.repeat, stored(base), kvdbm(cores, "/UPDATE", "/EVENT", "/NOBAK"),
                         cwd=door, env=env)
            table.add("/UPDATE +100k lines into 5M records, /NOBAK", cores, nobak[0], "cp KORVA.DAT",
                      cp[0], 1.5, nobak[1])
            backup = best(args.repeat, stored(base), kvdbm(cores, "/UPDATE", "/EVENT"), cwd=door, env=env)
            table.add("/UPDATE +100k lines into 5M records, backup", cores, backup[0], "cp KORVA.DAT",
                      cp[0], 1.5, backup[1])
        (DATA / "copy.dat").unlink(missing_ok=True)

    if "top" in rows:
        base, _ = make_database(5_000_000)
        shutil.copy(REPO / "sample" / "display" / "TOPTMP", door / "TOPTMP")
        stored(base)()
        warm(dat)
        for cores in settings:
            cat = best(args.repeat, nothing, ["sh", "-c", " ".join(cores.wrap(["cat", str(dat)])) + " > /dev/null"])
            top = best(args.repeat, nothing, kvdbm(cores, "/TOP", "/EVENT"), cwd=door, env=env)
            table.add("/TOP, 5M records", cores, top[0], "cat KORVA.DAT", cat[0], 2, top[1])

    if "door" in rows:
        import profile_bench  # noqa: E402  (for the rare name both benchmarks search)
        work = DATA / "door"
        work.mkdir(exist_ok=True)
        # The log's path must fit KORVA.CNF: the benchmarks see the data
        # through a short name.
        alias = Path(tempfile.mkdtemp(prefix="kv", dir="/tmp")) / "d"
        alias.symlink_to(work)
        for cores in settings:
            found = {}
            for script, pattern in (("profile_bench.py", r"profile, type 1, no console\s+([\d.]+) s"),
                                    ("zippy_bench.py", r"B  Zippy, remote caller\s+([\d.]+) s")):
                out = subprocess.run(cores.wrap([PY, str(HERE / script), "--lines", "10000000",
                                                 "--work", str(alias), "--build", str(build),
                                                 "--repeat", str(args.repeat)]),
                                     capture_output=True, text=True, check=True).stdout
                m = re.search(pattern, out)
                found[script] = float(m.group(1)) if m else None
            log = work / "DOWNLOAD.TXT"
            warm(log)
            rg = best(args.repeat, nothing, ["taskset", "-c", "0", "rg", "-F", "-c", profile_bench.RARE, str(log)])
            if found["profile_bench.py"]:
                table.add("door profile, type 1, rare file, 10M lines", cores, found["profile_bench.py"],
                          "rg -F -c, 1 core", rg[0], 1.0)
            if found["zippy_bench.py"]:
                table.add("Zippy, rare text, 10M lines", cores, found["zippy_bench.py"], "rg -F -c, 1 core",
                          rg[0], 1.0)

    print("\n" + "\n".join(table.rows))


if __name__ == "__main__":
    main()
