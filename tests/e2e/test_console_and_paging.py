"""The door as its caller pages through output and its sysop works the
console: every "More?" answer, non-stop output with its pause and stop keys,
the sysop's keys written back to PCBOARD.SYS, the status lines, the keyboard
time-out and a session over midnight (the clock sped up by faketime)."""

import re
import time

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
MORE = "(H)elp, More? "
PAUSE = "Press (Enter) to continue? "
ANSI = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")
RIP_RESET = b"\r\n!|*\r\n"

F4, F9, ALT_H, ALT_N = b"\x1bOS", b"\x1b[20~", b"\x1bh", b"\x1bn"


def make_board(tmp_path, drop=None, user=None, transfers=()):
    board = Board(tmp_path / "board")
    drop = {"comPort": 0, **(drop or {})}
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1}, drop=drop, user=user,
                transfers=transfers)
    return board


def start_door(sessions, board, transport="pty", faketime=None):
    args = [board.korva, *board.door_args()]
    if faketime:
        args = ["faketime", "-f", faketime, *args]
    # A plain 8-bit console, as the harness's console screen reads it.
    env = harness.door_env(board, LC_ALL="C")
    s = sessions(args, transport=transport, env=env, cwd=board.door_dir)
    s.wait_for(PROMPT)
    return s


def plain(data):
    return ANSI.sub(b"", bytes(data)).decode("cp437")


def answer(s, text, then):
    """Types `text` and Enter; returns what the caller got until `then`."""
    mark = len(s.caller.raw)
    s.keys(text + "\r")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        got = plain(s.caller.raw[mark:])
        if then in got:
            return got
        s.pump(0.05)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{plain(s.caller.raw[mark:])!r}")


def drop_file(board):
    return (board.node_dir / "PCBOARD.SYS").read_bytes()


