"""End-to-end harness: runs a built program with a caller on one of the
door's transports and reads the caller's screen through a terminal emulator.

Transports (the `transport` argument of `start`):
  "pty"     the caller on the program's standard I/O, a pseudo-terminal that
            starts cooked, as many hosts hand it over; hang-up closes it
  "socket"  an inherited socket pair end, passed as /SOCKET:n
  "telnet"  the same socket with /TELNET, the harness speaking telnet
  "inetd"   the socket on standard I/O with /STDIO /TELNET, as inetd runs it
  "serial"  a pseudo-terminal standing in for the serial line: the program
            opens the device KORVA_COMn names; hang-up closes the line
  "pipes"   standard input and output as two pipes, no switch added, as
            icy_board runs a door (not in TRANSPORTS: no other host does)
The sysop's console is another pseudo-terminal (KORVA_CONSOLE) with its own
emulated screen.
"""

import codecs
import os
import select
import signal
import socket
import subprocess
import termios
import time
from pathlib import Path

import pyte

ROOT = Path(__file__).resolve().parents[2]
TRANSPORTS = ("pty", "socket", "telnet", "inetd", "serial")

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


def build_dir():
    path = Path(os.environ.get("KORVA_BUILD", "build/debug"))
    return path if path.is_absolute() else ROOT / path


def program(name):
    return build_dir() / name


class Terminal:
    """A caller's or sysop's terminal: 80 x 25 cells fed with the bytes the
    program sends. `raw` keeps every byte as it came."""

    def __init__(self, rows=25, cols=80, encoding="cp437"):
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.encoding = encoding
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.raw = bytearray()

    def feed(self, data):
        self.raw += data
        self.stream.feed(self.decoder.decode(data))

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.lines())

    def contains(self, text):
        """`text` shows on the screen (trailing blanks count, as cells)."""
        return any(text in line for line in self.screen.display)

    def cell(self, row, col):
        """1-based row and column, as the door counts them."""
        return self.screen.buffer[row - 1][col - 1]


class TelnetClient:
    """The harness's side of a telnet connection: answers what a common
    client answers, strips commands from what it shows, doubles 0xFF."""

    def __init__(self):
        self.state = "data"
        self.verb = 0
        self.seen = []  # (verb, option) pairs received

    def opening(self):
        # Terminal type, window size, and "please suppress go-ahead".
        return bytes([IAC, WILL, 24, IAC, WILL, 31, IAC, DO, 3])

    def decode(self, data):
        shown, reply = bytearray(), bytearray()
        for c in data:
            if self.state == "data":
                if c == IAC:
                    self.state = "iac"
                else:
                    shown.append(c)
            elif self.state == "iac":
                if c == IAC:
                    shown.append(c)
                    self.state = "data"
                elif c in (WILL, WONT, DO, DONT):
                    self.verb, self.state = c, "option"
                elif c == SB:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.seen.append((self.verb, c))
                if self.verb == WILL:
                    reply += bytes([IAC, DO, c])
                elif self.verb == DO:
                    reply += bytes([IAC, WONT if c == 1 else WILL, c])
                self.state = "data"
            elif self.state == "sb":
                self.state = "sbiac" if c == IAC else "sb"
            elif self.state == "sbiac":
                self.state = "data" if c == SE else "sb"
        return bytes(shown), bytes(reply)

    @staticmethod
    def encode(data):
        return data.replace(bytes([IAC]), bytes([IAC, IAC]))


