"""Whole door sessions with a remote caller on each transport: colour and
plain-text callers, carrier loss at a prompt and in the middle of output,
telnet and UTF-8 callers. The board comes from tools/board_builder.py."""

import random
import re
import time

import pytest

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
ANSI = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")
ALLOWED_PLAIN = set(range(32, 256)) - {127} | {13, 10, 7, 12, 8}


def make_board(tmp_path, transport="pty", drop=None, transfers=(), **kw):
    board = Board(tmp_path / "board")
    board.add_zip("A.ZIP", {"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0)),
                            "FILE.DOC": (b"doc" * 100, (1995, 7, 4, 12, 0, 0))})
    drop = dict(drop or {})
    drop.setdefault("comPort", 1 if transport == "serial" else 0)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1}, drop=drop,
                transfers=transfers, **kw)
    return board


def door_env(board):
    return harness.door_env(board)


def start_door(sessions, board, transport, **kw):
    s = sessions([board.korva, *board.door_args()], transport=transport, env=door_env(board),
                 cwd=board.door_dir, **kw)
    s.wait_for(PROMPT)
    return s


def answer(s, text, then=PROMPT):
    """Types `text` and Enter, then waits for `then` after the typing."""
    mark = len(s.caller.raw)
    s.keys(text + "\r")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if then.encode("cp437") in ANSI.sub(b"", bytes(s.caller.raw[mark:])):
            return
        s.pump(0.05)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{s.caller.text()}\n"
                         f"{ANSI.sub(b'', bytes(s.caller.raw[mark:]))!r}")


def profile(s):
    answer(s, "S", "?")
    answer(s, "A.ZIP", "Archive members: 2        oldest 03-01-94 newest 07-04-95")
    s.wait_for("Press (Enter) to continue?")
    answer(s, "")


def profile_and_flag(s):
    profile(s)
    answer(s, "F", "will be flagged")
    s.wait_for(PROMPT)
    answer(s, "X", PROMPT)  # a command between, so the prompt seen is a new one


def stuff_file(board):
    path = board.node_dir / "PCBSTUFF.KBD"
    return path.read_bytes() if path.exists() else None


def test_colour_caller_sees_the_door_and_leaves(sessions, tmp_path, transport):
    board = make_board(tmp_path, transport)
    s = start_door(sessions, board, transport)
    assert b"\x1b[1;33;40m" + PROMPT.encode() in bytes(s.caller.raw)  # prompt: colour 6 bright
    row = next(i for i, line in enumerate(s.caller.lines()) if PROMPT.strip() in line)
    cell = s.caller.screen.buffer[row][0]
    assert cell.fg == "brown" and cell.bold
    s.wait_for_console("JOHN DOE")  # the sysop's status lines
    answer(s, "X", "Expert mode is now ON")
    s.keys("\r")  # Enter alone ends the door
    assert s.wait_exit(3) == 0
    assert stuff_file(board) is None


def test_plain_text_caller_gets_only_text(sessions, tmp_path):
    board = make_board(tmp_path, drop={"colorGraphics": False, "ansiCapable": False})
    s = start_door(sessions, board, "pty")
    answer(s, "H", "(H)elp, More? ")  # the help file pages
    answer(s, "", "Press (Enter) to continue?")
    answer(s, "", PROMPT)
    profile(s)
    s.keys("\r")
    s.wait_exit(3)
    sent = set(bytes(s.caller.raw))
    assert sent <= ALLOWED_PLAIN, sorted(sent - ALLOWED_PLAIN)


@pytest.mark.parametrize("transport", ["pty", "socket", "telnet", "serial"])
def test_carrier_loss_at_a_prompt(sessions, tmp_path, transport):
    board = make_board(tmp_path, transport)
    s = start_door(sessions, board, transport)
    profile_and_flag(s)
    s.hang_up()
    started = time.monotonic()
    assert s.wait_exit(3) == 0
    assert time.monotonic() - started < 1.0
    assert stuff_file(board) == b"FLAG A.ZIP \r"


@pytest.mark.parametrize("transport", ["pty", "socket", "telnet", "serial"])
def test_carrier_loss_during_output(sessions, tmp_path, transport):
    # Thousands of the caller's own downloads, listed non-stop: the door is
    # sending when the line drops, and nobody reads the line any more.
    transfers = [Transfer("D", "JOHN DOE", "12-01-25", "10:00", f"F{i:05d}.ZIP")
                 for i in range(20000)]
    board = make_board(tmp_path, transport, transfers=transfers)
    s = start_door(sessions, board, transport)
    profile_and_flag(s)
    answer(s, "Y", "?")
    answer(s, "D", "(H)elp, More? ")
    s.keys("NS\r")
    s.pump(0.3)
    s.hang_up()
    started = time.monotonic()
    assert s.wait_exit(3) == 0
    assert time.monotonic() - started < 1.0
    assert stuff_file(board) == b"FLAG A.ZIP \r"


@pytest.mark.parametrize("transport", ["pty", "socket", "telnet", "serial"])
def test_flood_of_bytes_then_hang_up(sessions, tmp_path, transport):
    # A megabyte of noise and NULs (no Enter, so no command runs), and the
    # line drops while the door is still reading it.
    board = make_board(tmp_path, transport)
    s = start_door(sessions, board, transport)
    noise = random.Random(7).randbytes(1 << 20).replace(b"\r", b"") + bytes(65536)
    assert s.flood(noise, 1.5) > 0
    assert s.proc.poll() is None
    s.hang_up()
    started = time.monotonic()
    assert s.wait_exit(3) == 0
    assert time.monotonic() - started < 1.0


def test_telnet_caller_negotiates_and_types_0xff(sessions, tmp_path):
    board = make_board(tmp_path, "telnet")
    s = start_door(sessions, board, "telnet")
    seen = set(s.telnet.seen)
    # The door echoes and suppresses go-ahead, and declines the client's
    # terminal type and window size offers.
    assert {(harness.WILL, 1), (harness.WILL, 3), (harness.DONT, 24), (harness.DONT, 31)} <= seen
    answer(s, "S", "?")
    mark = len(s.received_raw)
    s.send(b"A\xffB")
    s.pump(0.3)
    assert b"A\xff\xffB" in bytes(s.received_raw[mark:])  # the echo, with 0xFF doubled
    answer(s, "", "not found on disk!")
    answer(s, "")  # no second name: back at the command prompt
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_utf8_caller_sees_the_same_screen(sessions, tmp_path):
    screens = []
    for utf8 in (False, True):
        board = make_board(tmp_path / str(utf8))
        s = start_door(sessions, board, "socket", utf8=utf8)
        screens.append(s.caller.text())
        if utf8:
            bytes(s.caller.raw).decode("utf-8")  # nothing but UTF-8 on the line
        s.keys("\r")
        s.wait_exit(3)
    assert any(ord(c) > 127 for c in screens[0])  # the menu's box characters
    assert screens[0] == screens[1]
