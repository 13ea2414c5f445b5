#!/usr/bin/python3
"""The door's profile of a rare file against the machine's own substring search.

Builds a board in WORK (a short path: the log's path must fit KORVA.CNF),
a transfer log of LINES lines (bench/gen_log.py) with one upload of the rare
file near its end, and a KORVA.DAT of RECORDS records (bench/gen_database.py)
that holds the file and whose logOffset leaves the last 1% of the log. Then,
in this run and on this machine:

  A  the door (local utility mode, database type 1: the whole log scanned)
     profiles the file; baseline: grep -F -c NAME over the same log;
  B  the same profile with database type 3; baseline: run A.

Each time is the best of REPEAT runs, from the start of the door to the
profile on its screen. Prints the ratios and the door's peak memory in A.

usage: profile_bench.py [--lines N] [--records N] [--work DIR] [--build DIR]
"""
import argparse
import os
import struct
import subprocess
import sys
import time

import pexpect

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RARE = "RARE0001.ZIP"
MARKER = "PROFILE-SHOWN"


def generate_log(path, lines):
    stamp = path + ".lines"
    if os.path.exists(stamp) and open(stamp).read() == str(lines):
        return
    subprocess.run([sys.executable, os.path.join(HERE, "gen_log.py"), "--lines", str(lines),
                    "--files", str(max(1000, lines // 50)), "--out", path], check=True)
    with open(path, "rb") as f:
        f.seek(-200, os.SEEK_END)
        last = f.read().split(b"\r\n")[-2].split(b",")
    # One upload of the rare file, dated like the log's last line.
    with open(path, "ab") as f:
        f.write(b"(U),ANN SMITH,%s,%s,%s,Z,0,33600\r\n" % (last[2], last[3], RARE.encode()))
    with open(stamp, "w") as f:
        f.write(str(lines))


def generate_database(path, records, log_path):
    subprocess.run([sys.executable, os.path.join(HERE, "gen_database.py"), path, str(records)],
                   check=True)
    size = os.path.getsize(log_path)
    with open(log_path, "rb") as f:
        f.seek(size * 99 // 100)
        f.readline()
        offset = f.tell()
    with open(path, "r+b") as f:
        header = f.read(144)
        f.seek(122)
        f.write(struct.pack("<i", offset))
        # The rare file takes the place of the first record of its class.
        class_end = struct.unpack_from("<28i", header, 2)
        first = class_end[ord(RARE[0]) - 65]
        f.seek(144 + 48 * first)
        f.write(RARE.encode().ljust(12))
        f.write(b"BOB JONES".ljust(25))
    return offset


def write_config(board, database_type, log_path):
    text = "\n".join([
        "configFormat = 22",
        "databaseType = %d" % database_type,
        "transferLogPath = %s" % log_path,
        "unknownUploaderText = NONE",
        "profileLogMode = 0",
        "archiveInspection = 2",
    ]) + "\n"
    cnf = os.path.join(board, "KORVA.CNF")
    subprocess.run([os.path.join(ROOT_BUILD, "kvconf"), "write", "-", cnf], input=text.encode(),
                   check=True)


def make_board(work, database_type, log_path):
    board = os.path.join(work, "type%d" % database_type)
    os.makedirs(board, exist_ok=True)
    with open(os.path.join(board, "INFO"), "wb") as f:
        f.write(b"@FILENAME@ by @UPLOADNAME@, @NUMBERDOWN@ downloads\r\n" + MARKER.encode() + b"\r\n")
    write_config(board, database_type, log_path)
    return board


def run_door(board):
    """Seconds until the profile is on the screen, and the peak memory in KB."""
    usage = os.path.join(board, "usage.txt")
    child = pexpect.spawn("/usr/bin/time",
                          ["-o", usage, "-f", "%M", os.path.join(ROOT_BUILD, "korva"), "KORVA.CNF", RARE, "/L"],
                          cwd=board, dimensions=(25, 80),
                          env=dict(os.environ, TERM="ansi", KORVA_PROGRAM_DIR=board))
    start = time.perf_counter()
    child.expect(MARKER, timeout=600)
    elapsed = time.perf_counter() - start
    # Enter at every prompt until the door ends (the command loop ends on an
    # empty command).
    for _ in range(20):
        child.send("\r")
        if child.expect([pexpect.EOF, pexpect.TIMEOUT], timeout=2) == 0:
            break
    child.close(force=True)
    with open(usage) as f:
        peak_kb = int(f.read().split()[-1])
    return elapsed, peak_kb


def best(runs, repeat):
    results = [runs() for _ in range(repeat)]
    return min(results, key=lambda r: r[0])


def grep_count(log_path):
    start = time.perf_counter()
    subprocess.run(["grep", "-F", "-c", RARE, log_path], stdout=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start, 0


def main():
    global ROOT_BUILD
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--work", default="/tmp/kvbench")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    ROOT_BUILD = os.path.abspath(args.build)

    os.makedirs(args.work, exist_ok=True)
    log_path = os.path.join(args.work, "DOWNLOAD.TXT")
    generate_log(log_path, args.lines)
    type1 = make_board(args.work, 1, log_path)
    type3 = make_board(args.work, 3, log_path)
    offset = generate_database(os.path.join(type3, "KORVA.DAT"), args.records, log_path)
    log_size = os.path.getsize(log_path)

    grep_count(log_path)  # the log in the page cache for everyone
    grep_time, _ = best(lambda: grep_count(log_path), args.repeat)
    door1_time, peak_kb = best(lambda: run_door(type1), args.repeat)
    door3_time, _ = best(lambda: run_door(type3), args.repeat)

    print("log: %d lines, %.0f MB; database: %d records, %.1f%% of the log after logOffset"
          % (args.lines, log_size / 1e6, args.records, 100.0 * (log_size - offset) / log_size))
    print("grep -F -c          %8.3f s" % grep_time)
    print("profile, type 1     %8.3f s   ratio to grep    %.2f  (goal <= 1)" % (door1_time, door1_time / grep_time))
    print("profile, type 3     %8.3f s   ratio to type 1  %.3f (goal <= 0.05)" % (door3_time, door3_time / door1_time))
    print("peak memory, type 1 %8.1f MB  (goal < 16)" % (peak_kb / 1024.0))


if __name__ == "__main__":
    main()