class Session:
    """One run of a program with a caller attached."""

    def __init__(self, proc, caller_fd, transport, telnet=None, console_fd=None,
                 encoding="cp437", log=None, write_fd=None):
        self.proc = proc
        self.fd = caller_fd
        self.write_fd = write_fd  # where the caller's keys go, when not self.fd
        self.transport = transport
        self.telnet = telnet
        self.caller = Terminal(encoding=encoding)
        self.console_fd = console_fd
        self.console = Terminal() if console_fd is not None else None
        self.log = log
        self.received_raw = bytearray()  # before telnet decoding

    # Reading ---------------------------------------------------------------
    def pump(self, timeout=0.05):
        """Reads whatever the program sent within `timeout` seconds."""
        fds = [fd for fd in (self.fd, self.console_fd) if fd is not None]
        deadline = time.monotonic() + timeout
        while fds:
            left = max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select(fds, [], [], left)
            if not ready:
                return
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    fds.remove(fd)
                    continue
                if fd == self.fd:
                    self._from_program(data)
                else:
                    self.console.feed(data)

    def _from_program(self, data):
        self.received_raw += data
        if self.telnet:
            data, reply = self.telnet.decode(data)
            if reply:
                self._write(reply)
        self.caller.feed(data)

    def wait_for(self, text, timeout=10, screen=None):
        """Waits until `text` shows on the caller's (or the given) screen."""
        term = screen or self.caller
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if term.contains(text):
                return
            self.pump(0.05)
            if self.proc.poll() is not None:
                self.pump(0.2)
                if term.contains(text):
                    return
                break
        raise AssertionError(f"{text!r} not shown; screen was:\n{term.text()}\n"
                             f"log: {self.log_text()}")

    def wait_for_console(self, text, timeout=10):
        return self.wait_for(text, timeout, self.console)

    # Writing ---------------------------------------------------------------
    def _write(self, data):
        fd = self.write_fd if self.write_fd is not None else self.fd
        if fd is None:
            return
        try:
            os.write(fd, data)
        except OSError:
            pass

    def send(self, data):
        """Sends bytes (or text, in the caller's encoding) as typed."""
        if isinstance(data, str):
            data = data.encode(self.caller.encoding)
        if self.telnet:
            data = TelnetClient.encode(data)
        self._write(data)

    def send_raw(self, data):
        """Sends bytes exactly, telnet commands included."""
        self._write(data)

    def flood(self, data, seconds):
        """Sends as much of `data` as the line takes within `seconds`,
        reading the program's output meanwhile; returns the bytes sent."""
        if self.telnet:
            data = TelnetClient.encode(data)
        os.set_blocking(self.fd, False)
        sent = 0
        deadline = time.monotonic() + seconds
        try:
            while sent < len(data) and time.monotonic() < deadline:
                try:
                    sent += os.write(self.fd, data[sent:sent + 65536])
                except BlockingIOError:
                    pass
                self.pump(0.01)
        finally:
            os.set_blocking(self.fd, True)
        return sent

    def keys(self, text, delay=0.02):
        for ch in text:
            self.send(ch)
            self.pump(delay)

    def console_keys(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        os.write(self.console_fd, data)

    # Ending ----------------------------------------------------------------
    def hang_up(self):
        """Drops the caller: closes the caller's end of the line."""
        for fd in (self.fd, self.write_fd):
            if fd is not None:
                os.close(fd)
        self.fd = self.write_fd = None

    def caller_streams(self):
        """The caller's ends of the line as (read, write) descriptors, for a
        program of the caller's own (a ZMODEM receiver) to take over."""
        return self.fd, self.write_fd if self.write_fd is not None else self.fd

    def wait_exit(self, timeout=5):
        """The exit status, after reading what is left; raises on time-out."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                break
            if self.fd is not None or self.console_fd is not None:
                self.pump(0.05)
            else:
                time.sleep(0.02)
        else:
            raise AssertionError(f"still running after {timeout}s; log: {self.log_text()}")
        if self.fd is not None or self.console_fd is not None:
            self.pump(0.1)
        return self.proc.returncode

    def press_until_exit(self, press, timeout=3):
        """Presses a key (`press()` sends it) every fifth of a second until the
        program ends, and returns its exit status: a key that comes before the
        program begins to wait for one is flushed away, and when it begins
        depends on the machine's speed. Raises on time-out."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() >= deadline:
                raise AssertionError(f"still running after {timeout}s; log: {self.log_text()}")
            press()
            self.pump(0.2)
        self.pump(0.1)
        return self.proc.returncode

    def wait_exit_cpu(self, timeout=10):
        """Waits for the end and returns the CPU seconds (user + system)
        the program used over its whole run."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                self.proc.returncode = os.waitstatus_to_exitcode(status)
                return usage.ru_utime + usage.ru_stime
            self.pump(0.05)
        raise AssertionError(f"still running after {timeout}s; log: {self.log_text()}")

    def log_text(self):
        if self.log and Path(self.log).exists():
            return Path(self.log).read_text(errors="replace")
        return ""

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for fd in (self.fd, self.write_fd, self.console_fd):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.fd = self.write_fd = self.console_fd = None


def door_env(board, **extra):
    """The environment for the door on a board_builder board: the board's
    door directory is the program directory (under either setting name)."""
    return board.env(KORVA_PROGRAM_DIR=str(board.door_dir), **extra)


def _controlling_tty():
    # The caller's pseudo-terminal becomes the program's controlling
    # terminal, so closing it sends SIGHUP as a real hang-up does.
    import fcntl
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def start(args, transport="pty", env=None, cwd=None, com_port=1, console=True,
          utf8=False, log=None, telnet_opening=True, on_socket=None):
    """Starts `args` (program path first) with a caller on `transport`.

    Switches the transport needs are appended to the arguments; for
    "serial" the caller's line is the device KORVA_COM<com_port> names.
    With `on_socket`, a socket transport adds no /SOCKET: switch: the
    function is given the descriptor's number before the program starts
    (to write it into a drop file, as DOOR32.SYS hosts do).
    """
    assert transport in TRANSPORTS + ("pipes",), transport
    args = [str(a) for a in args]
    env = dict(os.environ if env is None else env)
    env.pop("KORVA_CONSOLE", None)
    log = log or os.devnull
    logf = open(log, "ab")
    console_fd = None
    pass_fds = []
    telnet = None
    preexec = None
    stdin = stdout = None
    caller_fd = write_fd = None
    to_close = []

    if console:
        console_fd, console_slave = os.openpty()
        env["KORVA_CONSOLE"] = os.ttyname(console_slave)
        to_close.append(console_slave)

    if transport == "pty":
        caller_fd, slave = os.openpty()
        stdin = stdout = slave
        to_close.append(slave)
        preexec = _controlling_tty
    elif transport == "pipes":
        caller_fd, stdout = os.pipe()
        stdin, write_fd = os.pipe()
        to_close += [stdin, stdout]
    elif transport == "serial":
        caller_fd, slave = os.openpty()
        env[f"KORVA_COM{com_port}"] = os.ttyname(slave)
        to_close.append(slave)
        stdin, stdout = subprocess.DEVNULL, logf
    else:
        ours, theirs = socket.socketpair()
        caller_fd = ours.detach()
        their_fd = theirs.detach()
        to_close.append(their_fd)
        if transport == "inetd":
            stdin = stdout = their_fd
            args += ["/STDIO", "/TELNET"]
        else:
            pass_fds.append(their_fd)
            stdin, stdout = subprocess.DEVNULL, logf
            if on_socket:
                on_socket(their_fd)
            else:
                args.append(f"/SOCKET:{their_fd}")
            if transport == "telnet":
                args.append("/TELNET")
        if transport in ("telnet", "inetd"):
            telnet = TelnetClient()
    if utf8:
        args.append("/UTF8")

    proc = subprocess.Popen(args, stdin=stdin, stdout=stdout, stderr=logf, env=env, cwd=cwd,
                            pass_fds=pass_fds, start_new_session=True, preexec_fn=preexec)
    for fd in to_close:
        os.close(fd)
    logf.close()
    session = Session(proc, caller_fd, transport, telnet, console_fd,
                      "utf-8" if utf8 else "cp437", log if log != os.devnull else None,
                      write_fd)
    if telnet and telnet_opening:
        session.send_raw(telnet.opening())
    return session


def cpu_seconds(pid):
    """User plus system CPU time of a running process, from /proc."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks
