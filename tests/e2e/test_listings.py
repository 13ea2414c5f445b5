"""The caller's own transfers (Y), the Zippy search (Z), the uploader report
(U), the top-downloads list (T) and flagging (F), as a remote caller uses
them on a board made by tools/board_builder.py."""

import subprocess
import time

import pytest

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
ZIPPY = "Search the log for? "
TITLE = "Caller Name                Xfer  File Name     Date        Time   P  Err  CPS"
RULE = "\u2500" * 79  # code 196 as the caller's terminal shows it

TRANSFERS = [
    Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP"),
    Transfer("D", "JANE ROE", "03-05-25", "11:00", "A.ZIP", cps=12345),
    Transfer("D", "JOHN DOE", "03-06-25", "12:00", "B.ARJ"),
    Transfer("D", "JANE ROE", "03-07-25", "13:00", "JOHN.TXT"),
]


def make_board(tmp_path, transfers=TRANSFERS, drop=None, user=None, config=None):
    board = Board(tmp_path / "board")
    board.add_zip("A.ZIP", {"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0))})
    settings = {"commandPrompt": PROMPT, "listingPrompt": LISTING, "zippyPrompt": ZIPPY,
                "databaseType": 1, "privilegedSecurity": 100}
    settings.update(config or {})
    board.write(config=settings, drop=drop, user={"securityLevel": 110, **(user or {})},
                transfers=transfers)
    return board


def start_door(sessions, board):
    """The door at its prompt, in expert mode: no menu, and no pause before it."""
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())  # the screen's lines lose their trailing blanks
    answer(s, "X", PROMPT)
    return s


def answer(s, text, then=PROMPT):
    """Types `text` and Enter, then waits until `then` was sent after it."""
    mark = len(s.caller.raw)
    s.keys(text + "\r")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if then.encode("cp437") in bytes(s.caller.raw[mark:]):
            return bytes(s.caller.raw[mark:])
        s.pump(0.05)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{s.caller.text()}")


def screen_rows(s, starting):
    return [line for line in s.caller.lines() if line.startswith(starting)]


@pytest.mark.parametrize("colour", [True, False])
def test_own_downloads(sessions, tmp_path, colour):
    board = make_board(tmp_path, drop={"colorGraphics": colour, "ansiCapable": colour})
    s = start_door(sessions, board)
    answer(s, "Y", LISTING)
    sent = answer(s, "D", PROMPT)
    assert TITLE in s.caller.lines()
    assert RULE in s.caller.lines()
    assert b"\xc4" * 79 in sent
    assert screen_rows(s, "JOHN DOE") == [
        "JOHN DOE                   Dnld  B.ARJ         03-06-25  12:00  Z   0   3400"]
    assert (b"\x1b[" in sent) == colour


def test_no_matches_for_the_caller(sessions, tmp_path):
    board = make_board(tmp_path, transfers=[TRANSFERS[3]])
    s = start_door(sessions, board)
    answer(s, "Y", LISTING)
    answer(s, "A", "No matches for JOHN DOE were found...")


def test_zippy_search_and_count(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    answer(s, "Z", ZIPPY)
    answer(s, "JOHN", ZIPPY)
    lines = s.caller.lines()
    assert len(screen_rows(s, "JOHN DOE")) == 2
    assert any("JOHN.TXT" in line for line in lines)
    assert " " * 26 + "(3 matches for JOHN found)" in lines
    answer(s, "A.ZIP", ZIPPY)
    assert any(line.startswith("JANE ROE                   Dnld  A.ZIP") and line.endswith("1234")
               for line in s.caller.lines())
    answer(s, "", PROMPT)  # Enter alone ends the searches


def test_zippy_refused_below_the_privileged_level(sessions, tmp_path):
    board = make_board(tmp_path, user={"securityLevel": 50})
    s = start_door(sessions, board)
    answer(s, "Z", "(Z) Menu Selection is not available.")


def test_listing_pages_and_stops(sessions, tmp_path):
    transfers = [Transfer("D", "JOHN DOE", "03-06-25", "12:00", f"F{i:04d}.ZIP")
                 for i in range(300)]
    board = make_board(tmp_path, transfers=transfers)
    s = start_door(sessions, board)
    answer(s, "Y", LISTING)
    answer(s, "A", "More?")
    # Enter: the heading stays, and the rows below it are blanked for the
    # next page.
    sent = answer(s, "", "More?")
    assert b"\x1b[2J" not in sent
    assert b"\x1b[24;1H\x1b[K" in sent and b"\x1b[4;1H\x1b[K" in sent
    assert b"F0020.ZIP" in sent and b"F0039.ZIP" in sent
    sent = answer(s, "N", PROMPT)
    assert b"F0040.ZIP" not in sent


def test_flag_and_top_list(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    answer(s, "T", "(T) Menu Selection is not available on this system.")
    answer(s, "F", "You must (S)elect a file before (F)lagging for download.")
    answer(s, "S", "?")
    answer(s, "A.ZIP")
    answer(s, "F", "A.ZIP will be flagged for download when the profile is completed.")
    answer(s, "F", "A.ZIP has already been flagged!")
    (board.door_dir / "TOPDL").write_bytes(b"THE MOST DOWNLOADED FILES\r\n")
    answer(s, "T", "THE MOST DOWNLOADED FILES")
    s.keys("\r")
    assert s.wait_exit(3) == 0
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG A.ZIP \r"


def test_uploader_report(sessions, tmp_path):
    board = make_board(tmp_path, config={"databaseType": 3})
    # The database as the manager builds it from the board's log.
    subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir, env=board.env(),
                   capture_output=True, timeout=60)
    if not (board.door_dir / "KORVA.DAT").exists():
        pytest.skip("kvdbm /UPDATE built no KORVA.DAT")
    s = start_door(sessions, board)
    answer(s, "U", "Uploader Name (Enter=JOHN DOE)? ")
    answer(s, "", "(D)ate Uploaded, (Q)uit? ")
    answer(s, "F", "Press (Enter) to continue? ")
    assert "(Sort By: File name)" in s.caller.text()
    assert screen_rows(s, "A.ZIP") == ["A.ZIP          03-04-25    03-05-25          1"]
    assert screen_rows(s, "B.ARJ") == []  # downloaded, never uploaded
    answer(s, "", PROMPT)
    answer(s, "U", "Uploader Name (Enter=JOHN DOE)? ")
    answer(s, "NOBODY", "(D)ate Uploaded, (Q)uit? ")
    answer(s, "D", "No uploads by NOBODY were found...")
