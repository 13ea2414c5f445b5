"""What callers' terminals of today make of the door's screens: a clear
screen that leaves the cursor where it was (the xterm family, tmux, the
Linux console; the harness's emulator does the same), and lines that must
fit an 80-column screen."""

import sys

import harness

sys.path.insert(0, str(harness.ROOT / "tools"))
from board_builder import Board, Transfer  # noqa: E402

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
