#!/usr/bin/python3
"""Benchmarks of kvdbm's /UPDATE, /TOP and /PURGE, each against a baseline
measured on the same files in the same run:

  new database from a log of 5,000,000 lines, 200,000 files   vs  wc -l LOG
  100,000 new lines into a database of 1,000,000 records
  (a day's: the last run's backup is there)                   vs  cp KORVA.DAT
  an /UPDATE with nothing new on that database                vs  cp KORVA.DAT
  /TOP on the database                                        vs  cat KORVA.DAT
  /PURGE against 200,000 files in 180 directories and 20
  index files                                                 vs  find + cp

Each command and its baseline run on the cores given by --cores (default:
those this run may use); wall time against wall time, best of REPEAT runs
with the range beside it, the processor times' ratio and kvdbm's peak
memory (wait4) beside that, the load average under the table. Inputs are
generated into --work (kept for the next run) unless they are there. Uses
the release build ($KORVA_BUILD, default build/release).

usage: bench/run_benchmarks.py [--work DIR] [--repeat N] [--scale F] [--cores LIST]
"""
import argparse
import atexit
import os
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
sys.path.insert(0, str(REPO / "tools"))
sys.path.insert(0, str(HERE))

from board_builder import Board  # noqa: E402
import bench_runs  # noqa: E402
from bench_runs import ManagerBoard, incremental_inputs, nothing  # noqa: E402

PY = sys.executable


def generate(work, scale):
    """The inputs, made once."""
    lines, files, records = int(5_000_000 * scale), int(200_000 * scale), int(1_000_000 * scale)
    big = work / "big.log"
    if not big.exists():
        subprocess.run([PY, HERE / "gen_log.py", "--lines", str(lines), "--files", str(files),
                        "--out", big], check=True)
    db = work / "db.dat"
    names = work / "names.txt"
    if not db.exists():
        subprocess.run([PY, HERE / "gen_database.py", db, str(records)], check=True)
        data = db.read_bytes()
        names.write_text("\n".join(data[at:at + 12].decode("cp437").strip()
                                   for at in range(144, len(data), 48)) + "\n")
    update_log = work / "update.log"
    update_db = work / "update_db.dat"
    if not update_db.exists():
        # Lines counted before (2023), then 100,000 new ones: most name
        # stored files, some new files.
        incremental_inputs(db, names, update_log, update_db, int(100_000 * scale))
    area = work / "area.done"
    return big, db, names, update_log, update_db, area


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", default=str(HERE / "data" / "mgrupdate"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--scale", type=float, default=1.0, help="input sizes, 1 = as above")
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores)
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    build = Path(os.environ.get("KORVA_BUILD", REPO / "build" / "release"))
    big, db, names, update_log, update_db, area_done = generate(work, args.scale)

    board = Board(work / "b", build=build)
    atexit.register(bench_runs.forget_short_root, board)
    # Its host files name the board by this run's short name. DOWNLOAD.TXT is
    # a link to a benchmark log: not written through.
    board.transfer_log.unlink(missing_ok=True)
    board.write()
    door = board.door_dir
    dat = door / "KORVA.DAT"
    env = board.env(KORVA_CONSOLE="none")
    if not area_done.exists():
        per_dir = max(1, int(1000 * args.scale))
        subprocess.run([PY, HERE / "gen_download_area.py", "--names", names, "--per-dir",
                        str(per_dir), "--out", board.host_root], check=True)
        area_done.touch()
    shutil.copy(REPO / "sample" / "display" / "TOPTMP", door / "TOPTMP")

    runs = ManagerBoard(board)
    kvdbm, use_log, clean, stored = runs.kvdbm, runs.use_log, runs.clean, runs.stored
    table = bench_runs.Table(f"kvdbm on {cores.describe()}, best of {args.repeat}", machine)

    def best(prepare, cmd, **kw):
        return bench_runs.best(args.repeat, prepare, cmd, cores, machine=machine, **kw)

    def shell(text):
        return ["sh", "-c", text]

    def manager(prepare, *switches):
        return best(prepare, kvdbm(*switches), cwd=door, env=env)

    subprocess.run(f"cat {big} {db} {update_log} > /dev/null", shell=True, check=True)
    copy = work / "copy.dat"

    # 1. A new database from a long log.
    use_log(big)
    wc = best(nothing, ["wc", "-l", big])
    table.add("/UPDATE new database, 5M lines", manager(clean, "/UPDATE", "/EVENT"), "wc -l", wc, 3)
    # 2. New lines into a large database, with and without the backup.
    use_log(update_log)
    cp = best(nothing, ["cp", update_db, copy])
    # The manager flushes its new database to the disk before it replaces
    # the old one; this is the same copy made durable.
    cp_sync = bench_runs.best(args.repeat, os.sync, shell(f"cp {update_db} {copy} && sync {copy}"),
                              cores, machine=machine)
    table.add("/UPDATE 100k new lines, 1M records",
              manager(stored(update_db, backup=True), "/UPDATE", "/EVENT"), "cp", cp, 3)
    nobak = manager(stored(update_db), "/UPDATE", "/EVENT", "/NOBAK")
    table.add("/UPDATE 100k new lines, 1M records, /NOBAK", nobak, "cp", cp, 3)
    table.add("/UPDATE 100k new lines, 1M records, /NOBAK", nobak, "cp + sync", cp_sync, 3)
    # 3. Nothing new: the database just updated.
    stored(update_db)()
    bench_runs.run(kvdbm("/UPDATE", "/EVENT", "/NOBAK"), cores, cwd=door, env=env)
    updated = work / "updated.dat"
    shutil.copy(dat, updated)
    table.add("/UPDATE nothing new, 1M records",
              manager(stored(updated, backup=True), "/UPDATE", "/EVENT"), "cp", cp, 3)
    table.add("/UPDATE nothing new, 1M records, /NOBAK",
              manager(stored(updated), "/UPDATE", "/EVENT", "/NOBAK"), "cp", cp, 3)
    # 4. The top list.
    stored(db)()
    with open(os.devnull, "wb") as sink:
        cat = best(nothing, ["cat", dat], stdout=sink)
    table.add("/TOP, 1M records", manager(nothing, "/TOP", "/EVENT"), "cat", cat, 3)
    # 5. The purge.
    find_cp = best(nothing, shell(f"find {board.files_dir} -type f > /dev/null && cp {db} {copy}"))
    # Most records go: the purge's safety limit is confirmed with /FORCE.
    table.add("/PURGE 1M records, 200k files", manager(stored(db), "/PURGE", "/EVENT", "/FORCE"),
              "find + cp", find_cp, 3)
    purge = manager(stored(db), "/PURGE", "/EVENT", "/NOBAK", "/FORCE")
    table.add("/PURGE 1M records, 200k files, /NOBAK", purge, "find + cp", find_cp, 3)
    find_stat = best(nothing, shell(f"find {board.files_dir} -type f -printf '%s %t\\n' > /dev/null"
                                    f" && cp {db} {copy} && sync {copy}"))
    table.add("/PURGE 1M records, 200k files, /NOBAK", purge, "find with stat + cp + sync", find_stat, 3)
    print("\n" + table.text())
    kept = (dat.stat().st_size - 144) // 48
    print(f"(the purge kept {kept} records)")
    copy.unlink(missing_ok=True)


if __name__ == "__main__":
    main()
