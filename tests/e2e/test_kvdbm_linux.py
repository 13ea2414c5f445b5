"""kvdbm as sysops run it on Linux: from an interactive shell with no KORVA_*
settings, from cron, under /EVENT on a terminal, ended by signals, as a user
other than root, on files Linux tools wrote, twice at once, and with a named
pipe where a file should be."""

import os
import resource
import signal
import stat
import struct
import subprocess
import sys
import time
from pathlib import Path

import pytest

from kvdbm_runs import (ROOT, OtherUser, TerminalRun, caller_log_lines, header,
                        make_board, records, run_from_cron, shell_env)
from board_builder import Board, Conference, Transfer

TRANSFERS = [
    Transfer("U", "ANN LEE", "12-01-26", "10:00", "A.ZIP"),
    Transfer("D", "BOB", "12-02-26", "11:00", "A.ZIP"),
    Transfer("D", "CAT", "12-02-26", "11:05", "@DL.ZIP"),
    Transfer("D", "DAN", "12-03-26", "09:00", "@DL.ZIP"),
    Transfer("D", "EVE", "12-03-26", "09:30", "GONE.ZIP"),
]


def board_with_database(tmp_path, board=None, **write):
    """A board whose KORVA.DAT holds A.ZIP, @DL.ZIP and GONE.ZIP, with A.ZIP
    and @DL.ZIP in its download area."""
    if board is None:
        board = make_board(tmp_path, transfers=TRANSFERS, **write)
    else:
        board.write(transfers=TRANSFERS, **write)
    board.add_file("A.ZIP", b"a")
    board.add_file("@DL.ZIP", b"d")
    done, _ = run_from_cron(board, "/UPDATE", "/EVENT")
    assert done.returncode == 0, done.stderr
    return board


def dat(board):
    return (board.door_dir / "KORVA.DAT").read_bytes()


def first_date(board):
    return struct.unpack_from("<h", dat(board), 118)[0]


# -- an interactive shell ----------------------------------------------------

@pytest.mark.parametrize("controlling", [True, False], ids=["controlling-terminal", "new-session"])
def test_from_an_interactive_shell_it_draws_and_takes_answers(tmp_path, controlling):
    """No KORVA_* settings: the terminal kvdbm was started on is its screen
    and keyboard, also when it is not the controlling terminal."""
    board = board_with_database(tmp_path)
    run = TerminalRun(board, ["/NEWDATE"], controlling=controlling)
    try:
        run.wait_for("Enter the new First Transfer date (ESC to abort)?")
        assert "KORVA.DAT First Transfer Date Maintenance" in run.console.row(1)
        assert (board.door_dir / "KORVA.DBM").exists()
        run.type("02-30-25\r")  # no such day: asked again
        time.sleep(0.3)
        assert (board.door_dir / "KORVA.DBM").exists()
        run.type("01-01-95\r")
        run.wait_for("First transfer date saved: 01-01-1995")
        run.type(" ")
        assert run.finish() == 0
        assert first_date(board) == 5480
        assert not (board.door_dir / "KORVA.DBM").exists()
        assert run.terminal_restored()
    finally:
        run.close()


def test_the_purge_screen_on_a_terminal(tmp_path):
    """Asked and answered on the terminal; the notes of its counts stand
    whole at column 35."""
    board = board_with_database(tmp_path)
    run = TerminalRun(board, ["/PURGE"])
    try:
        run.wait_for("Do you wish to purge KORVA.DAT (Y/N)?")
        run.type("Y\r")
        run.wait_for("Do you wish to backup KORVA.DAT?")
        run.type("N\r")
        run.wait_for("Press any key to continue")
        assert run.console.row(5)[4:].startswith("Conference Number    : 1      (Includes MAIN)")
        assert run.console.row(9)[34:].startswith("(Actual locations OR .IDX files)")
        run.type(" ")
        assert run.finish() == 0
        assert [r[0] for r in records(dat(board))] == ["@DL.ZIP", "A.ZIP"]
    finally:
        run.close()


def test_event_on_a_terminal_draws_and_asks_nothing(tmp_path):
    board = make_board(tmp_path, transfers=TRANSFERS)
    run = TerminalRun(board, ["/UPDATE", "/EVENT"])
    try:
        assert run.finish(timeout=20) == 0
        assert " [ Create or Update Database (KORVA.DAT) ] " in run.output()
        assert "Bytes Processed" in run.output()
        assert [r[0] for r in records(dat(board))] == ["@DL.ZIP", "A.ZIP", "GONE.ZIP"]
        assert run.terminal_restored()
    finally:
        run.close()


# -- cron --------------------------------------------------------------------

