#!/usr/bin/python3
"""The door's Zippy search for a rare text against the machine's own
substring search.

Builds a board in WORK with a transfer log of LINES lines (bench/gen_log.py,
shared with the profile benchmark, which adds one upload of a rare file near
the end). The door runs in local utility mode; each time is from the Enter
after the search text to the count line on the sysop's screen, the best of
REPEAT runs. The baseline is grep -F -c TEXT over the same log, in the same
run, with the log in the page cache for both.

usage: zippy_bench.py [--lines N] [--work DIR] [--build DIR] [--repeat N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

import pexpect

import profile_bench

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
    child = pexpect.spawn("./korva", ["KORVA.CNF", "/L"], cwd=board, dimensions=(25, 80),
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


def grep_count(log_path):
    start = time.perf_counter()
    subprocess.run(["grep", "-F", "-c", TEXT, log_path], stdout=subprocess.DEVNULL, check=False)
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

    grep_count(log_path)  # the log in the page cache for both
    grep_time = min(grep_count(log_path) for _ in range(args.repeat))
    door_time = min(run_door(board) for _ in range(args.repeat))

    print("log: %d lines, %.0f MB" % (args.lines, os.path.getsize(log_path) / 1e6))
    print("grep -F -c %s   %8.3f s" % (TEXT, grep_time))
    print("Zippy %s        %8.3f s   ratio to grep %.2f  (goal <= 1)"
          % (TEXT, door_time, door_time / grep_time))


if __name__ == "__main__":
    sys.exit(main())
