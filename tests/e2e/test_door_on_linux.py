"""The door in the setups sysops have, not only the harness's: started from an
interactive shell with no KORVA_* settings (a pseudo-terminal as its
controlling terminal and as standard error), from cron (no terminal, stdin
/dev/null), by a host that hands the caller's terminal as standard error
too, as a user other than root, and stopped by signals."""

import os
import shutil
import signal
import subprocess
import tempfile
import termios
import time
from pathlib import Path

import pytest

import board_builder
import harness
from board_builder import Board, Transfer, drop_file_bytes

PROMPT = "Your command? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none?"
USAGE_LINE = ("korva: usage: korva CONFIG-FILE NODE-DIRECTORY, or korva CONFIG-FILE "
              "[FILENAME.EXT] /L (korva --help)")


def plain_env(board):
    """A shell's environment: no KORVA_* setting at all, no PCB variables."""
    return {k: v for k, v in board.env().items() if not k.startswith("KORVA_")}


def installed_door(board):
    """The door as a sysop installs it for a board without settings: a
    symbolic link in the door's directory to the built program."""
    link = board.door_dir / "korva"
    if not link.exists():
        link.symlink_to(board.korva)
    return board.host_path("door", "korva")


def in_terminal(args, env, cwd):
    """The program on a new pseudo-terminal as a shell starts it: standard
    input, output and error, and its controlling terminal."""
    master, slave = os.openpty()
    proc = subprocess.Popen([str(a) for a in args], stdin=slave, stdout=slave, stderr=slave,
                            env=env, cwd=cwd, start_new_session=True,
                            preexec_fn=harness._controlling_tty)
    os.close(slave)
    return harness.Session(proc, master, "pty")


def from_cron(args, env, cwd, timeout=10):
    """As cron runs a job: no terminal, stdin /dev/null, output to a pipe."""
    started = time.monotonic()
    done = subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          env=env, cwd=cwd, start_new_session=True, timeout=timeout)
    return done, time.monotonic() - started


