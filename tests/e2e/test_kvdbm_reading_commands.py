"""kvdbm's commands that only read: /EXPORT:JSON, /EXPORT:CSV and /CHECK, run as a
sysop runs them (an interactive shell, cron, another user), their output read
back with real parsers and compared with the records."""

import csv
import datetime
import fcntl
import io
import json
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time
from pathlib import Path

import pytest

import harness
import manager_board
from kvdbm_runs import make_board, records
from board_builder import Record, Transfer, database_bytes, database_day

TRANSFERS = [
    Transfer("U", "ANN LEE", "12-01-26", "10:00", "A.ZIP"),
    Transfer("D", "SMITH, JOHN", "12-02-26", "11:00", "A.ZIP"),
    Transfer("D", "BOB", "12-02-26", "11:05", "1ST.TXT"),
    Transfer("U", 'JéRöME "JJ"', "12-03-26", "09:00", "ÇTÉ.ZIP"),  # CP437 in the log
    Transfer("D", "CAT", "12-04-26", "09:00", "low.zip"),
]

# Texts no log line can hold, and the records' other corners.
ODD = [Record("#1,2.ZIP", "SMITH, JOHN", database_day(2026, 1, 2), 3, database_day(2026, 1, 5)),
       Record('Q"T.ZIP', "BACK\\SLASH \x1b[2J", database_day(2026, 1, 3), 0, 0),
       Record("ZERO.ZIP", "", 0, 0, 0),
       Record("zz\x7f.zip", "LINE\nBREAK", 0, 2, database_day(2026, 1, 4))]


def iso(day):
    return None if day == 0 else (datetime.date(1979, 12, 31) + datetime.timedelta(days=day)).isoformat()


def expected(dat):
    return [{"name": name, "uploader": uploader or None, "uploaded": iso(up),
             "downloads": count, "lastDownload": iso(last)}
            for name, uploader, up, count, last in records(dat)]


def run(board, *switches, env=None, preexec_fn=None):
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60, preexec_fn=preexec_fn,
                          env=env or board.env())


@pytest.fixture
def updated(tmp_path):
    """A board whose KORVA.DAT the update built from its log."""
    board = make_board(tmp_path, transfers=TRANSFERS)
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    return board


def parsed_csv(text):
    rows = list(csv.reader(io.StringIO(text, newline="")))
    assert rows[0] == ["name", "uploader", "uploaded", "downloads", "last_download"]
    return [{"name": n, "uploader": u or None, "uploaded": up or None, "downloads": int(d),
             "lastDownload": last or None} for n, u, up, d, last in rows[1:]]


@pytest.mark.parametrize("database", ["updated", "odd"])
def test_exports_hold_what_the_records_hold(updated, database):
    board = updated
    if database == "odd":
        (board.door_dir / "KORVA.DAT").write_bytes(
            database_bytes(ODD, database_day(2025, 12, 1), database_day(2026, 1, 5)))
    dat = (board.door_dir / "KORVA.DAT").read_bytes()
    before = sorted(p.name for p in board.door_dir.iterdir())

    out = run(board, "/EXPORT:JSON")
    assert out.returncode == 0 and out.stderr == b""
    document = json.loads(out.stdout.decode("utf-8"))
    first, last = struct.unpack_from("<hh", dat, 118)
    assert document["firstTransfer"] == iso(first) and document["lastTransfer"] == iso(last)
    assert document["files"] == expected(dat)

    out = run(board, "/EXPORT:CSV")
    assert out.returncode == 0 and out.stderr == b""
    text = out.stdout.decode("utf-8")
    assert "\r" not in text  # LF line ends
    assert parsed_csv(text) == expected(dat)
    # Nothing was written: no marker, no backup, the database as it was.
    assert sorted(p.name for p in board.door_dir.iterdir()) == before
    assert (board.door_dir / "KORVA.DAT").read_bytes() == dat


def test_cp437_names_become_utf8(updated):
    files = json.loads(run(updated, "/EXPORT:JSON").stdout.decode("utf-8"))["files"]
    assert {"name": "ÇTÉ.ZIP", "uploader": 'JéRöME "JJ"'}.items() <= next(
        f for f in files if f["name"] == "ÇTÉ.ZIP").items()
    # A lower-case name stands in its letter's class; 'Ç' (128) in class '['.
    assert [f["name"] for f in files] == ["1ST.TXT", "A.ZIP", "low.zip", "ÇTÉ.ZIP"]


