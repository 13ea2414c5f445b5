"""The door under Synchronet, run as Synchronet runs a PCBoard-type door
with the door line `korva <dir>/KORVA.CNF %N /STDIO /CONF:0`: from the node
directory, on a pseudo-terminal that starts cooked, with pcboard.sys and
users.sys in lower case as Synchronet writes them; and in its socket form
(`/SOCKET:%H /TELNET`). PCBOARD.DAT, the conference file, the path lists
and DOWNLOAD.TXT are the sysop's, made by hand (by the board builder here),
and KORVA.CNF's host configuration path names PCBOARD.DAT for every node."""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

from board_builder import Board, Transfer
from host_runs import (NAME_PROMPT, PAUSE, PROMPT, answer, leave_and_receive, plain_env, profile,
                       status_lines)

EXAMPLES = Path(__file__).resolve().parents[2] / "packaging" / "examples"

TRANSFERS = [Transfer("U", "MARY SMITH", "11-20-25", "21:40", "A.ZIP"),
             Transfer("D", "JOHN DOE", "12-01-25", "18:02", "A.ZIP"),
             Transfer("D", "ANN LEE", "12-03-25", "07:55", "A.ZIP")]


def make_board(tmp_path, node=2, sub_board=3, level=20):
    board = Board(tmp_path / "board")
    board.add_file("A.ZIP", b"a" * 2000)
    # Subscriptions on: a user without expiry must keep his level.
    board.write(config={"commandPrompt": PROMPT,
                        "hostConfigPath": board.host_path("pcb", "PCBOARD.DAT")},
                host={81: "1"}, transfers=TRANSFERS)
    (board.node_dir / "PCBOARD.DAT").rename(board.pcb_dir / "PCBOARD.DAT")
    update = subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir,
                            env=board.env(KORVA_CONSOLE="none"), capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    assert update.returncode == 0, update.stderr
    board.write_synchronet_drop_files(nodeNumber=node, subBoard=sub_board,
                                      user={"securityLevel": level, "expiredLevel": 10})
    (board.pcb_dir / f"CALLER{min(node, 255)}").touch()
    return board


def queue_script(tmp_path):
    """A flag command that puts the names into the host's download queue."""
    queue = tmp_path / "queue.txt"
    script = tmp_path / "queue-downloads"
    script.write_text(f'#!/bin/sh\nfor name in "$@"; do echo "$name" >> {queue}; done\n')
    script.chmod(0o755)
    return script, queue


def door_line(board, *switches):
    return [board.korva, board.config_path, str(board.node_dir) + "/", *switches]


def test_synchronet_runs_the_door_on_a_pty_from_the_node_directory(sessions, tmp_path):
    board = make_board(tmp_path)
    script, queue = queue_script(tmp_path)
    s = sessions(door_line(board, "/STDIO", "/CONF:0"), transport="pty",
                 env=board.env(KORVA_FLAG_COMMAND=str(script)), cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    status = status_lines(s)
    # Node 2; the expiry 25568 is none, so the level stays 20.
    assert status.startswith("2 JOHN DOE") and "Sec(0)=20" in status
    assert re.search(r"  6[01] \d\d:\d\d", status)
    screen = profile(s, "A.ZIP")
    assert "Uploaded by    : MARY SMITH                on 11-20-2025" in screen
    assert "Downloads      : 2            last on 12-03-2025" in screen
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert queue.read_text() == "A.ZIP\n"
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG A.ZIP \r"


def test_the_flagged_file_goes_to_the_caller_over_synchronets_pty(sessions, tmp_path):
    # The door line of the guide, with no KORVA setting: the package's
    # example beside a link to the door in the door's directory.
    board = make_board(tmp_path)
    (board.door_dir / "korva").symlink_to(board.korva)
    shutil.copy(EXAMPLES / "korva-sz", board.door_dir / "korva-sz")
    s = sessions([board.door_dir / "korva-sz", board.config_path, str(board.node_dir) + "/",
                  "/STDIO", "/CONF:0"], transport="pty", env=plain_env(), cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    profile(s, "A.ZIP")
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    received = tmp_path / "received"
    received.mkdir()
    assert leave_and_receive(s, received) == 0
    assert (received / "A.ZIP").read_bytes() == b"a" * 2000


def test_a_message_sub_board_is_no_conference_without_conf(sessions, tmp_path):
    board = make_board(tmp_path, sub_board=3)
    s = sessions(door_line(board, "/STDIO"), transport="pty", env=board.env(),
                 cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    answer(s, "S", NAME_PROMPT)
    assert "Error: ()" in answer(s, "A.ZIP", NAME_PROMPT)
    # The sysop's standard error says which conference it was and what mends it.
    assert ("the caller's conference 3 has no download areas (/CONF:n makes the door use "
            "conference n)") in s.log_text()


def test_synchronet_socket_form(sessions, tmp_path):
    board = make_board(tmp_path, node=4)
    script, queue = queue_script(tmp_path)
    s = sessions(door_line(board, "/CONF:0"), transport="telnet",
                 env=board.env(KORVA_FLAG_COMMAND=str(script)), cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    assert status_lines(s).startswith("4 JOHN DOE")
    assert "Downloads      : 2            last on 12-03-2025" in profile(s, "A.ZIP")
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert queue.read_text() == "A.ZIP\n"


def test_the_drop_files_written_last_count_in_either_case(sessions, tmp_path):
    # The door's lower-case option was switched: the other case's files of
    # the last session stay behind, another caller's with his level.
    for lower_last in (True, False):
        board = make_board(tmp_path / str(lower_last))
        old = time.time() - 3600
        board.write_synchronet_drop_files(lower_case=not lower_last, nodeNumber=2,
                                          user={"securityLevel": 110})
        for name in ("PCBOARD.SYS", "USERS.SYS"):
            path = board.node_dir / (name if lower_last else name.lower())
            os.utime(path, (old, old))
        board.write_synchronet_drop_files(lower_case=lower_last, leftovers=True, nodeNumber=2,
                                          user={"securityLevel": 20})
        s = sessions(door_line(board, "/STDIO", "/CONF:0"), transport="pty", env=board.env(),
                     cwd=board.node_dir)
        s.wait_for(PROMPT.strip())
        assert "Sec(0)=20" in status_lines(s), lower_last
        s.keys("\r")
        assert s.wait_exit(5) == 0


def test_a_144_byte_pcboard_sys_of_node_255_has_no_node_field_after_it(sessions, tmp_path):
    board = make_board(tmp_path, node=255, sub_board=0)
    assert len((board.node_dir / "pcboard.sys").read_bytes()) == 144
    s = sessions(door_line(board, "/STDIO"), transport="pty", env=board.env(),
                 cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    # Not the sub-board's bytes 143-144 read as a node number.
    assert status_lines(s).startswith("255JOHN DOE")
    assert "Transfer Profile of A.ZIP" in profile(s, "A.ZIP")