def test_cron_recipe_relies_on_the_exit_status(tmp_path):
    """`cd DIR && kvdbm /UPDATE /EVENT && kvdbm /TOP /EVENT`: each step's
    status decides whether the next one runs."""
    board = make_board(tmp_path, transfers=TRANSFERS)
    (board.door_dir / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@\r\n@FILENAME02@ @DL02@\r\n")
    recipe = f"cd {board.door_dir} && {board.kvdbm} /UPDATE /EVENT && {board.kvdbm} /TOP /EVENT"
    done, took = run_from_cron(board, command=recipe)
    assert done.returncode == 0, done.stderr
    assert done.stderr == b""
    assert took < 10
    # A value is plain text: the file named "@DL.ZIP" is not read as a macro.
    assert (board.door_dir / "TOPDL").read_bytes() == (b"@DL.ZIP           2\r\n"
                                                       b"A.ZIP             1\r\n")
    # The log is gone: the update fails, says why, and the list is not made.
    board.transfer_log.unlink()
    (board.door_dir / "TOPDL").unlink()
    done, took = run_from_cron(board, command=recipe)
    assert done.returncode == 1
    line = f"Error 53 (file not found): cannot open {board.host_path('pcb', 'DOWNLOAD.TXT')}"
    assert done.stderr.decode() == f"kvdbm: {line}\n"
    assert took < 3  # no message box waited out
    assert not (board.door_dir / "TOPDL").exists()
    assert not (board.door_dir / "KORVA.DBM").exists()
    assert caller_log_lines(board)[-1] == line


@pytest.mark.parametrize("args, status, line", [
    ([], 2, "kvdbm: no command given (kvdbm --help lists them)"),
    (["/UPDATE"], 2, "kvdbm: No terminal to answer questions: use /EVENT"),
    (["/NEWDATE"], 2, "kvdbm: No terminal to answer questions: use /EVENT"),
    (["/TOP", "/EVENT"], 1, "kvdbm: TOPTMP file not found. (kvdbm works in {door}, the current "
                            "directory: -C DIR or KORVA_PROGRAM_DIR names another)"),
    (["/NEWDATE", "/EVENT"], 0, None),
], ids=["no-command", "questions", "newdate", "no-template", "nothing-to-ask"])
def test_from_cron_every_end_has_a_status_and_a_line(tmp_path, args, status, line):
    board = board_with_database(tmp_path, display_files=False)
    before = dat(board)
    done, took = run_from_cron(board, *args)
    assert done.returncode == status
    assert done.stderr.decode() == (line.format(door=board.door_dir) + "\n" if line else "")
    assert done.stdout == b""
    assert took < 3
    assert dat(board) == before
    assert not (board.door_dir / "KORVA.DBM").exists()


def test_help_and_version_on_standard_output(tmp_path):
    board = make_board(tmp_path)
    for switch, start in (("--help", "Usage: kvdbm [-C DIR] COMMAND"),
                          ("--version", "kvdbm (KORVA) 2.2")):
        done, _ = run_from_cron(board, switch)
        assert done.returncode == 0
        assert done.stdout.decode().startswith(start)
        assert done.stderr == b""
        assert not (board.door_dir / "KORVA.DBM").exists()
    help_text = run_from_cron(board, "--help")[0].stdout.decode()
    assert "Exit status: 0 done" in help_text
    # It names the directory it would work in, and why.
    assert f"Here that is {board.door_dir}, the current directory." in help_text


# -- signals -----------------------------------------------------------------

@pytest.mark.parametrize("signum", [signal.SIGHUP, signal.SIGTERM, signal.SIGINT, None],
                         ids=["SIGHUP", "SIGTERM", "SIGINT", "Ctrl-C-key"])
def test_a_signal_at_a_question_ends_through_the_common_exit(tmp_path, signum):
    """A signal ends the run with 128 + n; Ctrl-C typed on the terminal (a key
    there, since the terminal is raw) gives up as Esc. Nothing is written."""
    board = board_with_database(tmp_path)
    before = dat(board)
    run = TerminalRun(board, ["/NEWDATE"])
    try:
        run.wait_for("Enter the new First Transfer date")
        run.type("01-0")
        time.sleep(0.2)
        if signum is None:
            run.type("\x03")
        else:
            run.proc.send_signal(signum)
        assert run.finish(timeout=5) == (0 if signum is None else 128 + signum)
        assert dat(board) == before
        assert not (board.door_dir / "KORVA.DBM").exists()
        assert run.terminal_restored()
        if signum is not None:
            assert f"kvdbm: Ended by signal {int(signum)}" in run.output()
    finally:
        run.close()


@pytest.fixture(scope="module")
def big_update(tmp_path_factory):
    """A database of 300,000 records and a log that adds names to it, so
    that the update's rewrite lasts long enough to be caught."""
    work = tmp_path_factory.mktemp("big")
    db = work / "KORVA.DAT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_database.py", db, "300000", "3"],
                   check=True)
    log = work / "DOWNLOAD.TXT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_log.py", "--lines", "20000", "--files",
                    "8000", "--start", "2026-01-01", "--days", "30", "--out", log], check=True)
    return db.read_bytes(), log.read_bytes()


