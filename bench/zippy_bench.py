#!/usr/bin/python3
"""The door's Zippy search for a rare text against the machine's own
substring search.

Writes a transfer log of LINES lines in WORK (bench/gen_log.py, as the
profile benchmark does, with one upload of a rare file near the end) and
times the search for that file's name, from the Enter after the text to the
count line, the best of REPEAT runs:

  A  the sysop in local utility mode, the door drawing its screen on a
     terminal;
  B  a remote caller on a socket, with no sysop terminal attached (the local
     screen is kept in memory only).

The baseline is grep -F -c TEXT over the same log, in the same run, with the
log in the page cache for all of them; and, when ripgrep is installed, rg -F
-c and rg --no-mmap -F -c on one core.

usage: zippy_bench.py [--lines N] [--work DIR] [--build DIR] [--repeat N]
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import time

import pexpect

import profile_bench

sys.path.insert(0, os.path.join(profile_bench.ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(profile_bench.ROOT, "tools"))
import harness  # noqa: E402
from board_builder import Board  # noqa: E402

TEXT = "RARE0001"
COMMAND_PROMPT = "Command? "
ZIPPY_PROMPT = "Search for? "


def make_board(work, build, log_path):
    board = os.path.join(work, "zippy")
    os.makedirs(board, exist_ok=True)
    shutil.copy(os.path.join(build, "korva"), board)
    text = "\n".join([
        "configFormat = 22",
        "databaseType = 1",
        "transferLogPath = %s" % log_path,
        "profileLogMode = 0",
        "commandPrompt = %s" % COMMAND_PROMPT,
        "zippyPrompt = %s" % ZIPPY_PROMPT,
    ]) + "\n"
    subprocess.run([os.path.join(build, "kvconf"), "write", "-", os.path.join(board, "KORVA.CNF")],
                   input=text.encode(), check=True)
    return board


def run_door(board):
    """Seconds from the search text's Enter to the count line."""
    child = pexpect.spawn(os.path.join(board, "korva"), ["KORVA.CNF", "/L"], cwd=board,
                          dimensions=(25, 80),
                          env=dict(os.environ, TERM="ansi"))
    child.expect_exact(COMMAND_PROMPT, timeout=30)
    child.send("Z\r")
    child.expect_exact(ZIPPY_PROMPT, timeout=30)
    child.send(TEXT)
    time.sleep(0.2)
    start = time.perf_counter()
    child.send("\r")
    child.expect(r"matches for %s (found|were)" % TEXT, timeout=600)
    elapsed = time.perf_counter() - start
    child.close(force=True)
    return elapsed


def make_remote_board(work, build, log_path):
    board = Board(os.path.join(work, "zippy-remote"), build=build)
    board.write(config={"databaseType": 1, "transferLogPath": log_path,
                        "commandPrompt": COMMAND_PROMPT, "zippyPrompt": ZIPPY_PROMPT,
                        "profileLogMode": 0, "privilegedSecurity": 100},
                drop={"colorGraphics": True, "ansiCapable": True},
                user={"securityLevel": 110, "pageLength": 23})
    return board


def wait_sent(session, text, timeout):
    """Reads the caller's side of the socket until `text` came; the bytes go
    to no terminal emulator, which would be slower than the door."""
    deadline = time.monotonic() + timeout
    mark = text.encode("cp437")
    received = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([session.fd], [], [], 0.5)
        if ready:
            received = received[-len(mark):] + os.read(session.fd, 1 << 16)
            if mark in received:
                return
    raise TimeoutError(text)


def run_remote(board):
    """Seconds from the search text's Enter to the count line, as the caller
    receives them."""
    s = harness.start([board.korva, *board.door_args()], transport="socket", env=board.env(),
                      cwd=board.door_dir, console=False)
    try:
        wait_sent(s, COMMAND_PROMPT, 30)
        s.send("X\r")  # expert mode: no menu between the searches
        wait_sent(s, "Expert mode is now ON", 30)
        s.send("Z\r")
        wait_sent(s, ZIPPY_PROMPT, 30)
        s.send(TEXT)
        time.sleep(0.2)
        start = time.perf_counter()
        s.send("\r")
        wait_sent(s, "matches for %s" % TEXT, 600)
        return time.perf_counter() - start
    finally:
        s.close()


def grep_count(log_path, command=("grep", "-F", "-c")):
    start = time.perf_counter()
    subprocess.run([*command, TEXT, log_path], stdout=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--work", default="/tmp/kvbench")
    parser.add_argument("--build", default=os.path.join(profile_bench.ROOT, "build", "release"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    os.makedirs(args.work, exist_ok=True)
    log_path = os.path.join(args.work, "DOWNLOAD.TXT")
    profile_bench.generate_log(log_path, args.lines)
    board = make_board(args.work, build, log_path)
    remote = make_remote_board(args.work, build, log_path)

    grep_count(log_path)  # the log in the page cache for all
    grep_time = min(grep_count(log_path) for _ in range(args.repeat))
    local_time = min(run_door(board) for _ in range(args.repeat))
    remote_time = min(run_remote(remote) for _ in range(args.repeat))
    ripgrep = None
    if shutil.which("rg") is not None:
        ripgrep = {name: min(grep_count(log_path, (*profile_bench.one_core(), "rg", *flags, "-F", "-c"))
                             for _ in range(args.repeat))
                   for name, flags in (("rg -F -c", ()), ("rg --no-mmap -F -c", ("--no-mmap",)))}

    print("log: %d lines, %.0f MB" % (args.lines, os.path.getsize(log_path) / 1e6))
    print("grep -F -c %s          %8.3f s" % (TEXT, grep_time))
    print("A  Zippy, local screen drawn %8.3f s   ratio to grep %.2f  (goal <= 1)"
          % (local_time, local_time / grep_time))
    print("B  Zippy, remote caller      %8.3f s   ratio to grep %.2f  (goal <= 1)"
          % (remote_time, remote_time / grep_time))
    if ripgrep is None:
        print("ripgrep (rg) not found: no ratios to it")
        return
    for name, wall in ripgrep.items():
        print("%-27s %8.3f s   one core" % (name, wall))
        print("A  ratio to %-18s %5.2f  (goal <= 1)   B  %5.2f" % (name, local_time / wall,
                                                                   remote_time / wall))


if __name__ == "__main__":
    sys.exit(main())
