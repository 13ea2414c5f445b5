"""/UPDATE, /PURGE and /NEWDATE killed at random moments (seeded) and run on a
full disk at every write they make: KORVA.DAT is each time byte for byte the
old file or the complete new one, and once the sysop has deleted the
KORVA.DBM a killed run leaves, the next run completes.

KORVA_SOAK=long runs more kills on a larger database (bench/soak.sh)."""

import os
import random
import re
import resource
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

from kvdbm_runs import ROOT, make_board
from manager_board import Console

LONG = os.environ.get("KORVA_SOAK") == "long"
SEED = int(os.environ.get("KORVA_SOAK_SEED", "2026"))
RECORDS = 200_000 if LONG else 20_000
KILLS = 60 if LONG else 10  # per command
NEW_FIRST_DATE = "06-15-95"
COMMANDS = {
    "/UPDATE": ["/UPDATE", "/EVENT"],
    "/PURGE": ["/PURGE", "/EVENT", "/FORCE"],  # the area holds a third of the files
    "/NEWDATE": ["/NEWDATE"],
}


def make_inputs(work, records, log_lines):
    """KORVA.DAT, a log naming many of its files and new ones, and a
    download area holding every third file of the database."""
    dat = work / "KORVA.DAT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_database.py", dat, str(records), "7"],
                   check=True)
    data = dat.read_bytes()
    names = [data[at:at + 12].decode("cp437").strip() for at in range(144, len(data), 48)]
    listed = work / "names.txt"
    listed.write_text("\n".join(names[::5]) + "\n")
    log = work / "DOWNLOAD.TXT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_log.py", "--lines", str(log_lines),
                    "--files", str(log_lines // 3), "--names-from", listed, "--out", log],
                   check=True)
    area = work / "area"
    area.mkdir()
    for name in names[::3]:
        (area / name).touch()
    return {"old": data, "log": log.read_bytes(), "area": area}


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    return make_inputs(tmp_path_factory.mktemp("inputs"), RECORDS, RECORDS // 4)


@pytest.fixture(scope="module")
def small_inputs(tmp_path_factory):
    """Small enough that a run per write stays quick."""
    return make_inputs(tmp_path_factory.mktemp("small"), 1500, 600)


def fresh_board(path, inputs):
    board = make_board(path)
    (board.door_dir / "KORVA.DAT").write_bytes(inputs["old"])
    board.transfer_log.write_bytes(inputs["log"])
    area = board.files_dir / "A"
    area.rmdir()
    area.symlink_to(inputs["area"])
    return board


class Run:
    """One run of a command; /NEWDATE is answered on the sysop's console."""

    def __init__(self, board, command, extra=(), preexec_fn=None, wrapper=()):
        self.command = command
        self.console = Console() if command == "/NEWDATE" else None
        env = board.env(KORVA_CONSOLE=self.console.name if self.console else "none")
        self.proc = subprocess.Popen([*wrapper, board.kvdbm, *COMMANDS[command], *extra],
                                     cwd=board.door_dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=preexec_fn)
        self.answered = False

    def step(self):
        """Serves the console once; true while the run goes on."""
        if self.console:
            self.console.pump(0.002)
            if not self.answered and "First Transfer date" in self.console.term.text():
                self.console.type(NEW_FIRST_DATE + "\r")
                self.answered = True
            if self.answered and "Press any key" in self.console.term.text():
                self.console.type(" ")  # the saved date is confirmed until a key
        return self.proc.poll() is None

    def finish(self, timeout=60):
        deadline = time.monotonic() + timeout
        while self.step():
            assert time.monotonic() < deadline, f"{self.command} did not end"
            if not self.console:
                time.sleep(0.002)
        self.close()
        return self.proc.returncode

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.close()

    def close(self):
        if self.console:
            self.console.close()


def dat(board):
    return (board.door_dir / "KORVA.DAT").read_bytes()


def complete_run(board, command):
    """A run with nothing in its way: it ends normally, leaves no work file
    and no marker; returns the database it wrote."""
    assert Run(board, command).finish() == 0
    assert not (board.door_dir / "KORVA.TMP").exists()
    assert not (board.door_dir / "KORVA.DBM").exists()
    return dat(board)


def reference(tmp_path, inputs, command):
    """The complete new database of a command and how long the run took."""
    board = fresh_board(tmp_path / f"ref{command[1:]}", inputs)
    started = time.monotonic()
    new = complete_run(board, command)
    assert new != inputs["old"], command
    return new, time.monotonic() - started


def recovers(board, command, new, what):
    """After a broken run, with nothing deleted by hand (a KORVA.DBM it left
    is stale): the next run gives the complete new database."""
    assert complete_run(board, command) == new, what


@pytest.mark.parametrize("command", COMMANDS)
def test_killed_at_random_moments(tmp_path, inputs, command):
    old = inputs["old"]
    new, took = reference(tmp_path, inputs, command)
    rng = random.Random(f"{SEED}{command}")
    outcomes = {"old": 0, "new": 0}
    for i in range(KILLS):
        board = fresh_board(tmp_path / f"kill{i}", inputs)
        at = rng.uniform(0, took)
        run = Run(board, command)
        started = time.monotonic()
        while run.step() and time.monotonic() - started < at:
            pass
        run.kill()
        left = dat(board)
        what = f"{command} killed after {at:.3f} s (seed {SEED}, kill {i})"
        assert left in (old, new), what
        outcomes["old" if left == old else "new"] += 1
        recovers(board, command, new, what)
    print(f"{command}: {KILLS} kills, {outcomes}")


# strace lines (with -y, descriptors show their paths).
OPEN = re.compile(r'openat\(AT_FDCWD[^,]*, "[^"]*", ([A-Z_|]+)[^)]*\) = (\d+)<([^>]+)>')
WRITE = re.compile(r'write\((\d+)<([^>]+)>, .*\) = (\d+)')
SEEK = re.compile(r'lseek\((\d+)<([^>]+)>, -?\d+, SEEK_\w+\) = (\d+)')


def file_writes(board, command, extra):
    """(path, offset, length, grows) of every write the command makes to a
    file of the board, in order, from a traced run."""
    trace = board.root / "trace.txt"
    sizes = {str(p.resolve()): p.stat().st_size for p in board.root.rglob("*") if p.is_file()}
    run = Run(board, command, extra, wrapper=["strace", "-qq", "-y", "-s", "0", "-o", str(trace),
                                              "-e", "trace=openat,write,lseek"])
    assert run.finish() == 0
    where, writes = {}, []
    for line in trace.read_text().splitlines():
        if m := OPEN.search(line):
            flags, fd, path = m.groups()
            if "O_TRUNC" in flags:
                sizes[path] = 0
            where[fd] = [path, "O_APPEND" in flags, 0]
        elif m := SEEK.search(line):
            if m.group(1) in where:
                where[m.group(1)][2] = int(m.group(3))
        elif m := WRITE.search(line):
            fd, path, n = m.group(1), m.group(2), int(m.group(3))
            if fd not in where or not path.startswith(str(board.root)):
                continue
            entry = where[fd]
            size = sizes.get(path, 0)
            at = size if entry[1] else entry[2]
            writes.append((path, at, n, at + n > size))
            entry[2] = at + n
            sizes[path] = max(size, at + n)
    return writes


def limits_failing_each_write(writes):
    """File size limits under which each write fails: at its start (nothing
    written), and halfway for a write that grows its file (a short write, as a
    full disk gives)."""
    limits = set()
    for _, at, n, grows in writes:
        limits.add(at)
        if grows and n > 1:
            limits.add(at + n // 2)
    return sorted(limits)


@pytest.mark.parametrize("command", COMMANDS)
def test_full_disk_at_every_write(tmp_path, small_inputs, command):
    old = small_inputs["old"]
    new, _ = reference(tmp_path, small_inputs, command)
    # With the backup its copy meets the limit first; without it, the work file.
    variants = [(), ("/NOBAK",)] if command != "/NEWDATE" else [()]
    runs = 0
    for extra in variants:
        traced = fresh_board(tmp_path / f"trace{command[1:]}{len(extra)}", small_inputs)
        writes = file_writes(traced, command, extra)
        assert dat(traced) == new
        written = {Path(p).name for p, *_ in writes}
        assert "KORVA.DAT" in written if command == "/NEWDATE" else "KORVA.TMP" in written
        print(f"{command} {' '.join(extra)}: {len(writes)} writes to {sorted(written)}")
        for limit in limits_failing_each_write(writes):
            board = fresh_board(tmp_path / f"full{command[1:]}{len(extra)}-{limit}", small_inputs)

            def starve(limit=limit):
                # Writes past the limit fail (EFBIG) instead of killing the run.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            run = Run(board, command, extra, preexec_fn=starve)
            what = f"{command} {' '.join(extra)} with files limited to {limit} bytes"
            status = run.finish()
            assert dat(board) in (old, new), what
            # A run that could not write its database says so; one whose
            # database was replaced before the limit struck (the caller log's
            # last line) did its work.
            assert status == (0 if dat(board) == new else 1), what
            assert not (board.door_dir / "KORVA.TMP").exists(), what
            assert not (board.door_dir / "KORVA.DBM").exists(), what
            recovers(board, command, new, what)
            runs += 1
    print(f"{command}: {runs} full-disk runs")
