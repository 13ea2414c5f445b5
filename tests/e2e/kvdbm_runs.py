"""Runs the built kvdbm on a board made by the board builder, headless, and
reads KORVA.DAT back; and runs it as sysops start it: from an interactive
shell on a terminal, from cron, as another user."""

import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import termios
import time
from pathlib import Path

from board_builder import Board
import harness
from manager_board import Console

ROOT = Path(__file__).resolve().parents[2]


def make_board(tmp_path, **write):
    board = Board(tmp_path / "board")
    board.write(**write)
    return board


def kvdbm(board, *switches, preexec_fn=None, timeout=60):
    """Runs kvdbm in the door's directory with no console; returns the
    completed process."""
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir,
                          env=board.env(KORVA_CONSOLE="none"), capture_output=True,
                          timeout=timeout, preexec_fn=preexec_fn)


def start_kvdbm(board, *switches):
    return subprocess.Popen([board.kvdbm, *switches], cwd=board.door_dir,
                            env=board.env(KORVA_CONSOLE="none"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def records(data):
    """(name, uploader, uploadDate, downloadCount, lastDownloadDate) of each
    record, texts trimmed. In a file of formatVersion 220 a long record is a
    first slot (byte 1 = 1, byte 2 = the name's length) and the name's bytes
    46 to a continuation slot (byte 1 = 2)."""
    out = []
    long_records = struct.unpack_from("<h", data, 0)[0] == 220
    at = 144
    while at + 48 <= len(data):
        name, uploader, up, count, last = struct.unpack_from("<12s25shih", data, at)
        slots = 1
        if long_records and data[at + 1] == 1:
            length = data[at + 2]
            slots += (length + 45) // 46
            name = b"".join(data[at + 48 * s + 2:at + 48 * s + 48] for s in range(1, slots))[:length]
        out.append((name.decode("cp437").strip(), uploader.decode("cp437").strip("\0 "),
                    up, count, last))
        at += 48 * slots
    return out


def header(data):
    fields = struct.unpack_from("<h28i4xhhIi10xi", data, 0)
    return {"formatVersion": fields[0], "classEnd": list(fields[1:29]),
            "firstTransferDate": fields[29], "lastTransferDate": fields[30],
            "logOffset": (fields[33] << 32) + fields[31], "lastTransferTime": fields[32]}


def caller_log_lines(board):
    """The caller log's entries, each one text. kvdbm's entry is six blanks
    and 56 characters a line, over as many lines as it needs (each but the
    last full), then a row of asterisks; a door's is one such line alone."""
    path = board.caller_log
    text = path.read_bytes().decode("cp437") if path.exists() else ""
    entries, pending = [], []

    def full(line):
        return len(line) >= 62 and line[61] != " "

    for line in text.split("\r\n"):
        if line.startswith("*****"):
            start = len(pending) - 1
            while start > 0 and full(pending[start - 1]):
                start -= 1
            entries += [p[6:].strip() for p in pending[:start]]
            entries.append("".join(p[6:62] for p in pending[start:]).strip())
            pending = []
        elif line.strip():
            pending.append(line)
    return entries + [p[6:].strip() for p in pending]


# The setups sysops have. None of them carries the harness's KORVA_* or PCB*
# settings: kvdbm finds KORVA.CNF and DRIVES.MAP in its current directory.
HARNESS_ONLY = ("PCB", "PCBDAT", "PCBDOOR", "PCBDRIVE", "PCBDIR")


def bytes_read(pid):
    """The bytes the process has read so far (its rchar): how far a run has
    got, as the run itself marks it whatever the machine's speed. 0 once the
    process has ended."""
    try:
        with open(f"/proc/{pid}/io") as io:
            for line in io:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def shell_env(**extra):
    """The environment of the sysop's interactive shell: UTF-8, a terminal
    type, nothing of KORVA's."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("KORVA_") and k not in HARNESS_ONLY}
    env.update(LC_ALL="C.UTF-8", TERM="xterm")
    env.update(extra)
    return env


def cron_env():
    """What cron gives a job: a path, a shell, a home; no terminal type."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "SHELL": "/bin/sh",
            "HOME": tempfile.gettempdir(), "LOGNAME": "root"}


def run_from_cron(board, *args, command=None, program=None, timeout=30, preexec_fn=None):
    """kvdbm (`program`, else the built one) or a shell command line as cron
    runs it: a new session with no terminal, standard input /dev/null,
    output and errors captured. Returns the completed process and the
    seconds it took."""
    argv = ["/bin/sh", "-c", command] if command else [program or board.kvdbm, *args]
    started = time.monotonic()
    done = subprocess.run(argv, cwd=board.door_dir, env=cron_env(), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout, start_new_session=True,
                          preexec_fn=preexec_fn)
    return done, time.monotonic() - started


class TerminalRun:
    """kvdbm started from a shell on a pseudo-terminal: standard input,
    output and error are the terminal, which is its controlling terminal
    (`controlling`) or, in a new session, not."""

    def __init__(self, board, args, controlling=True, env=None):
        self.console = Console()
        self.cooked = termios.tcgetattr(self.console.slave)

        def session():
            os.setsid()
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([board.kvdbm, *args], cwd=board.door_dir,
                                     env=env or shell_env(), stdin=self.console.slave,
                                     stdout=self.console.slave, stderr=self.console.slave,
                                     preexec_fn=session)

    def wait_for(self, text, timeout=15):
        self.console.wait_for(text, self.proc, timeout)

    def type(self, text):
        self.console.type(text)

    def output(self):
        """Everything the program sent to the terminal, as text."""
        return bytes(self.console.term.raw).decode("utf-8", "replace")

    def finish(self, timeout=30):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            self.console.pump(0.05)
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("kvdbm did not end; screen:\n" + self.console.term.text())
        self.console.pump(0.2)
        return self.proc.returncode

    def terminal_restored(self):
        return termios.tcgetattr(self.console.slave) == self.cooked

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.console.close()


class OtherUser:
    """A place where a board can be used by a user other than root: under
    /tmp, open to all, and a copy of kvdbm there (an installed program, away
    from the board). As root, `preexec_fn` runs kvdbm as nobody; as any other
    user, as that user."""

    NOBODY = 65534

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="kv", dir="/tmp"))
        self.root.chmod(0o755)
        self.bin = self.root / "bin"
        self.bin.mkdir()
        self.kvdbm = str(self.bin / "kvdbm")
        shutil.copy2(harness.program("kvdbm"), self.kvdbm)
        self.is_root = os.geteuid() == 0

    def own(self, *paths):
        """Gives these directories (and what they hold) to the user."""
        if not self.is_root:
            return
        for path in paths:
            for p in [Path(path), *Path(path).rglob("*")]:
                os.chown(p, self.NOBODY, self.NOBODY)

    def preexec_fn(self):
        if not self.is_root:
            return None

        def drop():
            os.setgroups([])
            os.setgid(self.NOBODY)
            os.setuid(self.NOBODY)
        return drop

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)
