"""A remote caller profiles files of a board: the download areas (on disk in
any case), archive members, the transfer log, the host's file-security list
with levels and passwords, the flagged list, the empty-file template, the
refusals, and the one-file run from a host script (/PPE). The board comes
from tools/board_builder.py."""

import time

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none? "


def make_board(tmp_path, **kw):
    board = Board(tmp_path / "board")
    # Small letters on disk; the caller asks in capitals.
    board.add_zip("games.zip", {"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0)),
                                "PLAY.EXE": (b"x" * 3000, (1995, 7, 4, 12, 0, 0)),
                                "DATA.DAT": (b"d" * 100, (1993, 12, 24, 8, 0, 0))})
    board.add_file("EMPTY.TXT", b"")
    board.add_file("SECRET.ZIP", b"s" * 100)
    board.add_file("PASS.ZIP", b"p" * 100)
    board.add_file("PIC.GIF", b"g")
    config = {"commandPrompt": PROMPT, "databaseType": 1, **kw.pop("config", {})}
    board.write(config=config, transfers=[
        Transfer("U", "MARY SMITH", "11-20-25", "21:40", "GAMES.ZIP"),
        Transfer("D", "JOHN DOE", "12-01-25", "18:02", "GAMES.ZIP"),
        Transfer("D", "ANN \x1b[2JLEE", "12-03-25", "07:55", "GAMES.ZIP"),
        Transfer("D", "JOHN DOE", "12-04-25", "10:00", "OTHER.ZIP"),
    ], security=[("", "SECRET.ZIP", 99, ""), ("", "PASS.ZIP", 0, "SESAME")],
        blocked=["*.GIF"], **kw)
    return board


def start_door(sessions, board):
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.strip())
    return s


def answer(s, text, then):
    """Types `text` and Enter, then waits for `then` after the typing; returns
    what the caller received meanwhile."""
    mark = len(s.caller.raw)
    s.keys(text + "\r")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        got = bytes(s.caller.raw[mark:])
        if then.encode("cp437") in got:
            return got.decode("cp437")
        s.pump(0.05)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{s.caller.text()}")


PAUSE = "Press (Enter) to continue? "


def profile(s, name):
    """The profile of `name` as the caller's screen shows it, before the
    pause that leads back to the menu."""
    answer(s, "S", NAME_PROMPT)
    answer(s, name, PAUSE)
    screen = s.caller.text()
    answer(s, "", PROMPT)
    return screen


def test_profile_of_an_archive_from_the_log(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    screen = profile(s, "games")  # the host's default extension .ZIP is added
    # The name as the download area holds it, though the log writes it in
    # capitals: one name in any case.
    assert "Transfer Profile of games.zip" in screen
    # The log's dates are shown as the database's are.
    assert "Uploaded by    : MARY SMITH                on 11-20-2025" in screen
    # The control bytes in a caller's name reach no terminal.
    assert "Downloads      : 2            last on 12-03-2025" in screen
    assert "Archive members: 3        oldest 12-24-93 newest 07-04-95" in screen
    assert "Password       : No" in screen and "Flagged       : No" in screen
    assert b"\x1b[2J" not in bytes(s.caller.raw)
    # The template's colour codes reach the caller as ANSI colours.
    assert b"\x1b[0m\x1b[1;36;40m" in bytes(s.caller.raw)
    assert "@X" not in screen
    log = board.caller_log.read_bytes().decode("cp437")
    assert "Profile executed on file (games.zip)" in log
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_refusals_and_the_password(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    answer(s, "S", NAME_PROMPT)
    for typed, message in [("PIC.GIF", "Transfer Profile is not permitted on (PIC.GIF)"),
                           ("CON", "(CON.ZIP) is an invalid filename!"),
                           ("../X.ZIP", "(../X.ZIP) is an invalid filename!"),
                           ("NOPE.ZIP", "(NOPE.ZIP) not found on disk!"),
                           ("SECRET.ZIP", "Insufficient security for Profiling (SECRET.ZIP)")]:
        got = answer(s, typed, NAME_PROMPT)
        assert message in got, (typed, got)
    got = answer(s, "PASS.ZIP", "(PASS.ZIP) Enter the password for profiling? ")
    got = answer(s, "wrong", NAME_PROMPT)
    assert "....." in got and "wrong" not in got
    assert "Incorrect Profile Password for File (PASS.ZIP)" in got
    answer(s, "PASS.ZIP", "Enter the password for profiling? ")
    got = answer(s, "sesame", PAUSE)
    assert "......" in got and "sesame" not in got
    assert "Transfer Profile of PASS.ZIP" in s.caller.text()
    assert "Password       : Yes" in s.caller.text()
    log = board.caller_log.read_bytes().decode("cp437")
    for line in ["Transfer Profile is not permitted on (PIC.GIF)",
                 "(NOPE.ZIP) not found on disk!",
                 "Insufficient security for Profiling (SECRET.ZIP)",
                 "Incorrect Profile Password for File (PASS.ZIP)"]:
        assert line in log


def test_flagged_and_empty_files(sessions, tmp_path):
    board = make_board(tmp_path, flagged=["GAMES.ZIP"])
    s = start_door(sessions, board)
    assert "Flagged       : Yes" in profile(s, "GAMES.ZIP")
    screen = profile(s, "EMPTY.TXT")
    assert "EMPTY.TXT    is an empty file (0 bytes)" in screen
    assert "Downloads   0            last on Unavailable" in screen


def test_ppe_run_profiles_one_file_and_ends(sessions, tmp_path):
    board = make_board(tmp_path)
    node = str(board.node_dir) + "/"
    s = sessions([board.korva, board.config_path, "GAMES.ZIP", "/PPE"], transport="pty",
                 env=board.env(PCBDRIVE="", PCBDIR=node), cwd=board.door_dir)
    s.wait_for(PAUSE.strip())
    screen = s.caller.text()
    assert "Transfer Profile of games.zip" in screen
    assert "Checking transfer profile request" not in screen
    assert PROMPT.strip() not in screen
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_pcbdoor_names_a_file_to_profile_at_once(sessions, tmp_path):
    board = make_board(tmp_path)
    s = sessions([board.korva, *board.door_args()], transport="pty",
                 env=board.env(PCBDOOR=" games "), cwd=board.door_dir)
    s.wait_for("Transfer Profile of games.zip")
    assert PROMPT.strip() not in s.caller.text()  # before the first command
    answer(s, "", PROMPT)
    # A direct name is used once: the next S asks.
    answer(s, "S", NAME_PROMPT)