def test_sigterm_during_the_rewrite_leaves_the_database_whole(tmp_path, big_update):
    old, log = big_update
    board = make_board(tmp_path)
    board.transfer_log.write_bytes(log)
    caught = 0
    for attempt in range(5):
        (board.door_dir / "KORVA.DAT").write_bytes(old)
        (board.door_dir / "KORVA.TMP").unlink(missing_ok=True)
        proc = subprocess.Popen([board.kvdbm, "/UPDATE", "/EVENT", "/NOBAK"], cwd=board.door_dir,
                                env=shell_env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)
        while proc.poll() is None and not (board.door_dir / "KORVA.TMP").exists():
            pass
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=30)
        after = dat(board)
        assert not (board.door_dir / "KORVA.TMP").exists()
        assert not (board.door_dir / "KORVA.DBM").exists()
        if proc.returncode == 0:
            assert len(after) > len(old)  # it had finished: the complete new file
            continue
        assert proc.returncode == 128 + signal.SIGTERM
        assert err.decode() == "kvdbm: Ended by signal 15\n"
        assert caller_log_lines(board)[-1] == "Ended by signal 15"
        assert after == old  # the rename never came
        caught += 1
        break
    assert caught == 1, "no signal arrived during a rewrite"


# -- another user, files it may not read -------------------------------------

@pytest.fixture
def other_user():
    place = OtherUser()
    yield place
    place.close()


@pytest.mark.parametrize("hidden", ["path-list", "directory"])
def test_as_another_user_a_place_it_may_not_read_stops_the_purge(other_user, hidden):
    # The board's root is short enough for the host files to name it as it is.
    board = board_with_database(None, Board(other_user.root))
    other_user.own(board.door_dir, board.pcb_dir)
    before = dat(board)
    if hidden == "path-list":
        path = board.pcb_dir / "DLPATH0.LST"
        shown = board.host_path("pcb", "DLPATH0.LST")
    else:
        path = board.files_dir / "A"
        shown = board.area_path("A")[:-1]
    if other_user.is_root:
        os.chown(path, 0, 0)
    path.chmod(0)
    try:
        done, _ = run_from_cron(board, "/PURGE", "/EVENT", program=other_user.kvdbm,
                                preexec_fn=other_user.preexec_fn())
    finally:
        path.chmod(0o755)
    assert done.returncode == 1
    assert done.stderr.decode().startswith("kvdbm: Error 75 (permission denied): cannot read ")
    assert shown in done.stderr.decode()
    assert dat(board) == before
    assert not (board.door_dir / "KORVA.TMP").exists()
    assert not (board.door_dir / "KORVA.DBM").exists()


def test_an_area_that_is_not_there_stops_at_the_safety_limit(tmp_path):
    """An unmounted area (an empty mount point) looks like every file gone:
    the purge stops before writing until the sysop confirms."""
    board = board_with_database(tmp_path)
    before = dat(board)
    for f in (board.files_dir / "A").iterdir():
        f.unlink()
    done, _ = run_from_cron(board, "/PURGE", "/EVENT")
    assert done.returncode == 5
    assert done.stderr.decode().startswith("kvdbm: Stopped: 3 of 3 files not found (>50%)")
    assert "kvdbm /PURGE /FORCE" in done.stderr.decode()
    assert dat(board) == before
    done, _ = run_from_cron(board, "/PURGE", "/EVENT", "/FORCE")
    assert done.returncode == 0
    assert records(dat(board)) == []


# -- files written by Linux tools --------------------------------------------

def dos_board(path, line_end):
    """A board whose host files name DOS paths on drive C, mapped by the
    DRIVES.MAP beside KORVA.CNF, every text file with `line_end`."""
    board = make_board(path, transfers=TRANSFERS,
                       host={30: "C:\\PCB\\CALLER", 31: "C:\\PCB\\CNAMES"},
                       conferences=[Conference("C:\\PCB\\DLPATH0.LST")],
                       path_list=["C:\\FILES\\A\\", "C:\\FILES\\B"],
                       config={"hostConfigPath": "C:\\NODE\\PCBOARD.DAT",
                               "managerLogPath": "C:\\PCB\\DOWNLOAD.TXT"})
    board.add_file("A.ZIP", b"a")
    board.add_file("@DL.ZIP", b"d", area="B")
    (board.door_dir / "DRIVES.MAP").write_bytes(f"# drives\nC: {board.root}\n".encode())
    (board.door_dir / "TOPTMP").write_bytes(b"Top\r\n@FILENAME01@ @DL01@ @WHOUP01@\r\n\r\nend")
    for text in (board.node_dir / "PCBOARD.DAT", board.pcb_dir / "DLPATH0.LST",
                 board.door_dir / "TOPTMP", board.door_dir / "DRIVES.MAP"):
        data = text.read_bytes().replace(b"\r\n", b"\n")
        text.write_bytes(data.replace(b"\n", line_end))
    return board


