"""A profile tells the same story whichever database type the board uses:
the sample board's files, profiled by a caller, show the
same uploader, upload date, download count and last download with the log
alone (type 1), with the database after kvdbm /UPDATE of the whole log
(type 2), and with the database after /UPDATE of a first part of the log
and the rest of it (type 3, several cut points), and after the sysop trimmed
the log's head. The sample log holds lines of another kind, uploads again
and user names with a comma; an LF twin of the log tells the same as the CR
LF original."""

import subprocess
import sys
import time

import harness
import pytest

from board_builder import Board

# HISTORY.TXT was uploaded again by a user whose name holds a comma, and its
# log has lines of another kind; GAMES.ARJ was uploaded again; KORVA22.ZIP
# is the most downloaded.
FILES = ["HISTORY.TXT", "GAMES.ARJ", "KORVA22.ZIP", "UTILS.LZH"]


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    root = tmp_path_factory.mktemp("story") / "sample"
    subprocess.run([sys.executable, str(harness.ROOT / "sample" / "make_board.py"), str(root)],
                   check=True, capture_output=True, text=True)
    board = Board(root)
    return board, board.transfer_log.read_bytes()


def update(board, database_type, log):
    """KORVA.DAT as kvdbm /UPDATE /EVENT builds it anew from `log`."""
    (board.door_dir / "KORVA.DAT").unlink(missing_ok=True)
    board.write_config(databaseType=database_type)
    board.transfer_log.write_bytes(log)
    subprocess.run([str(harness.program("kvdbm")), "/UPDATE", "/EVENT"], cwd=board.door_dir,
                   env=board.env(), stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                   check=True)


def figures(sessions, board, database_type, log):
    """File name -> (uploader, upload date, downloads, last download) of each
    of FILES, as the profiles of one caller's session show them."""
    board.write_config(databaseType=database_type)
    board.transfer_log.write_bytes(log)
    s = sessions([harness.program("korva"), *board.door_args()], transport="socket",
                 env=harness.door_env(board), console=False)
    shown = {}
    for name in FILES:
        s.wait_for("Command?")
        s.keys("S\r")
        s.wait_for("Filename")
        s.keys(name + "\r")
        s.wait_for("Transfer Profile of " + name)
        s.wait_for("Press (Enter) to continue?")
        lines = s.caller.lines()
        uploaded = next(line for line in reversed(lines) if "Uploaded by    :" in line)
        downloads = next(line for line in reversed(lines) if "Downloads      :" in line)
        uploader, _, upload_date = uploaded.split(":", 1)[1].rpartition(" on ")
        count, _, last = downloads.split(":", 1)[1].partition(" last on ")
        shown[name] = (uploader.strip(), upload_date.strip(), count.strip(), last.strip())
        s.keys("\r")
    s.wait_for("Command?")
    s.keys("\r")
    assert s.wait_exit(5) == 0
    return shown


def cut_points(log, shares):
    """Line ends at these shares of the log's lines."""
    ends = [i + 1 for i in range(len(log)) if log[i:i + 1] == b"\n"]
    return [ends[int(share * (len(ends) - 1))] for share in shares]


@pytest.mark.parametrize("line_end", [b"\r\n", b"\n"], ids=["CR LF", "LF"])
def test_every_database_type_tells_the_same(sessions, sample, line_end):
    board, original = sample
    log = original.replace(b"\r\n", line_end)
    alone = figures(sessions, board, 1, log)
    # The log's rules, seen in the sample's figures.
    assert alone["HISTORY.TXT"] == ("SMITH,JANE", "03-15-2026", "7", "10-02-2026")
    assert alone["GAMES.ARJ"][0] == "MARY SMITH"
    assert alone["KORVA22.ZIP"][2] == "60"
    if line_end != b"\r\n":
        assert alone == figures(sessions, board, 1, original)

    update(board, 2, log)
    assert figures(sessions, board, 2, log) == alone

    for cut in cut_points(log, [0.3, 0.6, 0.95]):
        update(board, 3, log[:cut])
        assert figures(sessions, board, 3, log) == alone, cut


def test_a_log_trimmed_at_its_head_is_read_from_its_start(sessions, sample):
    # KORVA.DAT counted the log's first 60%; then the sysop kept only the
    # newer 70% of DOWNLOAD.TXT. The profile does not go on at the counted
    # offset, which now lies among lines never counted.
    board, log = sample
    alone = figures(sessions, board, 1, log)
    update(board, 3, log[:cut_points(log, [0.6])[0]])
    trimmed = log[cut_points(log, [0.3])[0]:]
    assert figures(sessions, board, 3, trimmed) == alone
