"""A caller who sits at a prompt of the door does not hold up the nightly
kvdbm run: KORVA.DAT is open only while the door reads it, not while it waits
for the caller at the file-name prompt, a password, the uploader report's
questions or its "More?"."""

import subprocess
import time

import harness
from board_builder import Board, Transfer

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
