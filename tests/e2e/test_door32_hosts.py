"""The door under hosts that write only DOOR32.SYS: the caller comes from it
when the node directory holds no PCBOARD.SYS, a telnet socket named in it
is the caller's link, and nothing is written back into it. The host's
PCBOARD.DAT and lists are the sysop's (KORVA.CNF names PCBOARD.DAT)."""

import subprocess

from board_builder import Board, Transfer
from host_runs import PAUSE, PROMPT, answer, leave_and_receive, profile, status_lines

F4 = b"\x1bOS"  # the sysop's page bell key: with PCBOARD.SYS it is written back


def make_board(tmp_path):
    board = Board(tmp_path / "board")
    board.add_file("A.ZIP", b"a" * 2000)
    board.write(config={"commandPrompt": PROMPT,
                        "hostConfigPath": board.host_path("pcb", "PCBOARD.DAT")},
                transfers=[Transfer("U", "MARY SMITH", "11-20-25", "21:40", "A.ZIP"),
                           Transfer("D", "JANE ROE", "12-01-25", "18:02", "A.ZIP")])
    (board.node_dir / "PCBOARD.DAT").rename(board.pcb_dir / "PCBOARD.DAT")
    update = subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir,
                            env=board.env(KORVA_CONSOLE="none"), capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    assert update.returncode == 0, update.stderr
    return board


def test_the_caller_and_his_socket_come_from_door32_sys(sessions, tmp_path):
    board = make_board(tmp_path)
    door32 = board.node_dir / "DOOR32.SYS"
    written = {}

    def drop_file(fd):
        board.write_door32(commType=2, commHandle=fd, host="Mystic BBS 1.12",
                           realName="Jane Roe", alias="JR", securityLevel=40, minutesLeft=30,
                           emulation=1, nodeNumber=4)
        written["bytes"] = door32.read_bytes()

    # The sysop's screen in CP437, as the test reads it.
    s = sessions([board.korva, *board.door_args()], transport="socket",
                 env=board.env(LC_ALL="C"), cwd=board.node_dir, on_socket=drop_file)
    s.wait_for(PROMPT.strip())
    status = status_lines(s)
    assert status.startswith("4 JANE ROE") and "Sec(0)=40" in status
    assert "(N/A)" in status and "Times On=N/A" in status
    # 30 minutes: the clock shows 31 in the session's first second, then 30.
    assert "  31 " in status or "  30 " in status
    assert b"\x1b[" in bytes(s.caller.raw)  # ANSI, as line 10 says
    screen = profile(s, "A.ZIP")
    assert "Uploaded by    : MARY SMITH                on 11-20-2025" in screen
    assert "Downloads      : 1            last on 12-01-2025" in screen
    s.console_keys(F4)
    s.wait_for_console("Times On=N/A  (B)")
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert door32.read_bytes() == written["bytes"]
    assert not (board.node_dir / "PCBOARD.SYS").exists()
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG A.ZIP \r"


def test_files_go_to_the_caller_on_the_socket(sessions, tmp_path):
    board = make_board(tmp_path)
    s = sessions([board.korva, *board.door_args()], transport="socket",
                 env=board.env(KORVA_SEND_COMMAND="sz"), cwd=board.node_dir,
                 on_socket=lambda fd: board.write_door32(commType=2, commHandle=fd,
                                                         realName="Jane Roe"))
    s.wait_for(PROMPT.strip())
    profile(s, "A.ZIP")
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    received = tmp_path / "received"
    received.mkdir()
    assert leave_and_receive(s, received) == 0
    assert (received / "A.ZIP").read_bytes() == b"a" * 2000


def test_an_ascii_caller_on_a_named_link_gets_plain_text(sessions, tmp_path):
    board = make_board(tmp_path)
    board.write_door32(commType=0, emulation=0, realName="Jane Roe")
    # Comm type 0 is a local session, unless the sysop named the link.
    s = sessions([board.korva, *board.door_args(), "/STDIO"], transport="pty",
                 env=board.env(), cwd=board.node_dir)
    s.wait_for(PROMPT.strip())
    assert status_lines(s).startswith("1 JANE ROE")
    assert "Transfer Profile of A.ZIP" in profile(s, "A.ZIP")
    assert b"\x1b[" not in bytes(s.caller.raw)
    s.keys("\r")
    assert s.wait_exit(5) == 0
