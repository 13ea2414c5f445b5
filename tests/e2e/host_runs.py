"""What the scenarios of today's hosts share: a caller's answers, a profile,
the sysop's status lines, a shell's environment without KORVA settings, and
the caller's ZMODEM receiver for the files the door sends."""

import io
import os
import subprocess
import time
import zipfile

PROMPT = "Your command? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none? "
PAUSE = "Press (Enter) to continue? "
SENDING = "Sending your flagged files now..."


def plain_env(**extra):
    """The environment of a host's process: no KORVA_* and no PCB* settings
    of the test's own shell."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("KORVA_", "PCB"))}
    env.update(extra)
    return env


def zip_bytes(members):
    """A ZIP archive's bytes: members maps a name to (bytes, date tuple)."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, (data, when) in members.items():
            z.writestr(zipfile.ZipInfo(name, date_time=when), data)
    return out.getvalue()


def answer(s, text, then, timeout=10, delay=0.02):
    """Types `text` and Enter (`delay` seconds between keys), then waits for
    `then` after the typing; returns what the caller received meanwhile."""
    mark = len(s.caller.raw)
    s.keys(text + "\r", delay=delay)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = bytes(s.caller.raw[mark:])
        if then.encode("cp437") in got:
            return got.decode("cp437")
        s.pump(0.05)
        if s.proc.poll() is not None:
            s.pump(0.2)
            got = bytes(s.caller.raw[mark:])
            if then.encode("cp437") in got:
                return got.decode("cp437")
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{s.caller.text()}\n"
                         f"log: {s.log_text()}")


def profile(s, name):
    """The profile of `name` as the caller's screen shows it; back at the
    command prompt afterwards."""
    answer(s, "S", NAME_PROMPT)
    answer(s, name, PAUSE)
    screen = s.caller.text()
    answer(s, "", PROMPT)
    return screen


def status_lines(s):
    """Rows 24 and 25 of the sysop's screen."""
    s.pump(0.3)
    lines = s.console.lines()
    return lines[23] + "\n" + lines[24]


def leave_and_receive(s, directory, timeout=30):
    """Leaves the door with Enter and takes the files it sends with rz, as a
    caller's terminal program does, into `directory`; returns the door's
    exit status."""
    answer(s, "", SENDING)
    read_fd, write_fd = s.caller_streams()
    rz = subprocess.run(["rz", "--overwrite"], stdin=read_fd, stdout=write_fd,
                        stderr=subprocess.DEVNULL, cwd=directory, timeout=timeout)
    assert rz.returncode == 0, rz.returncode
    return s.wait_exit(10)
