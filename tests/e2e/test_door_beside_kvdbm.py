"""A caller who sits at a prompt of the door does not hold up the nightly
kvdbm run: KORVA.DAT is open only while the door reads it, not while it waits
for the caller at the file-name prompt, a password, the uploader report's
questions or its "More?"."""

import signal
import subprocess
import time

import harness
from board_builder import Board, Transfer
from kvdbm_runs import TerminalRun, caller_log_lines

PROMPT = "Your command? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none?"
PASSWORD = "Enter the password for profiling?"


def kvdbm(board, *switches):
    # Held by a door, KORVA.DAT would make kvdbm retry for almost two
    # minutes; the time limit turns that into a failure.
    return subprocess.run([board.kvdbm, *switches, "/EVENT"], cwd=board.door_dir,
                          env=board.env(KORVA_CONSOLE="none"), capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=40)


def test_the_manager_updates_while_callers_wait_at_prompts(sessions, tmp_path):
    board = Board(tmp_path / "board")
    board.add_file("A.ZIP", b"a" * 100)
    board.add_file("PASS.ZIP", b"p" * 100)
    transfers = [Transfer("U", "JOHN DOE", "01-02-25", "10:00", f"F{i:02d}.ZIP")
                 for i in range(60)]
    transfers.append(Transfer("U", "JOHN DOE", "01-03-25", "10:00", "A.ZIP"))
    board.write(config={"commandPrompt": PROMPT, "databaseType": 3,
                        "uploaderReportSecurity": 0},
                user={"pageLength": 20}, transfers=transfers,
                security=[("", "PASS.ZIP", 0, "SESAME")])
    assert kvdbm(board, "/UPDATE").returncode == 0
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())

    s.keys("S\r")
    s.wait_for(NAME_PROMPT)
    board.append_transfers([Transfer("D", "JANE ROE", "01-04-25", "10:00", "A.ZIP")])
    assert kvdbm(board, "/UPDATE").returncode == 0
    s.keys("PASS.ZIP\r")
    s.wait_for(PASSWORD)
    assert kvdbm(board, "/TOP").returncode == 0
    s.keys("SESAME\r")
    s.wait_for("Press (Enter) to continue?")
    s.keys("\r")
    s.wait_for(PROMPT.rstrip())

    s.keys("U\r")
    s.wait_for("(Q)uit?")
    assert kvdbm(board, "/TOP").returncode == 0
    s.keys("F\r")
    s.wait_for("More?")
    assert kvdbm(board, "/UPDATE").returncode == 0
    s.keys("N\r")
    s.wait_for(PROMPT.rstrip())
    s.keys("\r")
    assert s.wait_exit(5) == 0


BUSY = "The database is being updated.  Try again in a few minutes."
STALE = "KORVA.DBM left by a stopped KVDBM: database read"


def test_a_marker_left_by_a_killed_kvdbm_does_not_keep_callers_out(sessions, tmp_path):
    """kill -9, a power loss or an abort leave KORVA.DBM behind. A door tells
    a kvdbm at work (it holds its directory's lock) from such a marker: the
    callers get their profiles from the database, which the rewrite keeps
    whole, without waiting for the next night's run."""
    board = Board(tmp_path / "board")
    board.add_file("A.ZIP", b"a" * 100)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 3},
                transfers=[Transfer("U", "JOHN DOE", "01-03-25", "10:00", "A.ZIP")])
    assert kvdbm(board, "/UPDATE").returncode == 0
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())

    # A kvdbm at its question: its marker stands and callers are kept out.
    at_work = TerminalRun(board, ["/NEWDATE"])
    try:
        at_work.wait_for("Enter the new First Transfer date")
        s.keys("S\r")
        s.wait_for(BUSY)
        at_work.proc.send_signal(signal.SIGKILL)
        at_work.proc.wait()
    finally:
        at_work.close()
    assert (board.door_dir / "KORVA.DBM").exists()

    # Killed, it holds nothing: the marker is stale.
    mark = len(s.caller.raw)
    s.keys("\r")
    s.wait_for(PROMPT.rstrip())
    s.keys("S\r")
    s.wait_for(NAME_PROMPT)
    s.keys("A.ZIP\r")
    s.wait_for("Press (Enter) to continue?")
    assert BUSY not in bytes(s.caller.raw[mark:]).decode("cp437")
    assert "JOHN DOE" in bytes(s.caller.raw[mark:]).decode("cp437")
    s.keys("\r")
    s.wait_for(PROMPT.rstrip())
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert STALE in caller_log_lines(board)
    assert (board.door_dir / "KORVA.DBM").exists()  # the door deletes nothing of kvdbm's
    # The next kvdbm run takes the marker over and removes it at its end.
    assert kvdbm(board, "/TOP").returncode == 0
    assert not (board.door_dir / "KORVA.DBM").exists()