@pytest.fixture
def board(tmp_path):
    b = Board(tmp_path / "b")
    b.add_file("A.ZIP", b"a" * 100)
    b.write(config={"commandPrompt": PROMPT, "databaseType": 1},
            transfers=[Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP")])
    return b


# From an interactive shell ------------------------------------------------

def test_shell_without_words_shows_the_usage_on_its_terminal(sessions, board):
    s = in_terminal([installed_door(board)], plain_env(board), board.root)
    try:
        s.wait_for("Pausing for 5 seconds (press any key) ...")
        assert "Usage:   KORVA CONFIG-FILE NODE-DIRECTORY" in s.caller.text()
        started = time.monotonic()
        assert s.press_until_exit(lambda: s.send(" ")) == 2  # a key on that terminal ends it
        assert time.monotonic() - started < 4.0
        # The failure line comes after the screen, not painted over by it.
        text = s.caller.text()
        assert USAGE_LINE in text.replace("\n", "")
        assert text.rfind("korva: usage") > text.find("Pausing for 5 seconds")
    finally:
        s.close()


def test_shell_with_a_missing_configuration_and_a_bad_node_directory(board):
    door = installed_door(board)
    s = in_terminal([door, "NOSUCH.CNF", board.host_path("nonode") + "/"], plain_env(board),
                    board.root)
    try:
        s.wait_for("Pausing for 5 seconds")
        # A native path keeps its "/".
        missing = board.host_path("door", "NOSUCH.CNF")
        assert missing + " not found" in s.caller.text()
        assert board.host_path("nonode") + " invalid location" in s.caller.text()
        s.send("x")
        assert s.wait_exit(3) == 2
        assert f"korva: {missing} not found" in s.caller.text()
    finally:
        s.close()


def test_shell_runs_a_local_session_on_its_terminal(board):
    # The sysop tries the door from the host's local login: PCBOARD.SYS
    # says LOCAL, and the terminal the door was started on is its screen.
    board.write_drop_file(connectSpeedText="LOCAL", comPort=0)
    s = in_terminal([installed_door(board), *board.door_args()], plain_env(board), board.root)
    try:
        s.wait_for(PROMPT.rstrip())
        lines = s.caller.lines()
        assert lines[23].startswith(" KORVA - File Transfer Profile, local session")
        assert s.caller.text().count(PROMPT.rstrip()) == 1  # drawn once, not sent as well
        s.send("P\r")
        s.wait_for("Who uploaded a file")
        s.send("\r")
        s.wait_for(PROMPT.rstrip())
        s.send("\r")
        assert s.wait_exit(5) == 0
    finally:
        s.close()


# From cron ----------------------------------------------------------------

def test_cron_gets_a_status_and_a_line_and_waits_for_nothing(board):
    env = plain_env(board)
    door = installed_door(board)
    drop = board.node_dir / "PCBOARD.SYS"
    no_keyboard = ("korva: no keyboard for the local session: run it on a terminal, or name "
                   "one in KORVA_CONSOLE")
    cases = [
        ([door], None, 2, USAGE_LINE),
        # A local session has nobody to answer it: it ends at its first question.
        ([door, board.host_path("door", "KORVA.CNF"), "/L"], None, 2, no_keyboard),
        ([door, board.host_path("door", "KORVA.CNF"), "A.ZIP", "/L"], None, 2, no_keyboard),
        ([door, *board.door_args()],
         lambda: board.write_drop_file(connectSpeedText="LOCAL", comPort=0), 2, no_keyboard),
        ([door, "NOSUCH.CNF", board.host_path("node") + "/"], None, 2,
         f"korva: {board.host_path('door', 'NOSUCH.CNF')} not found: the program directory is "
         f"{board.host_path('door')}, the directory of the link the program was started by; "
         "KORVA_PROGRAM_DIR names another, or give CONFIG-FILE with its directory"),
        ([door, *board.door_args()], lambda: drop.unlink(), 1,
         f"korva: Error: {board.host_path('node', 'PCBOARD.SYS')} (File not found)"),
        # /PPE from a script that set no node directory: the line says where
        # the drop file was looked for.
        ([door, board.host_path("door", "KORVA.CNF"), "A.ZIP", "/PPE"], None, 1,
         "korva: Error: PCBOARD.SYS (File not found): no node directory was given (the second "
         "word, or PCBDRIVE and PCBDIR), so it was looked for in the current directory "
         f"{board.root}"),
        ([door, *board.door_args()],
         lambda: (board.write_drop_file(), board.write_config(configFormat=19)), 4,
         "korva: " + board.host_path("door", "KORVA.CNF") +
         ": Config files MUST be upgraded with kvconf 2.2 before running this version!"),
    ]
    for args, set_up, status, line in cases:
        if set_up:
            set_up()
        done, seconds = from_cron(args, env, board.root)
        assert done.returncode == status, (args, done.stderr)
        assert line in done.stderr.decode("cp437").splitlines(), done.stderr
        assert done.stdout == b""  # nothing drawn: there is no terminal
        assert seconds < 3, f"{args}: waited {seconds:.1f} s for nobody"


def test_console_setting_naming_a_file_leaves_it_whole(board):
    target = board.root / "important.txt"
    target.write_bytes(b"keep me\n")
    env = {**plain_env(board), "KORVA_CONSOLE": str(target)}
    (board.node_dir / "PCBOARD.DAT").unlink()  # a run that ends at once
    done, _ = from_cron([installed_door(board), *board.door_args()], env, board.root)
    assert done.returncode == 1
    assert target.read_bytes() == b"keep me\n"
    assert f"korva: KORVA_CONSOLE {target} is not a terminal" in done.stderr.decode()


# A caller on standard I/O whose standard error is the link too -------------

def flag_a_file(s):
    """From the command prompt: a profile of A.ZIP, and F."""
    s.wait_for(PROMPT.rstrip())
    s.keys("S\r")
    s.wait_for(NAME_PROMPT)
    s.keys("A.ZIP\r")
    s.wait_for("Press (Enter) to continue?")
    s.keys("\rF\r")
    s.wait_for("will be flagged for download")


def caller_with_errors_on_the_link(board):
    """A host that hands the caller's terminal as descriptors 0, 1 and 2."""
    return in_terminal([board.korva, *board.door_args()], board.env(), board.door_dir)


def test_a_caller_never_reads_the_doors_failure_lines(board):
    (board.node_dir / "PCBOARD.DAT").unlink()
    s = caller_with_errors_on_the_link(board)
    try:
        assert s.wait_exit(10) == 1
        assert b"PCBOARD.DAT" not in bytes(s.caller.raw)
        assert b"korva:" not in bytes(s.caller.raw)
    finally:
        s.close()


def test_the_local_screen_stays_off_the_callers_terminal(board):
    s = caller_with_errors_on_the_link(board)
    try:
        s.wait_for(PROMPT.rstrip())
        assert "ALT-H=Help" not in s.caller.text()  # the sysop's status line
        s.send("\r")
        assert s.wait_exit(5) == 0
        assert "korva:" not in s.caller.text()
    finally:
        s.close()


# As a user other than root -------------------------------------------------

def as_other_user():
    """The command prefix that runs a program as nobody, or [] when the
    tests already run as a user without privileges."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv"):
        return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
    if shutil.which("runuser"):
        return ["runuser", "-u", "nobody", "--"]
    pytest.skip("running as root, and neither setpriv nor runuser is there")


@pytest.fixture
def shared_board():
    """A board the other user can reach: its directories open to all."""
    top = Path(tempfile.mkdtemp(prefix="kv", dir="/tmp"))
    board = Board(top / "b")
    board.add_file("A.ZIP", b"a" * 100)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1},
                transfers=[Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP")])
    top.chmod(0o755)
    for root, dirs, files in os.walk(top):
        for name in dirs:
            Path(root, name).chmod(0o777)
        for name in files:
            Path(root, name).chmod(0o666)
    yield board
    board_builder.remove_aliases(top)
    shutil.rmtree(top, ignore_errors=True)


def test_other_user_reading_a_drop_file_it_may_not_read(sessions, shared_board):
    board = shared_board
    prefix = as_other_user()
    drop = board.node_dir / "PCBOARD.SYS"
    drop.chmod(0o600 if prefix else 0o000)
    if prefix:
        os.chown(drop, 0, 0)
    done, _ = from_cron([*prefix, board.korva, *board.door_args()], board.env(), board.root)
    assert done.returncode == 1
    assert (f"korva: Error: {board.host_path('node', 'PCBOARD.SYS')} (Error reading file) (75)"
            in done.stderr.decode().splitlines()), done.stderr


def test_other_user_whose_node_directory_is_read_only(sessions, shared_board):
    # The flags cannot be handed to the board: the caller hears it before
    # the line closes, the caller log and standard error say why, and the
    # exit status is no success.
    board = shared_board
    prefix = as_other_user()
    s = sessions([*prefix, board.korva, *board.door_args()], transport="socket",
                 env=board.env(), cwd=board.root)
    flag_a_file(s)
    board.node_dir.chmod(0o555)
    try:
        s.keys("\r\r")
        s.wait_for("Your flagged files could not be handed to the board")
        assert s.wait_exit(5) == 1
    finally:
        board.node_dir.chmod(0o777)
    assert not (board.node_dir / "PCBSTUFF.KBD").exists()
    log = board.caller_log.read_bytes().decode("cp437")
    assert "PCBSTUFF.KBD not written (error 75): flags lost" in log
    assert "PCBSTUFF.KBD could not be written (error 75)" in Path(s.log).read_text()


# Signals ------------------------------------------------------------------

def test_break_keys_before_the_line_is_raw_reach_nothing(sessions, board):
    # No words: the door shows its usage on the sysop's console and waits
    # five seconds, while the caller's terminal is still cooked. Ctrl-C and
    # Ctrl-\ typed there must neither kill it nor end it early.
    s = sessions([board.korva], transport="pty", env=board.env(), cwd=board.root)
    s.wait_for_console("Pausing for 5 seconds")
    assert termios.tcgetattr(s.fd)[3] & termios.ISIG
    started = time.monotonic()
    s.send(b"\x03\x1c\x03")
    assert s.wait_exit(8) == 2  # the usage's own end, after its pause
    assert time.monotonic() - started > 3


def test_the_host_ending_the_door_ends_it_as_a_hang_up(sessions, board):
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    flag_a_file(s)
    s.proc.send_signal(signal.SIGTERM)
    assert s.wait_exit(5) == 128 + signal.SIGTERM
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG A.ZIP \r"
    assert termios.tcgetattr(s.fd)[3] & termios.ICANON  # the caller's terminal set back


# --help and --version -----------------------------------------------------

def test_help_and_version_print_and_exit_0(board):
    for word, expected in [("--help", "Usage: korva CONFIG-FILE NODE-DIRECTORY"),
                           ("--version", "korva (KORVA) 2.2")]:
        done, seconds = from_cron([board.korva, word], plain_env(board), board.root)
        assert done.returncode == 0
        assert done.stdout.decode().startswith(expected), done.stdout
        assert done.stderr == b""
        assert seconds < 3
    done, _ = from_cron([board.korva, "--help"], plain_env(board), board.root)
    assert "Exit status:" in done.stdout.decode()
