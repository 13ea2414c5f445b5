"""The local screen on the sysop's terminal as terminals are today: a window
of another size than 80 x 25 (80 x 24 is the usual default), and a window
resized while the screen is up."""

import fcntl
import os
import re
import signal
import struct
import subprocess
import termios
import time

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def watched_session(board, rows, cols):
    """A caller on the node, and the sysop watching on a UTF-8 terminal
    whose window is `rows` x `cols`."""
    console, console_slave = os.openpty()
    set_size(console_slave, rows, cols)
    caller, caller_slave = os.openpty()
    env = board.env(KORVA_PROGRAM_DIR=str(board.door_dir), KORVA_CONSOLE=os.ttyname(console_slave),
                    LANG="C.UTF-8", TERM="xterm")
    for name in ("LC_ALL", "LC_CTYPE"):
        env.pop(name, None)
    proc = subprocess.Popen([str(board.korva), *board.door_args()], stdin=caller_slave,
                            stdout=caller_slave, stderr=subprocess.DEVNULL, env=env,
                            cwd=board.door_dir, start_new_session=True,
                            preexec_fn=harness._controlling_tty)
    os.close(caller_slave)
    os.close(console_slave)
    s = harness.Session(proc, caller, "pty", console_fd=console)
    s.console = harness.Terminal(rows, cols, "utf-8")
    return s


def without_clock(lines):
    """The screen's rows with the clock and the minutes left blanked, which
    tick between runs."""
    return [re.sub(r"(\d+ +)?\b\d\d:\d\d\b", "--:--", line) for line in lines]


def make_board(root):
    board = Board(root)
    board.add_file("A.ZIP", b"a" * 100)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1},
                transfers=[Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP")])
    return board


def screen_at_prompt(board, rows, cols):
    s = watched_session(board, rows, cols)
    try:
        s.wait_for(PROMPT.rstrip(), screen=s.console)
        s.pump(0.5)  # the status lines and the clock
        return s.console.lines()
    finally:
        s.close()


def test_a_window_of_another_size_shows_each_row_where_it_belongs(tmp_path):
    board = make_board(tmp_path / "b")
    full = screen_at_prompt(board, 25, 80)
    assert full[23].startswith("1 JOHN DOE") and "ALT-H=Help" in full[24], full[23:]
    for rows, cols in [(24, 80), (25, 72), (30, 100)]:
        shown = screen_at_prompt(board, rows, cols)
        # Each row the window has shows that row of the screen, cut at its
        # width; none is overwritten by a row or column it has no room for.
        expected = [line[:cols].rstrip() for line in full[:rows]] + [""] * (rows - 25)
        assert without_clock(shown) == without_clock(expected), (rows, cols)


def test_a_resized_window_is_drawn_again_without_a_key(tmp_path):
    board = make_board(tmp_path / "b")
    full = screen_at_prompt(board, 25, 80)
    s = watched_session(board, 24, 80)
    try:
        s.wait_for(PROMPT.rstrip(), screen=s.console)
        for rows, cols in [(25, 80), (24, 80)]:
            # The window changes, and the terminal lost what it showed.
            set_size(s.console_fd, rows, cols)
            s.console = harness.Terminal(rows, cols, "utf-8")
            os.kill(s.proc.pid, signal.SIGWINCH)
            s.wait_for(PROMPT.rstrip(), timeout=5, screen=s.console)
            s.pump(0.3)
            assert without_clock(s.console.lines()) == without_clock(full[:rows]), (rows, cols)
        s.send("\r")
        assert s.wait_exit(5) == 0
    finally:
        s.close()


def test_a_console_pane_of_another_session_is_followed_when_resized(tmp_path):
    """KORVA_CONSOLE names a pane whose foreground is another program (tmux
    running `sleep infinity`): SIGWINCH never reaches the door, yet a pane
    that shrinks and grows back, or grows past 80 x 25, shows both status
    lines again, also for a session that started at 24 rows."""
    board = make_board(tmp_path / "b")
    full = screen_at_prompt(board, 25, 80)
    for start, sizes in [(25, [(24, 80), (25, 80)]), (24, [(30, 100)]), (24, [(25, 80)])]:
        s = watched_session(board, start, 80)
        try:
            s.wait_for(PROMPT.rstrip(), screen=s.console)
            for rows, cols in sizes:
                # The terminal keeps what it showed and resizes it, as tmux does.
                set_size(s.console_fd, rows, cols)
                s.console.screen.resize(rows, cols)
                expected = without_clock(full[:min(rows, 25)] + [""] * (rows - 25))
                deadline = time.monotonic() + 5
                while without_clock(s.console.lines()) != expected and time.monotonic() < deadline:
                    s.pump(0.1)
                assert without_clock(s.console.lines()) == expected, (start, rows)
        finally:
            s.close()
