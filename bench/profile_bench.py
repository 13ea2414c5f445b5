#!/usr/bin/python3
"""The door's profile of a rare file against the machine's own substring search.

Builds in WORK (a short path: the log's path must fit KORVA.CNF) a transfer
log of LINES lines (bench/gen_log.py) with one upload of the rare file near
its end, and a board whose download area holds that file. A remote caller
on a socket (no sysop console) asks for the file's profile; the time runs
from the Enter after the name to the profile at the caller, wall clock, the
best of REPEAT runs:

  A  database type 1: the whole log is scanned; baselines rg -F -c NAME (it
     maps the log) and rg --no-mmap -F -c NAME (it reads the log through
     read() as the door does) over the same log, whole processes;
  B  database type 3, with a KORVA.DAT of RECORDS records (bench/
     gen_database.py) that holds the file and whose logOffset leaves the
     last 1% of the log; baseline: run A.

The door and ripgrep run on the first of the given cores (--cores); this
script, the caller, on the others. The door's processor time and peak memory
are its own (/proc while it waits at the next prompt).

usage: profile_bench.py [--lines N] [--records N] [--work DIR] [--build DIR]
                        [--repeat N] [--cores LIST]
"""
import argparse
import datetime
import os
import select
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import bench_runs  # noqa: E402
import harness  # noqa: E402
from board_builder import Board  # noqa: E402

RARE = "RARE0001.ZIP"
MARKER = "PROFILE-SHOWN"
COMMAND_PROMPT = "Command? "
NAME_PROMPT = "Profile which file? "
ZIPPY_PROMPT = "Search for? "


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


def make_board(work, build, database_type, log_path, extra=None):
    """A board for a remote caller of security 110 (Zippy allowed) whose
    download area holds the rare file; INFO ends with the marker."""
    board = Board(os.path.join(work, "board%d" % database_type), build=build)
    config = {"databaseType": database_type, "transferLogPath": log_path,
              "commandPrompt": COMMAND_PROMPT, "fileNamePrompt": NAME_PROMPT,
              "zippyPrompt": ZIPPY_PROMPT,
              "profileLogMode": 0, "privilegedSecurity": 100, "archiveInspection": 2,
              "unknownUploaderText": "NONE", **(extra or {})}
    board.write(config=config, drop={"colorGraphics": True, "ansiCapable": True},
                user={"securityLevel": 110, "pageLength": 23})
    board.add_file(RARE, b"R" * 4096)
    for name in os.listdir(board.door_dir):
        if name.startswith("INFO"):
            os.remove(os.path.join(board.door_dir, name))
    with open(os.path.join(board.door_dir, "INFO"), "wb") as f:
        f.write(b"@FILENAME@ by @UPLOADNAME@, @NUMBERDOWN@ downloads\r\n" + MARKER.encode() + b"\r\n")
    return board


def wait_sent(session, text, timeout):
    """Reads the caller's side of the socket until `text` came; the bytes go
    to no terminal emulator, which would be slower than the door. The sysop's
    console, when there is one, is read as it comes and passed over."""
    deadline = time.monotonic() + timeout
    mark = text.encode("cp437")
    received = b""
    fds = [fd for fd in (session.fd, session.console_fd) if fd is not None]
    while time.monotonic() < deadline:
        ready, _, _ = select.select(fds, [], [], 0.5)
        for fd in ready:
            try:
                data = os.read(fd, 1 << 16)
            except OSError:  # the terminal's other side closed
                data = b""
            if fd != session.fd:
                if not data:
                    fds.remove(fd)
                continue
            if not data:
                raise TimeoutError(text + " (the door ended)")
            received = received[-len(mark):] + data
            if mark in received:
                return
    raise TimeoutError(text)


def door_figures(pid):
    """Processor seconds and peak resident MB of the running door, its own."""
    with open(f"/proc/{pid}/schedstat") as f:  # nanoseconds; the door is one thread
        cpu = int(f.read().split()[0]) / 1e9
    peak = 0.0
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            peak = int(line.split()[1]) / 1024
    return cpu, peak


