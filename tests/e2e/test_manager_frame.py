"""The database manager run as a sysop runs it: its screen on a terminal,
the update marker, the first-date command, and /EVENT without a terminal."""

import struct
import time

import pytest

import harness
from manager_board import Board, Console, header, start


@pytest.fixture
def kvdbm():
    path = harness.program("kvdbm")
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return path


@pytest.fixture
def console():
    c = Console()
    yield c
    c.close()


def finish(proc, timeout=10):
    try:
        return proc.wait(timeout)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


@pytest.mark.damaged_database  # records of any bytes: only the header matters here
def test_newdate_sets_the_first_date_while_the_marker_stands(kvdbm, tmp_path, console):
    board = Board(tmp_path)
    body = bytes(range(48)) * 3
    board.path("KORVA.DAT").write_bytes(header(first_date=5115) + body)
    proc = start(board, ["/newdate"], console)
    console.wait_for("Enter the new First Transfer date (ESC to abort)? 01-01-94", proc)
    assert "KORVA.DAT First Transfer Date Maintenance" in console.row(1)
    assert "E2E BOARD - Node 1" in console.row(3)
    assert console.row(25).startswith("  KVDBM - KORVA DataBase Manager")
    assert console.row(1).startswith("┌────") and console.row(1).endswith("─┐")
    assert console.row(23) == "│" + " " * 78 + "│"
    assert console.row(24) == "└" + "─" * 78 + "┘"
    assert board.path("KORVA.DBM").exists()

    console.type("13-01-94\r")  # refused, said so, and asked again with the stored date
    console.wait_for("13-01-94 is no date: MM-DD-YY, from 01-01-80", proc)
    console.type("01-01-95\r")
    console.wait_for("First transfer date saved: 01-01-1995", proc)
    console.wait_for("Press any key to continue", proc)
    assert board.path("KORVA.DBM").exists()
    console.type(" ")
    assert finish(proc) == 0
    data = board.path("KORVA.DAT").read_bytes()
    assert struct.unpack("<h", data[118:120])[0] == 5480
    assert data[:118] + data[120:] == (header() + body)[:118] + (header() + body)[120:]
    assert not board.path("KORVA.DBM").exists()


def test_usage_page_until_a_key(kvdbm, tmp_path, console):
    board = Board(tmp_path)
    proc = start(board, ["/NOBAK"], console)
    console.wait_for("Press any key to continue", proc)
    screen = console.term.text()
    assert "Usage:  kvdbm /UPDATE  [/EVENT] [/NOBAK] [/NOTEST]" in screen
    assert "Usage:  kvdbm /EXPORT:JSON  /EXPORT:CSV  /CHECK  /DEAD:days" in screen
    assert "making a backup of KORVA.DAT.  May use in conjunction with /EVENT." in screen
    console.type(" ")
    assert finish(proc) == 2  # nothing asked for: a usage status
    assert not board.path("KORVA.DBM").exists()


def test_a_refused_configuration_leaves_no_marker(kvdbm, tmp_path, console):
    board = Board(tmp_path, database_type=1)
    proc = start(board, ["/NEWDATE"], console)
    console.wait_for("kvconf 'Database type' may be 2 or 3, not 1", proc)
    assert finish(proc) == 4
    assert not board.path("KORVA.DBM").exists()


def test_event_runs_without_a_terminal_and_logs_its_messages(kvdbm, tmp_path):
    board = Board(tmp_path)
    started = time.monotonic()
    proc = start(board, ["/NEWDATE", "/EVENT"])
    assert finish(proc) == 1
    assert time.monotonic() - started < 3  # no pause, no key wait
    log = board.path("CALLER1").read_bytes()
    # The screen's text, then where kvdbm looked, on as many lines as it takes.
    said = (f"KORVA.DAT not found.   Create with KVDBM. (kvdbm works in {board.root}, the "
            "current directory: -C DIR or KORVA_PROGRAM_DIR names another)").encode()
    lines = [b"      " + said[at:at + 56].ljust(56) + b"\r\n" for at in range(0, len(said), 56)]
    assert log == b"".join(lines) + b"*" * 62 + b"\r\n"
    assert not board.path("KORVA.DBM").exists()