def wait_until(s, condition, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        s.pump(0.05)
    raise AssertionError(f"not reached; console was:\n{s.console.text()}")


def test_more_answers_steer_the_help_file(sessions, tmp_path):
    board = make_board(tmp_path, user={"pageLength": 10})
    (board.door_dir / "KVHLP").write_bytes(
        b"".join(b"Help line %02d\r\n" % n for n in range(1, 36)))
    s = start_door(sessions, board)
    got = answer(s, "H", MORE)
    assert "Help line 10" in got and "Help line 11" not in got
    got = answer(s, "h", MORE)
    for line in ("(Enter) continues on with display", "(Y) yes, continue on with display",
                 "(N) no, stop displaying this text",
                 "(NS) continue display in non-stop mode (CTRL-K or CTRL-X to stop)"):
        assert line in got
    assert "Help line 11" not in got
    got = answer(s, "", MORE)
    assert "Help line 20" in got and "Help line 21" not in got
    answer(s, "Y", MORE)
    got = answer(s, "", PAUSE)  # the last lines, then the pause before the menu
    assert "Help line 35" in got and MORE not in got
    answer(s, "", PROMPT)

    answer(s, "?", MORE)
    got = answer(s, "N", PROMPT)  # stopped: straight back to the menu
    assert PAUSE not in got and "Help line 11" not in got

    answer(s, "?", MORE)
    got = answer(s, "ns", PAUSE)  # the rest in one go
    assert MORE not in got and "Help line 35" in got
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(3) == 0


def received_during(s, seconds):
    mark = len(s.caller.raw)
    s.pump(seconds)
    return len(s.caller.raw) - mark


def test_non_stop_output_pauses_and_stops(sessions, tmp_path):
    transfers = [Transfer("D", "JOHN DOE", "12-01-25", "10:00", f"F{i:05d}.ZIP")
                 for i in range(20000)]
    board = make_board(tmp_path, transfers=transfers)
    s = start_door(sessions, board, "socket")
    answer(s, "Y", "?")
    answer(s, "D", MORE)
    s.keys("NS\r")
    assert received_during(s, 0.5) > 0
    s.send(b"\x13")  # Ctrl-S
    s.pump(0.5)
    assert received_during(s, 1.0) == 0
    assert s.console.cell(25, 80).data == "S"
    s.send(b"x")  # any key resumes when the clock has passed two more seconds
    assert received_during(s, 0.8) == 0
    s.pump(1.5)
    assert received_during(s, 0.5) > 0
    assert s.console.cell(25, 80).data == " "
    mark = len(s.caller.raw)
    s.send(b"\x0b")  # Ctrl-K
    s.wait_for(PAUSE)
    assert PAUSE in plain(s.caller.raw[mark:])
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_sysop_keys_are_written_back_to_the_drop_file(sessions, tmp_path):
    board = make_board(tmp_path)
    original = drop_file(board)
    s = start_door(sessions, board)
    s.wait_for_console("ALT-H=Help")
    assert "Times On=12  (A)" in s.console.text()

    s.console_keys(F4)
    wait_until(s, lambda: drop_file(board)[4:6] == b"-1")
    s.wait_for_console("Times On=12  (AB)")
    s.console_keys(ALT_N)
    wait_until(s, lambda: drop_file(board)[8:9] == b"N")
    wait_until(s, lambda: s.console.cell(25, 74).data == "N")

    s.console_keys(F9)
    wait_until(s, lambda: drop_file(board)[0:2] == b" 0")
    wait_until(s, lambda: s.console.text().strip() == "")
    s.console_keys(b"q")  # any key brings the display back; it is not typed
    wait_until(s, lambda: drop_file(board)[0:2] == b"-1")
    s.wait_for_console("[ DISPLAY IS NOW ON ]")
    s.wait_for_console("ALT-H=Help")

    s.console_keys(ALT_H)
    s.wait_for_console("F3=Printer F4=Page F7=Alarm F9=Screen Alt-> N=Next X=DOS B=Beep")
    answer(s, "X", "Expert mode is now ON")  # the "q" did not reach the prompt
    s.keys("\r")
    assert s.wait_exit(3) == 0
    final = drop_file(board)
    assert len(final) == len(original)
    assert final[:9] == b"-1 0-1-1N"
    assert final[9:] == original[9:]


def test_status_lines_show_the_caller(sessions, tmp_path):
    board = make_board(tmp_path, drop={"nodeNumber": 7, "minutesLeft": 45})
    s = start_door(sessions, board)
    wait_until(s, lambda: re.fullmatch(r"  4[56] \d\d:\d\d ", s.console.screen.display[24][69:80]))
    row24 = s.console.lines()[23]
    row25 = s.console.screen.display[24]
    assert row24.startswith("7 JOHN DOE")
    assert row25.startswith("G (12-01-25)  Sec(0)=20  Times On=12  (A)")
    assert re.fullmatch(r"\s*\d+K", row25[65:69])
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_keyboard_time_out_ends_the_door_normally(sessions, tmp_path):
    board = make_board(tmp_path, drop={"ripGraphics": True})
    s = start_door(sessions, board, faketime="+0 x60")  # three minutes in three seconds
    mark = len(s.caller.raw)
    s.keys("X")  # typing without Enter does not keep the caller on
    assert s.wait_exit(10) == 0
    assert bytes(s.caller.raw[mark:]).endswith(RIP_RESET + b"\x1b[37;0m")


def test_session_over_midnight_keeps_the_time_left(sessions, tmp_path):
    board = make_board(tmp_path, drop={"minutesLeft": 30, "ripGraphics": True})
    s = start_door(sessions, board, faketime="@2026-12-22 23:59:50 x10")
    time.sleep(2.5)  # 25 seconds of the door's clock: past midnight
    answer(s, "X", "Expert mode is now ON")
    wait_until(s, lambda: s.console.screen.display[24][74:79].startswith("00:0"))
    minutes = int(s.console.screen.display[24][69:73])
    assert minutes in (29, 30)
    s.keys("\r")
    assert s.wait_exit(3) == 0
    assert RIP_RESET in bytes(s.caller.raw)  # a normal end, not the end of the caller's time


def test_local_utility_mode_runs_on_the_console(sessions, tmp_path):
    board = make_board(tmp_path)
    env = harness.door_env(board, LC_ALL="C")
    s = sessions([board.korva, board.config_path, "/L"], env=env, cwd=board.door_dir)
    s.wait_for_console(PROMPT)
    assert s.console.screen.display[23].startswith("  KORVA File Transfer Profile for PCBoard")
    assert s.console.screen.display[24].strip() == ""
    s.console_keys(b"y\r")
    s.wait_for_console("(Y) is not available in /L local command mode.")
    s.wait_for_console(PAUSE)
    s.console_keys(b"\r")
    wait_until(s, lambda: s.console.text().count(PROMPT.strip()) >= 2)
    s.console_keys(b"\r")
    assert s.wait_exit(3) == 0
    assert bytes(s.caller.raw) == b""  # no caller, no link