def remote_request(board, cores, machine, setup, request, done_text, console=False):
    """One remote caller's request timed from its last Enter to `done_text`
    at the caller: the door on cores.one(), this script on cores.rest().
    With `console`, the door draws its local screen on a terminal too."""
    own = os.sched_getaffinity(0)
    cores.rest().pin()
    s = harness.start([*cores.one().taskset(), board.korva, *board.door_args()], transport="socket",
                      env=dict(board.env(), TERM="ansi"), cwd=board.door_dir, console=console)
    try:
        wait_sent(s, COMMAND_PROMPT, 30)
        for text, reply in setup:
            s.send(text)
            wait_sent(s, reply, 30)
        s.send(request)
        time.sleep(0.2)
        cpu_before, _ = door_figures(s.proc.pid)
        machine.before()
        start = time.perf_counter()
        s.send("\r")
        wait_sent(s, done_text, 600)
        wall = time.perf_counter() - start
        cpu, peak = door_figures(s.proc.pid)
        machine.after(wall, cpu - cpu_before)
        return bench_runs.Run(wall, cpu - cpu_before, peak)
    finally:
        s.close()
        os.sched_setaffinity(0, own)


def profile_run(board, cores, machine):
    return remote_request(board, cores, machine, [("S\r", NAME_PROMPT)], RARE, MARKER)


def ripgrep(log_path, text, cores, machine, repeat):
    """rg -F -c and rg --no-mmap -F -c on cores.one(), or {} without rg."""
    if shutil.which("rg") is None:
        return {}
    return {name: bench_runs.best(repeat, bench_runs.nothing, ["rg", *flags, "-F", "-c", text, log_path],
                                  cores.one(), machine=machine)
            for name, flags in (("rg -F -c", ()), ("rg --no-mmap -F -c", ("--no-mmap",)))}


class DoorInputs:
    """The log and the two boards, made once in `work` (a short_work name);
    remove() takes away the short names in /tmp."""

    def __init__(self, work, build, lines, records):
        self.work = work
        self.log = os.path.join(work, "DOWNLOAD.TXT")
        generate_log(self.log, lines)
        self.type1 = make_board(work, build, 1, self.log)
        self.type3 = make_board(work, build, 3, self.log)
        dat = self.type3.door_dir / "KORVA.DAT"
        stamp = str(dat) + ".made"
        if not os.path.exists(stamp) or open(stamp).read() != "%d %d" % (lines, records):
            generate_database(str(dat), records, self.log)
            with open(stamp, "w") as f:
                f.write("%d %d" % (lines, records))

    def remove(self):
        for board in (self.type1, self.type3):
            bench_runs.forget_short_root(board)
        shutil.rmtree(os.path.dirname(self.work), ignore_errors=True)


def short_work(work):
    """`work` under a short name (a link in /tmp): the log's path must fit
    KORVA.CNF. The caller removes the link's folder."""
    import tempfile
    os.makedirs(work, exist_ok=True)
    alias = os.path.join(tempfile.mkdtemp(prefix="kv", dir="/tmp"), "d")
    os.symlink(os.path.abspath(work), alias)
    return alias


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--work", default=os.path.join(HERE, "data", "door"))
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--repeat", type=int, default=5)
    bench_runs.add_cores_switch(parser)
    args = parser.parse_args()
    cores = bench_runs.Cores(args.cores)
    machine = bench_runs.Machine(cores.one())
    inputs = DoorInputs(short_work(args.work), os.path.abspath(args.build), args.lines, args.records)
    try:
        bench_runs.warm(inputs.log)
        rg = ripgrep(inputs.log, RARE, cores, machine, args.repeat)
        type1 = bench_runs.repeat(args.repeat, bench_runs.nothing,
                                  lambda: profile_run(inputs.type1, cores, machine))
        type3 = bench_runs.repeat(args.repeat, bench_runs.nothing,
                                  lambda: profile_run(inputs.type3, cores, machine))
    finally:
        inputs.remove()
    size = os.path.getsize(os.path.join(args.work, "DOWNLOAD.TXT"))
    table = bench_runs.Table(f"log: {args.lines} lines, {size / 1e6:.0f} MB; door and rg on "
                             f"{cores.one().describe()}", machine)
    for name, series in rg.items():
        table.add(f"A  profile, type 1, remote caller, vs {name}", type1, name, series, 1.0)
    table.add("B  profile, type 3, remote caller, vs A", type3, "A", type1, 0.05)
    print("\n" + table.text())


if __name__ == "__main__":
    main()