def test_from_an_interactive_shell_nothing_but_the_export_reaches_the_terminal(updated):
    """Standard output is the sysop's terminal, with no KORVA_* settings: the
    export is printed there, and no screen is drawn."""
    env = {k: v for k, v in updated.env().items() if not k.startswith("KORVA_")}
    master, slave = pty.openpty()
    proc = subprocess.Popen([updated.kvdbm, "/EXPORT:CSV"], cwd=updated.door_dir, env=env,
                            stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                            preexec_fn=harness._controlling_tty)
    os.close(slave)
    seen = b""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            seen += data
        elif proc.poll() is not None:
            break
    assert proc.wait(10) == 0
    os.close(master)
    assert b"\x1b" not in seen
    assert parsed_csv(seen.decode("utf-8").replace("\r\n", "\n")) == expected(
        (updated.door_dir / "KORVA.DAT").read_bytes())


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to become another user")
def test_another_user_reads_a_database_he_cannot_write(updated):
    os.chmod(updated.door_dir, 0o755)
    os.chmod(updated.door_dir / "KORVA.DAT", 0o644)
    for parent in updated.door_dir.parents:
        if parent == Path("/"):
            break
        os.chmod(parent, os.stat(parent).st_mode | 0o005)
    nobody = lambda: (os.setgid(65534), os.setuid(65534))  # noqa: E731
    out = run(updated, "/EXPORT:JSON", preexec_fn=nobody)
    assert out.returncode == 0, out.stderr
    assert len(json.loads(out.stdout)["files"]) == 4
    assert run(updated, "/CHECK", preexec_fn=nobody).returncode == 0


def test_check_of_a_sound_database(updated):
    out = run(updated, "/CHECK")
    assert (out.returncode, out.stdout, out.stderr) == (
        0, b"KORVA.DAT: 4 records, no problems found\n", b"")


@pytest.mark.damaged_database
def test_check_names_every_problem(updated):
    broken = [Record("B.ZIP", "ANN", database_day(2026, 12, 1), 2, 0),
              Record("A.ZIP", "\x1b[2J", 0, -1, database_day(2027, 1, 1))]
    (updated.door_dir / "KORVA.DAT").write_bytes(
        database_bytes(broken, 1, database_day(2026, 12, 4), class_end=[0, 1] + [2] * 26))
    out = run(updated, "/CHECK")
    assert out.returncode == 1
    assert out.stdout.decode("utf-8").splitlines() == [
        "record 0: B.ZIP counts 2 downloads but has no last download date",
        "record 1: A.ZIP has a negative download count (-1)",
        "record 1: A.ZIP was last downloaded on 2027-01-01, after the last transfer date 2026-12-04",
        "record 0: B.ZIP (class 'B') lies outside that class's records 1 to 1",
        "record 1: A.ZIP (class 'A') lies outside that class's records 0 to 0"]
    assert out.stderr == b"kvdbm: KORVA.DAT: 2 records, 5 problems found\n"
    for command in ("/EXPORT:JSON", "/EXPORT:CSV"):
        refused = run(updated, command)
        assert (refused.returncode, refused.stdout) == (4, b"")
        assert refused.stderr == (b"kvdbm: KORVA.DAT is damaged - see kvdbm /CHECK (record 0: "
                                  b"B.ZIP (class 'B') lies outside that class's records 1 to 1)\n")


@pytest.mark.damaged_database
def test_check_of_a_database_cut_short_is_one_line(updated):
    """A KORVA.DAT that lost its tail (a copy cut short by a full disk) is
    one problem, not one for each header entry past its end; it still
    exports the records it holds."""
    dat = updated.door_dir / "KORVA.DAT"
    whole = dat.read_bytes()
    dat.write_bytes(whole[:144 + 48 + 20])  # one record and a piece of the next
    out = run(updated, "/CHECK")
    assert out.returncode == 1
    assert out.stdout.decode().splitlines() == [
        f"the file is cut short: its 212 bytes hold 1 whole records, the header counts 4 "
        f"({len(whole)} bytes)"]
    assert out.stderr == b"kvdbm: KORVA.DAT: 1 records, 1 problem found\n"


def test_failures_are_one_line_and_a_status(updated, tmp_path):
    cases = [(["/EXPORT"], 2, "kvdbm: /EXPORT needs a format: /EXPORT:JSON or /EXPORT:CSV"),
             (["/CHECK", "/TOP"], 2, "kvdbm: /TOP cannot be run together with another command")]
    for switches, status, line in cases:
        out = run(updated, *switches)
        assert (out.returncode, out.stdout, out.stderr.decode()) == (status, b"", line + "\n")
    (updated.door_dir / "KORVA.DAT").unlink()
    for command in ("/CHECK", "/EXPORT:JSON"):
        out = run(updated, command)
        assert (out.returncode, out.stderr.decode()) == (
            1, f"kvdbm: KORVA.DAT not found.   Create with KVDBM. (kvdbm works in "
               f"{updated.door_dir}, named by KORVA_PROGRAM_DIR)\n")
    assert not (updated.door_dir / "KORVA.DBM").exists()


