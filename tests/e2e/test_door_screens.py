"""What callers' terminals of today make of the door's screens: a clear
screen that leaves the cursor where it was (the xterm family, tmux, the
Linux console; the harness's emulator does the same), and lines that must
fit an 80-column screen."""

import subprocess

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
TITLE = "Caller Name                Xfer  File Name     Date        Time   P  Err  CPS"


def test_listing_heading_starts_at_the_top_after_a_clear(sessions, tmp_path):
    board = Board(tmp_path / "board")
    transfers = [Transfer("D", "JOHN DOE", "03-06-25", "12:00", f"F{i:02d}.ZIP")
                 for i in range(5)]
    board.write(config={"commandPrompt": PROMPT, "listingPrompt": LISTING,
                        "databaseType": 1}, transfers=transfers)
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())
    # The menu and the prompt leave the cursor well below the top row.
    assert s.caller.screen.cursor.y > 3
    s.keys("Y\r")
    s.wait_for(LISTING.rstrip())
    s.keys("A\r")
    s.wait_for("F04.ZIP")
    lines = s.caller.lines()
    # The clear, the line feed before the heading, then the heading.
    assert lines[0] == ""
    assert lines[1] == TITLE
    assert lines[3].startswith("JOHN DOE") and "F00.ZIP" in lines[3]


def test_a_name_that_looks_like_markup_is_shown_as_typed(sessions, tmp_path):
    # Names in the log come from callers; the profile template puts them on
    # every caller's screen that profiles the file.
    board = Board(tmp_path / "board")
    board.add_file("GAMES.ZIP", b"g" * 100)
    # 25 characters: the whole width of an uploader's name in the database.
    nasty = "@CLS@ @MORE@ @X4F@CONFNO@"
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1}, transfers=[
        Transfer("U", nasty, "11-20-25", "21:40", "GAMES.ZIP"),
        Transfer("D", "JOHN DOE", "12-01-25", "18:02", "GAMES.ZIP")])
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())
    s.keys("S\r")
    s.wait_for("Filename for Transfer Profile")
    mark = len(s.caller.raw)
    s.keys("GAMES.ZIP\r")
    s.wait_for("Press (Enter) to continue?")
    sent = bytes(s.caller.raw[mark:])
    assert f"Uploaded by    : {nasty}" in s.caller.text()
    assert b"\x1b[2J" not in sent and b"More?" not in sent
    # The code in the name is no colour: bright white on red never comes.
    assert b"\x1b[1;37;41m" not in sent
    s.keys("\r\r")
    assert s.wait_exit(5) == 0


def test_a_name_in_the_top_list_is_shown_not_obeyed(sessions, tmp_path):
    # kvdbm writes the uploader's name into TOPDL; the door shows TOPDL to
    # every caller who asks for the list.
    board = Board(tmp_path / "board")
    board.add_file("GAMES.ZIP", b"g" * 100)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 2}, transfers=[
        Transfer("U", "@CLS@ NASTY", "11-20-25", "21:40", "GAMES.ZIP"),
        Transfer("D", "JOHN DOE", "12-01-25", "18:02", "GAMES.ZIP")])
    board.copy_display_files()
    for switches in (["/UPDATE", "/EVENT"], ["/TOP", "/EVENT"]):
        done = subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, env=board.env(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        assert done.returncode == 0, done
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())
    mark = len(s.caller.raw)
    s.keys("T\r")
    s.wait_for("Press (Enter) to continue?")
    sent = bytes(s.caller.raw[mark:])
    assert "GAMES.ZIP" in s.caller.text() and "?CLS@ NASTY" in s.caller.text()
    assert b"\x1b[2J" not in sent
    s.keys("\r\r")
    assert s.wait_exit(5) == 0
