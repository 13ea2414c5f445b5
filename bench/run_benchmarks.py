#!/usr/bin/python3
"""Benchmarks of kvdbm's /UPDATE, /TOP and /PURGE, each against a baseline
measured on the same files in the same run:

  new database from a log of 5,000,000 lines, 200,000 files   vs  wc -l LOG
  100,000 new lines into a database of 1,000,000 records      vs  cp KORVA.DAT
  an /UPDATE with nothing new on that database                vs  cp KORVA.DAT
  /TOP on the database                                        vs  cat KORVA.DAT
  /PURGE against 200,000 files in 180 directories and 20
  index files                                                 vs  find + cp

Prints each time, the ratio to its baseline and kvdbm's peak memory. Inputs
are generated into --work (kept for the next run) unless they are there.
Uses the release build ($KORVA_BUILD, default build/release).

usage: bench/run_benchmarks.py [--work DIR] [--repeat N] [--scale F]
"""
import argparse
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
from bench_runs import ManagerBoard, best, incremental_inputs, timed  # noqa: E402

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
    parser.add_argument("--work", default="/tmp/kvb-mgrupdate")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--scale", type=float, default=1.0, help="input sizes, 1 = as above")
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    build = Path(os.environ.get("KORVA_BUILD", REPO / "build" / "release"))
    big, db, names, update_log, update_db, area_done = generate(work, args.scale)

    board = Board(work / "b", build=build)
    if not (board.door_dir / "KORVA.CNF").exists():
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

    results = []

    def report(what, measured, baseline_name, baseline, goal):
        ratio = measured[0] / baseline[0]
        results.append((what, measured, baseline_name, baseline, ratio, goal))
        print(f"{what:52s} {measured[0]:7.3f} s {measured[1]:6.1f} MB | {baseline_name:22s}"
              f" {baseline[0]:7.3f} s | ratio {ratio:5.2f} (goal <= {goal})", flush=True)

    nothing = lambda: None  # noqa: E731
    subprocess.run(f"cat {big} {db} {update_log} > /dev/null", shell=True, check=True)

    # 1. A new database from a long log.
    use_log(big)
    wc = best(args.repeat, nothing, ["wc", "-l", str(big)])
    report("/UPDATE new database, 5M lines", best(args.repeat, clean, kvdbm("/UPDATE", "/EVENT"),
                                                  cwd=door, env=env), "wc -l log", wc, 3)
    # 2. New lines into a large database, with and without the backup.
    use_log(update_log)
    cp = best(args.repeat, nothing, ["cp", str(update_db), str(work / "copy.dat")])
    # The manager flushes its new database to the disk before it replaces
    # the old one; this is the same copy made durable.
    cp_sync = best(args.repeat, os.sync, f"cp {update_db} {work / 'copy.dat'} && sync {work / 'copy.dat'}")
    report("/UPDATE 100k new lines, 1M records", best(args.repeat, stored(update_db),
           kvdbm("/UPDATE", "/EVENT"), cwd=door, env=env), "cp KORVA.DAT", cp, 3)
    nobak = best(args.repeat, stored(update_db), kvdbm("/UPDATE", "/EVENT", "/NOBAK"), cwd=door,
                 env=env)
    report("/UPDATE 100k new lines, 1M records, /NOBAK", nobak, "cp KORVA.DAT", cp, 3)
    report("/UPDATE 100k new lines, 1M records, /NOBAK", nobak, "cp + sync KORVA.DAT", cp_sync, 3)
    # 3. Nothing new: the database just updated.
    stored(update_db)()
    timed(kvdbm("/UPDATE", "/EVENT", "/NOBAK"), cwd=door, env=env)
    updated = work / "updated.dat"
    shutil.copy(dat, updated)
    report("/UPDATE nothing new, 1M records", best(args.repeat, stored(updated),
           kvdbm("/UPDATE", "/EVENT"), cwd=door, env=env), "cp KORVA.DAT", cp, 3)
    report("/UPDATE nothing new, 1M records, /NOBAK", best(args.repeat, stored(updated),
           kvdbm("/UPDATE", "/EVENT", "/NOBAK"), cwd=door, env=env), "cp KORVA.DAT", cp, 3)
    # 4. The top list.
    stored(db)()
    cat = best(args.repeat, nothing, f"cat {dat} > /dev/null")
    report("/TOP, 1M records", best(args.repeat, nothing, kvdbm("/TOP", "/EVENT"), cwd=door,
                                    env=env), "cat KORVA.DAT", cat, 3)
    # 5. The purge.
    find_cp = best(args.repeat, nothing,
                   f"find {board.files_dir} -type f > /dev/null && cp {db} {work / 'copy.dat'}")
    # Most records go: the purge's safety limit is confirmed with /FORCE.
    report("/PURGE 1M records, 200k files", best(args.repeat, stored(db),
           kvdbm("/PURGE", "/EVENT", "/FORCE"), cwd=door, env=env), "find + cp", find_cp, 3)
    purge = best(args.repeat, stored(db), kvdbm("/PURGE", "/EVENT", "/NOBAK", "/FORCE"), cwd=door,
                 env=env)
    report("/PURGE 1M records, 200k files, /NOBAK", purge, "find + cp", find_cp, 3)
    find_stat = best(args.repeat, nothing, f"find {board.files_dir} -type f -printf '%s %t\\n' > /dev/null"
                     f" && cp {db} {work / 'copy.dat'} && sync {work / 'copy.dat'}")
    report("/PURGE 1M records, 200k files, /NOBAK", purge, "find with stat + cp + sync", find_stat, 3)
    kept = (dat.stat().st_size - 144) // 48
    print(f"(the purge kept {kept} records)")
    (work / "copy.dat").unlink(missing_ok=True)


if __name__ == "__main__":
    main()
