"""The door's start-up as the sysop sees it on the node's screen: the usage
text, the messages for a missing configuration file, a bad node directory,
a missing host file and an old configuration file, and a start that
reaches the command prompt."""

import time

import pytest

import board_builder

USAGE = [
    "DOOR configuration",
    "Usage:   KORVA CONFIG-FILE NODE-DIRECTORY",
    "Example :korva  korva.cnf  c:\\pcb\\",
    "",
    "Local utility mode",
    "Usage:   KORVA CONFIG-FILE [FILENAME.EXT] /L",
    "Example: korva korva.cnf [korva20.zip] /L",
    "",
    "Pausing for 5 seconds (press any key) ...",
]


@pytest.fixture
def board(tmp_path):
    # The transfer log alone: the board has no KORVA.DAT.
    return board_builder.Board(tmp_path / "b").write(config={"databaseType": 1})


def start(sessions, korva, board, args, **kw):
    return sessions([korva, *args], transport="pty", env=board.env(**kw), cwd=board.root)


def console_lines(s, first, count):
    return s.console.lines()[first - 1:first - 1 + count]


def test_empty_command_line_shows_usage_for_five_seconds(sessions, korva, board):
    s = start(sessions, korva, board, [])
    s.wait_for_console("Pausing for 5 seconds")
    started = time.monotonic()
    assert console_lines(s, 1, 9) == USAGE
    assert s.wait_exit(8) == 2  # the command line asks for nothing
    assert 4.0 < time.monotonic() - started < 6.5


def test_a_key_ends_the_usage_wait(sessions, korva, board):
    s = start(sessions, korva, board, [])
    s.wait_for_console("Pausing for 5 seconds")
    started = time.monotonic()
    assert s.press_until_exit(lambda: s.console_keys(" ")) == 2
    assert time.monotonic() - started < 4.0  # before the five seconds were out


def test_missing_configuration_and_bad_node_directory(sessions, korva, board):
    # The board's short name keeps each message on one line of the screen.
    missing = board.host_path("door", "NONE.CNF")
    s = start(sessions, korva, board, [missing, board.host_path("nonode") + "/"])
    s.wait_for_console("Pausing for 5 seconds")
    assert console_lines(s, 1, 6) == [
        "", missing + " not found", "", "", board.host_path("nonode") + " invalid location", ""]
    assert console_lines(s, 7, 9) == USAGE
    s.console_keys("x")
    assert s.wait_exit(3) == 2


def test_bad_node_directory_alone(sessions, korva, board):
    s = start(sessions, korva, board, [board.config_path, "/no/such/node/", "/NORIP"])
    s.wait_for_console("Pausing for 5 seconds")
    assert console_lines(s, 1, 3) == ["", "/no/such/node invalid location", ""]
    assert console_lines(s, 4, 9) == USAGE
    s.console_keys("x")
    assert s.wait_exit(3) == 2


def test_old_configuration_asks_for_the_upgrade(sessions, korva, board):
    board.write_config(configFormat=19)
    s = start(sessions, korva, board, board.door_args())
    s.wait_for_console("Config files MUST be upgraded")
    assert s.console.lines()[0] == (
        "Config files MUST be upgraded with kvconf 2.2 before running this version!")
    started = time.monotonic()
    assert s.wait_exit(9) == 4  # a configuration of a kind refused
    assert time.monotonic() - started > 4.5


def test_missing_drop_file_is_a_file_error(sessions, korva, board):
    (board.node_dir / "PCBOARD.SYS").unlink()
    s = start(sessions, korva, board, board.door_args())
    expected = "Error: " + board.host_path("node", "PCBOARD.SYS") + " (File not found)"
    s.wait_for_console(expected)
    assert s.wait_exit(7) == 1  # a file could not be read


def test_door_start_reaches_the_command_prompt(sessions, korva, board):
    board.write_block_list(["secret.zip", "*.GIF"])
    s = start(sessions, korva, board, board.door_args("/NORIP", "NOBEEP"))
    s.wait_for("(H)elp, File Profile Command?")
    s.wait_for_console("(H)elp, File Profile Command?")
    s.keys("S\r")
    s.wait_for("Filename for Transfer Profile (Enter)=none?")
    s.keys("secret.zip\r")
    s.wait_for("Transfer Profile is not permitted on (SECRET.ZIP)")
    s.keys("\r\r\r")  # past the prompts back to the command loop, and out
    assert s.wait_exit(5) == 0


def test_privileged_caller_is_not_held_to_the_blocked_names(sessions, korva, board):
    board.write_users(securityLevel=100)
    board.write_block_list(["SECRET.ZIP"])
    s = start(sessions, korva, board, board.door_args())
    s.wait_for("(H)elp, File Profile Command?")
    s.keys("S\r")
    s.wait_for("Filename for Transfer Profile (Enter)=none?")
    s.keys("secret.zip\r")
    s.wait_for("(SECRET.ZIP) not found on disk!")


def test_utility_mode_runs_at_the_sysops_keyboard(sessions, korva, board):
    s = sessions([korva, board.config_path, "/L"], transport="pty", env=board.env(),
                 cwd=board.root)
    s.wait_for_console("(H)elp, File Profile Command?")
    assert s.caller.text().strip() == ""  # nothing goes to a caller
    s.console_keys("\r")
    assert s.wait_exit(5) == 0


def test_ppe_mode_profiles_the_named_file_and_ends(sessions, korva, board):
    board.add_file("WELCOME.TXT", b"hello\r\n")
    env = board.env(PCBDRIVE="", PCBDIR=board.host_path("node") + "/")
    s = sessions([korva, board.config_path, "welcome.txt", "/PPE"], transport="pty", env=env,
                 cwd=board.root)
    s.wait_for("WELCOME.TXT")
    s.keys("\r\r")
    assert s.wait_exit(10) == 0
    assert "(H)elp, File Profile Command?" not in s.caller.text()