def test_while_the_manager_works_the_reading_commands_are_told_to_wait(tmp_path):
    board = manager_board.Board(tmp_path)
    (board.root / "KORVA.DAT").write_bytes(manager_board.header())
    console = manager_board.Console()
    newdate = manager_board.start(board, ["/NEWDATE"], console)
    try:
        # The question stands once /NEWDATE holds KORVA.DAT.
        console.wait_for("Enter the new First Transfer date", newdate)
        out = subprocess.run([str(harness.program("kvdbm")), "/EXPORT:JSON"], cwd=board.root,
                             env=board.env("none"), capture_output=True, timeout=30)
        assert (out.returncode, out.stdout) == (3, b"")
        assert out.stderr == b"kvdbm: The database is being updated.  Try again in a few minutes.\n"
        assert (board.root / "KORVA.DBM").exists()  # the running command's marker stays
    finally:
        console.type("\x1b")
        newdate.wait(10)
        console.close()


@pytest.fixture(scope="module")
def big_board(tmp_path_factory):
    """A board whose export is some 20 MB: far more than a pipe holds."""
    board = make_board(tmp_path_factory.mktemp("big"))
    subprocess.run([sys.executable, harness.ROOT / "bench" / "gen_database.py",
                    board.door_dir / "KORVA.DAT", "200000", "5"], check=True)
    return board


def pipe_is_full(read_end):
    """Whether the pipe holds all it can (a page short at most): its writer
    waits for a reader."""
    held = struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD, b"\0" * 4))[0]
    return held >= fcntl.fcntl(read_end, fcntl.F_GETPIPE_SZ) - 4096


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT],
                         ids=["SIGTERM", "SIGHUP", "SIGINT"])
@pytest.mark.parametrize("kind", ["JSON", "CSV"])
def test_a_signal_ends_an_export_whose_reader_does_not_read(big_board, kind, signum):
    # `kvdbm /EXPORT:JSON | less` left open, a stalled network pipe: the
    # reader holds the pipe and never reads. The export ends at once, with
    # the signal's status, whichever of its threads the signal reaches.
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([big_board.kvdbm, f"/EXPORT:{kind}"], cwd=big_board.door_dir,
                            env=big_board.env(), stdin=subprocess.DEVNULL, stdout=write_end,
                            stderr=subprocess.PIPE, start_new_session=True)
    os.close(write_end)
    try:
        deadline = time.monotonic() + 60
        while not pipe_is_full(read_end) and proc.poll() is None:
            assert time.monotonic() < deadline, "the export never filled the pipe"
            time.sleep(0.01)
        assert proc.poll() is None  # it waits in a write
        proc.send_signal(signum)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            pytest.fail(f"signal {int(signum)} did not end the export while its reader did not read")
        assert proc.returncode == 128 + signum
        assert proc.stderr.read().decode() == f"kvdbm: Ended by signal {int(signum)}\n"
    finally:
        os.close(read_end)
        proc.stderr.close()


@pytest.mark.parametrize("kind", ["JSON", "CSV"])
def test_a_reader_that_goes_ends_the_export_quietly(big_board, kind):
    # `kvdbm /EXPORT:JSON | head -c 100`: as other commands of a pipeline,
    # the export ends without a word, with status 0.
    done = subprocess.run(["bash", "-c", f"set -o pipefail; {big_board.kvdbm} /EXPORT:{kind} | "
                           "head -c 100"], cwd=big_board.door_dir, env=big_board.env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    assert (done.returncode, len(done.stdout), done.stderr) == (0, 100, b"")


def test_an_export_to_a_full_disk_fails_with_its_reason(big_board):
    with open("/dev/full", "wb") as full:
        done = subprocess.run([big_board.kvdbm, "/EXPORT:CSV"], cwd=big_board.door_dir,
                              env=big_board.env(), stdin=subprocess.DEVNULL, stdout=full,
                              stderr=subprocess.PIPE, timeout=60)
    assert done.returncode == 1
    assert done.stderr == (b"kvdbm: the export could not be written to standard output "
                           b"(no space left on device)\n")
