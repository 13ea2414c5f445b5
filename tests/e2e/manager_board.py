"""A directory the database manager runs in: KORVA.CNF, the host's main
configuration (through PCBDAT) and, when asked, a KORVA.DAT; and a sysop's
console (a pseudo-terminal named by KORVA_CONSOLE) read through pyte. The
files are laid out by tools/board_builder.py."""

import os
import pty
import select
import subprocess
import tempfile
import time
from pathlib import Path

from board_builder import database_bytes, host_config_text, write_config_file
import harness


def korva_cnf(database_type=3, event_log_off=0, host_config=""):
    """KORVA.CNF's bytes with the manager's fields, as kvconf writes them."""
    with tempfile.TemporaryDirectory() as work:
        target = write_config_file(Path(work) / "KORVA.CNF",
                                   {"configFormat": 22, "databaseType": database_type,
                                    "hostConfigPath": host_config, "eventLogOff": event_log_off})
        return target.read_bytes()


def host_config(caller_log, board="E2E BOARD", node=1):
    return host_config_text({30: caller_log, 91: str(node), 94: board, 108: "10"}, count=120)


def header(first_date=5115, last_date=9000, log_offset=1234):
    return database_bytes([], first_day=first_date, last_day=last_date, log_offset=log_offset)


class Board:
    def __init__(self, root: Path, database_type=3):
        self.root = root
        (root / "KORVA.CNF").write_bytes(korva_cnf(database_type))
        (root / "PCBOARD.DAT").write_bytes(host_config(str(root / "CALLER")))
        (root / "CALLER1").write_bytes(b"")  # line 30 + node 1

    def path(self, name):
        return self.root / name

    def env(self, console):
        env = dict(os.environ)
        env["PCBDAT"] = str(self.root / "PCBOARD.DAT")
        env["KORVA_CONSOLE"] = console
        env["LC_ALL"] = "C.UTF-8"  # the console gets UTF-8, whatever the runner's locale
        return env


class Console:
    """The sysop's terminal: a pseudo-terminal the manager draws on."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.name = os.ttyname(self.slave)
        self.term = harness.Terminal(encoding="utf-8")

    def pump(self, timeout=0.05):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.term.feed(data)

    def wait_for(self, text, proc, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump(0.05)
            if text in self.term.text():
                return
            if proc.poll() is not None:
                self.pump(0.2)
                if text in self.term.text():
                    return
                break
        raise AssertionError(f"{text!r} not shown; screen was:\n{self.term.text()}")

    def type(self, data):
        os.write(self.master, data.encode("latin-1") if isinstance(data, str) else data)

    def row(self, n):
        return self.term.lines()[n - 1]

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def start(board, args, console=None):
    """Runs kvdbm in the board's directory with its standard I/O on
    /dev/null; the console is the sysop's terminal, or none."""
    return subprocess.Popen([str(harness.program("kvdbm")), *args], cwd=board.root,
                            env=board.env(console.name if console else "none"),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