def test_lf_files_give_what_their_crlf_twins_give(tmp_path):
    """Path list, host configuration, TOPTMP and DRIVES.MAP with LF line ends,
    read by kvdbm from the board's directory with no KORVA_* settings."""
    results = {}
    for name, line_end in (("crlf", b"\r\n"), ("lf", b"\n")):
        board = dos_board(tmp_path / name, line_end)
        for args in (["/UPDATE", "/EVENT"], ["/PURGE", "/EVENT"], ["/TOP", "/EVENT"]):
            done, _ = run_from_cron(board, *args)
            assert done.returncode == 0, (name, args, done.stderr)
        results[name] = (dat(board), (board.door_dir / "TOPDL").read_bytes(),
                         caller_log_lines(board))
    assert results["lf"][0] == results["crlf"][0]
    assert [r[0] for r in records(results["lf"][0])] == ["@DL.ZIP", "A.ZIP"]
    assert results["lf"][1] == results["crlf"][1]
    assert results["lf"][1] == b"Top\r\n@DL.ZIP           2 Unavailable              \r\n\r\nend\r\n"
    assert len(results["lf"][2]) == len(results["crlf"][2]) == 4


def test_a_path_list_line_of_a_gigabyte_does_not_grow_memory(tmp_path):
    """A path list whose second "line" is a gigabyte without a line end (a
    sparse file): it is read past in pieces under a 256 MB address-space
    limit, and the locations around it count."""
    board = board_with_database(tmp_path)
    path_list = board.pcb_dir / "DLPATH0.LST"
    with open(path_list, "wb") as f:
        f.write(board.area_path("A").encode() + b"\r\n")
        f.truncate(1 << 30)

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (256 << 20, 256 << 20))

    done, _ = run_from_cron(board, "/PURGE", "/EVENT", timeout=120, preexec_fn=limited)
    assert done.returncode == 0, done.stderr
    assert [r[0] for r in records(dat(board))] == ["@DL.ZIP", "A.ZIP"]
    assert caller_log_lines(board)[-3] == (
        "Overlong line skipped : " + board.host_path("pcb", "DLPATH0.LST"))


# -- two at once, and pipes ----------------------------------------------------

def test_a_second_kvdbm_in_the_directory_is_refused(tmp_path):
    board = board_with_database(tmp_path)
    before = dat(board)
    first = TerminalRun(board, ["/NEWDATE"])
    try:
        first.wait_for("Enter the new First Transfer date")
        done, took = run_from_cron(board, "/UPDATE", "/EVENT")
        assert done.returncode == 3
        assert done.stderr.decode() == f"kvdbm: Another KVDBM is working in {board.door_dir}\n"
        assert took < 3
        assert (board.door_dir / "KORVA.DBM").exists()  # the first run's marker stays
        assert dat(board) == before
        first.type("01-01-95\r")
        first.wait_for("Press any key to continue")
        first.type(" ")
        assert first.finish() == 0
        assert first_date(board) == 5480
    finally:
        first.close()
    done, _ = run_from_cron(board, "/UPDATE", "/EVENT")
    assert done.returncode == 0


@pytest.mark.parametrize("where", ["transfer-log", "path-list"])
def test_a_named_pipe_where_a_file_should_be_is_refused_at_once(tmp_path, where):
    board = board_with_database(tmp_path)
    before = dat(board)
    pipe = board.transfer_log if where == "transfer-log" else board.pcb_dir / "DLPATH0.LST"
    pipe.unlink()
    os.mkfifo(pipe)
    assert stat.S_ISFIFO(pipe.stat().st_mode)
    command = ["/UPDATE", "/EVENT"] if where == "transfer-log" else ["/PURGE", "/EVENT"]
    done, took = run_from_cron(board, *command, timeout=20)
    assert done.returncode == 1
    action = "open" if where == "transfer-log" else "read"
    assert done.stderr.decode() == (f"kvdbm: Error 75 (permission denied): cannot {action} "
                                    f"{board.host_path('pcb', pipe.name)}\n")
    assert took < 3
    assert dat(board) == before
    assert not (board.door_dir / "KORVA.DBM").exists()
    assert header(dat(board))["logOffset"] == header(before)["logOffset"]
