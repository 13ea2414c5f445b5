"""The sysop profiles files at the node's keyboard (local utility mode, /L):
the database and the part of the transfer log it does not hold yet, the
profile template with its macros, L to show it again, and the refusals."""

import struct
import time

import harness
import pytest

from board_builder import Board, Transfer, host_day, transfer_line


def day(year, month, dom):
    """KORVA.DAT's day number: day 1 is 01-01-1980."""
    return host_day(year, month, dom) - host_day(1979, 12, 31)


def write_database(path, records, first_day, last_day, log_offset):
    """KORVA.DAT: records (name, uploader, upload day, downloads, last
    download day) given in letter-class order."""
    class_end = [0] * 28
    body = b""
    for name, uploader, uploaded, count, last in records:
        body += struct.pack("<12s25shih3x", name.encode().ljust(12), uploader.encode().ljust(25),
                            uploaded, count, last)
        first = ord(name[0])
        klass = 0 if first <= 64 else (first - 64 if first <= 90 else 27)
        for k in range(klass, 28):
            class_end[k] += 1
    header = struct.pack("<h28i4xhhii14x", 210, *class_end, first_day, last_day, log_offset, 0)
    path.write_bytes(header + body)


@pytest.fixture
def board(tmp_path):
    board = Board(tmp_path / "b")
    old = transfer_line(Transfer("D", "ANN SMITH", "04-01-94", "10:00", "FILE.ZIP"))
    new = b"".join(transfer_line(t) for t in [
        Transfer("D", "BOB JONES", "04-03-94", "10:00", "FILE.ZIP"),
        Transfer("U", "CID \x1b[2JEVIL", "04-04-94", "10:00", "NEWFILE.ZIP"),
        Transfer("D", "DAN", "04-05-94", "10:00", "NEWFILE.ZIP")])
    # The configuration names the log as a DOS path; on disk it is in small
    # letters, under the directory the drive map gives drive C.
    (board.pcb_dir / "download.txt").write_bytes(old + new)
    write_database(board.door_dir / "KORVA.DAT",
                   [("FILE.ZIP", "JOHN DOE", day(1994, 3, 1), 7, day(1994, 4, 2))],
                   day(1994, 3, 1), day(1994, 4, 2), len(old))
    board.write_config(databaseType=3, transferLogPath="C:\\PCB\\DOWNLOAD.TXT",
                       archiveInspection=0)
    (board.door_dir / "INFO").write_bytes(
        b"@X0EProfile of @FILENAME@@X07 by @UPLOADNAME@ on @UPLOADDATE@\r\n"
        b"Downloads @NUMBERDOWN@ last @LASTDLDATE@ size @DLSIZE@|\r\n"
        b"Records @FIRSTDAT@ to @LASTDATE@\r\n")
    board.write_block_list(["*.GIF"])
    return board


def start_local(sessions, korva, board, *words):
    return sessions([korva, board.config_path, *words, "/L"], cwd=board.door_dir,
                    env=board.env(KORVA_DRIVE_C=str(board.root)))


def last_line(s):
    """The last line written in the caller window (rows 1 to 23)."""
    lines = [line for line in s.console.lines()[:23] if line.strip()]
    return lines[-1] if lines else ""


def wait_until(s, condition, what, timeout=10):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, f"{what}; console:\n{s.console.text()}"
        s.pump(0.05)


def wait_for_prompt(s, prompt):
    """Waits until the door stands at a prompt: its text ends the window."""
    wait_until(s, lambda: prompt in last_line(s), f"{prompt!r} not last")


def test_profile_from_the_database_and_the_newer_log(sessions, korva, board):
    s = start_local(sessions, korva, board)
    wait_for_prompt(s, "Command?")
    s.console_keys("S\r")
    wait_for_prompt(s, "Filename for Transfer Profile (Enter)=none?")
    s.console_keys("file.zip\r")
    s.wait_for_console("Records 03-01-1994 to 04-05-1994")
    screen = s.console.text()
    assert "Profile of FILE.ZIP by JOHN DOE                  on 03-01-1994" in screen
    # The log's dates are shown as the database's are.
    assert "Downloads 8            last 04-03-1994   size n/a     |" in screen
    # The colour code is gone from the text, and the name is in its colour.
    assert "@X" not in screen
    row = next(r for r in range(1, 24) if "Profile of" in "".join(
        s.console.cell(r, c).data for c in range(1, 40)))
    assert s.console.cell(row, 1).fg in ("brown", "yellow")

    wait_for_prompt(s, "Command?")
    s.console_keys("S\r")
    wait_for_prompt(s, "Filename for Transfer Profile")
    s.console_keys("NEWFILE.ZIP\r")
    s.wait_for_console("Profile of NEWFILE.ZIP")
    screen = s.console.text()
    # Control bytes from the log are shown as "?".
    assert "by CID ?[2JEVIL" in screen
    assert "Downloads 1            last 04-05-1994" in screen


def test_list_again_and_the_refusals(sessions, korva, board):
    s = start_local(sessions, korva, board, "FILE.ZIP")
    s.wait_for_console("Profile of FILE.ZIP")
    wait_for_prompt(s, "Command?")
    s.console_keys("L\r")
    wait_until(s, lambda: s.console.text().count("Profile of FILE.ZIP") == 2, "no second profile")
    wait_for_prompt(s, "Command?")
    s.console_keys("S\r")
    for typed, message in [("CON.TXT", "(CON.TXT) is an invalid filename!"),
                           ("A/B.ZIP", "(A/B.ZIP) is an invalid filename!"),
                           ("NOPE.ZIP", "No matches for NOPE.ZIP were found...")]:
        wait_for_prompt(s, "Filename for Transfer Profile")
        s.console_keys(typed + "\r")
        s.wait_for_console(message)
    wait_for_prompt(s, "Filename for Transfer Profile")
    s.console_keys("\r")  # no name: back to the command prompt
    wait_for_prompt(s, "Command?")
    s.console_keys("\r")  # no command: the run ends
    assert s.wait_exit() == 0
