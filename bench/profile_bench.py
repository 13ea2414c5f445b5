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

Each figure is the best of REPEAT runs. With the sysop's console (a terminal
the bench reads), the time runs from the start of the door to the profile on
its screen, start-up and the terminal's round trip included. Without a
console (KORVA_CONSOLE=none) it is the door's processor time until it waits
for the next command, against grep's processor time. Prints the ratios and
the door's peak memory in A, and the ratios of A without a console to
ripgrep on one core (rg -F -c, and rg --no-mmap -F -c, which reads the log
through read() as the door does), when ripgrep is installed.

usage: profile_bench.py [--lines N] [--records N] [--work DIR] [--build DIR]
"""
import argparse
import datetime
import os
import shutil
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
    if len(last) == 9:  # a user name with a comma
        del last[2]
    # One upload of the rare file, dated like the log's last line.
    with open(path, "ab") as f:
        f.write(b"(U),ANN SMITH,%s,%s,%s,Z,0,33600\r\n" % (last[2], last[3], RARE.encode()))
    with open(stamp, "w") as f:
        f.write(str(lines))


def log_day_and_seconds(line):
    """KORVA.DAT's day number and the seconds of a log line's date and time."""
    fields = line.split(b",")
    if len(fields) == 9:  # a user name with a comma
        del fields[2]
    month, day, year = (int(x) for x in fields[2].split(b"-"))
    year += 1900 if year >= 80 else 2000
    hours, minutes = (int(x) for x in fields[3].split(b":"))
    days = (datetime.date(year, month, day) - datetime.date(1979, 12, 31)).days
    return days, hours * 3600 + minutes * 60


def generate_database(path, records, log_path):
    subprocess.run([sys.executable, os.path.join(HERE, "gen_database.py"), path, str(records)],
                   check=True)
    size = os.path.getsize(log_path)
    with open(log_path, "rb") as f:
        first = f.readline()
        f.seek(size * 99 // 100 - 200)
        before = f.read(200).split(b"\r\n")[-2]  # the last line before the offset
        f.readline()
        offset = f.tell()
    # The header an update of the log up to the offset leaves: its first
    # date, and the date and time of the last line it counted.
    first_day, _ = log_day_and_seconds(first)
    last_day, last_seconds = log_day_and_seconds(before)
    with open(path, "r+b") as f:
        header = f.read(144)
        f.seek(118)
        f.write(struct.pack("<hhii", first_day, last_day, offset, last_seconds))
        # The rare file takes the place of the first record of its class.
        class_end = struct.unpack_from("<28i", header, 2)
        first = class_end[ord(RARE[0]) - 65]
        f.seek(144 + 48 * first)
        f.write(RARE.encode().ljust(12))
        f.write(b"BOB JONES".ljust(25))
    return offset


def write_config(build, board, database_type, log_path):
    text = "\n".join([
        "configFormat = 22",
        "databaseType = %d" % database_type,
        "transferLogPath = %s" % log_path,
        "unknownUploaderText = NONE",
        "profileLogMode = 0",
        "archiveInspection = 2",
    ]) + "\n"
    cnf = os.path.join(board, "KORVA.CNF")
    subprocess.run([os.path.join(build, "kvconf"), "write", "-", cnf], input=text.encode(),
                   check=True)


def make_board(build, work, database_type, log_path):
    board = os.path.join(work, "type%d" % database_type)
    os.makedirs(board, exist_ok=True)
    with open(os.path.join(board, "INFO"), "wb") as f:
        f.write(b"@FILENAME@ by @UPLOADNAME@, @NUMBERDOWN@ downloads\r\n" + MARKER.encode() + b"\r\n")
    write_config(build, board, database_type, log_path)
    return board


def run_door(build, board):
    """Seconds until the profile is on the screen, and the peak memory in KB."""
    usage = os.path.join(board, "usage.txt")
    child = pexpect.spawn("/usr/bin/time",
                          ["-o", usage, "-f", "%M", os.path.join(build, "korva"), "KORVA.CNF", RARE, "/L"],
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


def cpu_seconds(pid):
    """Processor time of a running process, in nanoseconds' precision."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def peak_memory_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def run_door_headless(build, board, log_size):
    """Processor seconds until the door waits for input, and its peak memory
    in KB; the door is stopped then, as nobody is there to type."""
    door = subprocess.Popen([*one_core(), os.path.join(build, "korva"), "KORVA.CNF", RARE, "/L"],
                            cwd=board,
                            env=dict(os.environ, KORVA_PROGRAM_DIR=board, KORVA_CONSOLE="none"),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    used, still = -1.0, 0
    while still < 5:
        time.sleep(0.02)
        now = cpu_seconds(door.pid)
        still = still + 1 if now == used and now > 0 else 0
        used = now
    peak_kb = peak_memory_kb(door.pid)
    read_bytes = next(int(line.split()[1]) for line in open("/proc/%d/io" % door.pid)
                      if line.startswith("rchar:"))
    assert read_bytes >= log_size, "the door stopped before reading the log (%d bytes)" % read_bytes
    door.kill()
    door.wait()
    return used, peak_kb


def best(runs, repeat):
    results = [runs() for _ in range(repeat)]
    return min(results, key=lambda r: r[0])


def grep_count(log_path, command=("grep", "-F", "-c")):
    """Wall and processor seconds of grep -F -c (or another counting search)."""
    start = time.perf_counter()
    grep = subprocess.Popen([*command, RARE, log_path], stdout=subprocess.DEVNULL)
    _, _, usage = os.wait4(grep.pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def one_core():
    """taskset for one processor this process may use (the last: other work
    on a shared machine is often pinned to the first ones). The door without
    a console and ripgrep run on it alike."""
    return ("taskset", "-c", str(max(os.sched_getaffinity(0))))


def ripgrep_baselines(log_path, repeat, search=grep_count):
    """The best wall and processor seconds of rg -F -c on one core, reading
    the log as it likes (a memory map) and through read() as the door does;
    None without ripgrep."""
    if shutil.which("rg") is None:
        return None
    result = {}
    for name, flags in (("rg -F -c", ()), ("rg --no-mmap -F -c", ("--no-mmap",))):
        runs = [search(log_path, (*one_core(), "rg", *flags, "-F", "-c")) for _ in range(repeat)]
        result[name] = (min(wall for wall, _ in runs), min(cpu for _, cpu in runs))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--work", default="/tmp/kvbench-profile")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    os.makedirs(args.work, exist_ok=True)
    log_path = os.path.join(args.work, "DOWNLOAD.TXT")
    generate_log(log_path, args.lines)
    type1 = make_board(build, args.work, 1, log_path)
    type3 = make_board(build, args.work, 3, log_path)
    offset = generate_database(os.path.join(type3, "KORVA.DAT"), args.records, log_path)
    log_size = os.path.getsize(log_path)

    grep_count(log_path)  # the log in the page cache for everyone
    grep_runs = [grep_count(log_path) for _ in range(args.repeat)]
    grep_time = min(wall for wall, _ in grep_runs)
    grep_cpu = min(cpu for _, cpu in grep_runs)
    door1_time, console_peak_kb = best(lambda: run_door(build, type1), args.repeat)
    door1_cpu, peak_kb = best(lambda: run_door_headless(build, type1, log_size), args.repeat)
    door3_time, _ = best(lambda: run_door(build, type3), args.repeat)
    door3_cpu, _ = best(lambda: run_door_headless(build, type3, log_size // 100), args.repeat)
    ripgrep = ripgrep_baselines(log_path, args.repeat)

    print("log: %d lines, %.0f MB; database: %d records, %.1f%% of the log after logOffset"
          % (args.lines, log_size / 1e6, args.records, 100.0 * (log_size - offset) / log_size))
    print("grep -F -c                    %7.3f s wall, %7.3f s processor" % (grep_time, grep_cpu))
    print("profile, type 1, console      %7.3f s wall       ratio to grep   %5.2f (goal <= 1)"
          % (door1_time, door1_time / grep_time))
    print("profile, type 1, no console   %7.3f s processor  ratio to grep   %5.2f (goal <= 1)"
          % (door1_cpu, door1_cpu / grep_cpu))
    print("profile, type 3, console      %7.3f s wall       ratio to type 1 %5.3f (goal <= 0.05)"
          % (door3_time, door3_time / door1_time))
    print("profile, type 3, no console   %7.3f s processor  ratio to type 1 %5.3f (goal <= 0.05)"
          % (door3_cpu, door3_cpu / door1_cpu))
    print("peak memory, type 1           %7.1f MB with console, %.1f MB without (goal < 16)"
          % (console_peak_kb / 1024.0, peak_kb / 1024.0))
    if ripgrep is None:
        print("ripgrep (rg) not found: no ratios to it")
        return
    for name, (wall, cpu) in ripgrep.items():
        print("%-29s %7.3f s wall, %7.3f s processor, one core" % (name, wall, cpu))
        print("profile, type 1, no console   ratio to %-18s %5.2f (goal <= 1)"
              % (name, door1_cpu / cpu))


if __name__ == "__main__":
    main()
