"""The door and kvdbm under icy_board, run as icy runs them: icy starts the
door's path with no arguments in the door's own directory, with standard
input and output as pipes (telnet already taken off them) and its drop
files (PCBOARD.SYS and USER.SYS, or door32.sys) in that directory; the
download areas, the transfer log and the conferences are icy's own, read
from its icboard.toml. Boards come from tools/board_builder.py (IcyBoard)."""

import datetime
import os
import shutil
import subprocess
import time
from pathlib import Path

from board_builder import Board, IcyBoard, Transfer
from host_runs import (NAME_PROMPT, PAUSE, PROMPT, answer, leave_and_receive, plain_env,
                       profile, status_lines, zip_bytes)

EXAMPLES = Path(__file__).resolve().parents[2] / "packaging" / "examples"
GAME = zip_bytes({"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0)),
                  "PLAY.EXE": (b"x" * 3000, (1995, 7, 4, 12, 0, 0))})
IN_USE = "The door is in use on another node.  Please try again in a few minutes."

# icy's log: four-digit years, "(U)" and "(D)".
TRANSFERS = [
    Transfer("(U)", "MARY SMITH", "08-01-2026", "21:40", "GAME.ZIP", "Z", 0, 1150),
    Transfer("(D)", "JOHN DOE", "08-14-2026", "21:05", "GAME.ZIP", "Z", 2, 1150),
    Transfer("(D)", "ANN LEE", "09-02-2026", "07:55", "GAME.ZIP", "Z", 0, 2300),
    Transfer("(D)", "JOHN DOE", "09-03-2026", "10:00", "OTHER.ZIP", "Z", 0, 2300),
    Transfer("(D)", "JOHN DOE", "09-04-2026", "11:00", "GONE.ZIP", "Z", 0, 2300),
]


def kvdbm(board, *switches):
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, env=plain_env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def make_board(tmp_path, drop=None, user=None, area_fields=None, config=None):
    """Conference 0 with two areas (GAME.ZIP in the second), conference 1
    with OTHER.ZIP; KORVA.DAT made by kvdbm from icy's log up to its last
    line, which the door reads from the log itself."""
    board = IcyBoard(tmp_path / "board",
                     conferences=[("Main Board", ["General", "Games"]), ("Second", ["Other"])])
    board.write(config={"commandPrompt": PROMPT, **(config or {})}, transfers=TRANSFERS[:-1],
                drop=drop, user=user, area_fields=area_fields)
    board.add_icy_file("GAME.ZIP", GAME, c=0, i=1)
    board.add_icy_file("OTHER.ZIP", b"o" * 500, c=1, i=0)
    board.add_icy_file(".metadata", b"icy's", c=0, i=1)
    done = kvdbm(board, "/UPDATE", "/EVENT")
    assert done.returncode == 0, done.stderr
    board.append_transfers(TRANSFERS[-1:])
    return board


def start_as_icy(sessions, board, console=True, **env):
    """icy's start: the door entry's path, no words, its directory, pipes."""
    return sessions([board.door_program], transport="pipes", env=plain_env(**env),
                    cwd=board.door_dir, console=console)


def test_icy_starts_the_door_and_the_caller_gets_a_profile_and_his_file(sessions, tmp_path):
    board = make_board(tmp_path, drop={"minutesLeft": 45, "nodeNumber": 2},
                       user={"securityLevel": 20, "timesOn": 12})
    # The door entry is the package's example beside the link to the door.
    entry = board.door_dir / "korva-sz"
    shutil.copy(EXAMPLES / "korva-sz", entry)
    s = sessions([entry], transport="pipes", env=plain_env(), cwd=board.door_dir)
    s.wait_for(PROMPT.strip())
    # icy's "Local" is a caller on the pipes; his level is USER.SYS's.
    status = status_lines(s)
    assert "JOHN DOE" in status and "Sec(0)=20" in status and "Times On=12" in status
    assert "  46 " in status  # minutes left, rounded up
    screen = profile(s, "game")  # the default extension .ZIP is added
    assert "Transfer Profile of GAME.ZIP" in screen
    assert "Uploaded by    : MARY SMITH                on 08-01-2026" in screen
    assert "Downloads      : 2            last on 09-02-2026" in screen
    assert "Archive members: 2        oldest 03-01-94 newest 07-04-95" in screen
    answer(s, "F", PAUSE)
    answer(s, "", PROMPT)
    received = tmp_path / "received"
    received.mkdir()
    assert leave_and_receive(s, received) == 0
    assert (received / "GAME.ZIP").read_bytes() == GAME


def test_a_shell_without_korva_settings_profiles_the_other_conference(sessions, tmp_path):
    board = make_board(tmp_path, drop={"conferenceNumber": 1})
    s = start_as_icy(sessions, board, console=False)
    s.wait_for(PROMPT.strip())
    screen = profile(s, "OTHER.ZIP")
    # The log's last line, which KORVA.DAT does not hold yet, counts too.
    assert "Transfer Profile of OTHER.ZIP" in screen and "in conference 1" in screen
    assert "Downloads      : 1            last on 09-03-2026" in screen
    answer(s, "S", NAME_PROMPT)
    assert "(GAME.ZIP) not found on disk!" in answer(s, "GAME.ZIP", NAME_PROMPT)
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0


def test_no_time_limit_from_icy_and_none_left_from_a_pcboard_host(sessions, tmp_path):
    board = make_board(tmp_path, drop={"minutesLeft": 0})
    s = start_as_icy(sessions, board)
    s.wait_for(PROMPT.strip())
    assert "none" in status_lines(s)
    time.sleep(1.2)
    assert "Transfer Profile of GAME.ZIP" in profile(s, "GAME.ZIP")
    s.keys("\r")
    assert s.wait_exit(5) == 0

    # A PCBoard host's 0 minutes are no time left: the first key ends it.
    pcb = Board(tmp_path / "pcb")
    pcb.write(config={"commandPrompt": PROMPT}, drop={"minutesLeft": 0})
    s = sessions([pcb.korva, *pcb.door_args()], transport="pty", env=pcb.env(),
                 cwd=pcb.door_dir)
    s.wait_for(PROMPT.strip())
    time.sleep(1.2)
    s.keys("S")
    assert s.wait_exit(5) == 0
    assert NAME_PROMPT.strip() not in s.caller.text()


def test_a_second_node_in_the_same_directory_is_turned_away(sessions, tmp_path):
    board = make_board(tmp_path)
    first = start_as_icy(sessions, board, console=False)
    first.wait_for(PROMPT.strip())
    second = start_as_icy(sessions, board, console=False)
    second.wait_for(IN_USE)
    assert second.wait_exit(10) == 3
    assert ("korva: another run of the door has the drop file ./PCBOARD.SYS: give each node a "
            "door directory of its own") in second.log_text()
    # The first caller's door goes on with its own files.
    assert "Transfer Profile of GAME.ZIP" in profile(first, "GAME.ZIP")
    first.keys("\r")
    assert first.wait_exit(5) == 0


def test_areas_guard_their_files_with_their_level_and_password(sessions, tmp_path):
    board = make_board(tmp_path, area_fields={(0, 1): {"password": "sesame"},
                                              (1, 0): {"download_security": 50}},
                       drop={"conferenceNumber": 0})
    s = start_as_icy(sessions, board, console=False)
    s.wait_for(PROMPT.strip())
    answer(s, "S", NAME_PROMPT)
    answer(s, "GAME.ZIP", "(GAME.ZIP) Enter the password for profiling? ")
    answer(s, "sesame", PAUSE)
    assert "Password       : Yes" in s.caller.text()
    s.keys("\r\r")
    assert s.wait_exit(5) == 0

    board.write_icy_drop_files(conferenceNumber=1)
    s = start_as_icy(sessions, board, console=False)
    s.wait_for(PROMPT.strip())
    answer(s, "S", NAME_PROMPT)
    got = answer(s, "OTHER.ZIP", NAME_PROMPT)
    assert "Insufficient security for Profiling (OTHER.ZIP)" in got


def test_door32_sys_from_icy(sessions, tmp_path):
    # The door entry's drop file was PCBOARD.SYS before: the sysop's last
    # session left it behind, with his USER.SYS. door32.sys is this caller's.
    board = make_board(tmp_path, user={"securityLevel": 110})
    old = time.time() - 3600
    for name in ("PCBOARD.SYS", "USER.SYS"):
        os.utime(board.door_dir / name, (old, old))
    board.write_icy_drop_files(kind="door32", leftovers=True, realName="John Doe",
                               securityLevel=30, minutesLeft=0, emulation=1, nodeNumber=3)
    s = start_as_icy(sessions, board)
    s.wait_for(PROMPT.strip())
    status = status_lines(s)
    assert "JOHN DOE" in status and "Sec(0)=30" in status and "none" in status
    assert status.startswith("3 ")
    # The caller's name in capitals, as icy's log has it.
    answer(s, "Y", "(D)ownloads, (U)ploads, (A)ll")
    answer(s, "D", PAUSE)
    rows = [line for line in s.caller.lines() if line.startswith("JOHN DOE")]
    assert [row.split()[3] for row in rows] == ["GAME.ZIP", "OTHER.ZIP", "GONE.ZIP"]
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0


def test_a_door_entry_script_with_words_is_on_the_pipes_and_refuses_telnet(sessions, tmp_path):
    board = make_board(tmp_path)
    entry = board.door_dir / "node-entry"

    def start_entry(*switches):
        entry.write_text(f"#!/bin/sh\nexec {board.door_program} {board.config_path} "
                         f"{board.door_dir}/ {' '.join(switches)}\n")
        entry.chmod(0o755)
        return sessions([entry], transport="pipes", env=plain_env(), cwd=board.door_dir,
                        console=False)

    # Without /STDIO too: icy's speed "Local" and port byte 1 are no local
    # session and no serial line.
    s = start_entry()
    s.wait_for(PROMPT.strip())
    assert "Transfer Profile of GAME.ZIP" in profile(s, "GAME.ZIP")
    s.keys("\r")
    assert s.wait_exit(5) == 0
    # Telnet on icy's pipes would reach the caller as stray bytes.
    s = start_entry("/STDIO", "/TELNET")
    assert s.wait_exit(10) == 2
    assert b"\xff" not in bytes(s.caller.raw)
    assert ("korva: /TELNET is not for icy_board, which has taken the telnet off the caller's "
            "link: remove it from the door's command line") in s.log_text()


def test_kvdbm_tells_on_standard_error_what_a_caller_log_would_hold(tmp_path):
    # icy's board has no caller log the manager writes to: what /EVENT
    # would note there reaches cron's mail or the journal instead.
    board = make_board(tmp_path)
    ahead = (datetime.date.today() + datetime.timedelta(days=10)).strftime("%m-%d-%Y")
    board.append_transfers([Transfer("(D)", "JOHN DOE", ahead, "10:00", "AHEAD.ZIP", "Z", 0,
                                     2300)])
    done = kvdbm(board, "/UPDATE", "/EVENT")
    assert done.returncode == 0, done.stderr
    assert f"kvdbm: Not counted, dated ahead: {ahead} AHEAD.ZIP" in done.stderr.decode()
    assert kvdbm(board, "/PURGE", "/EVENT").returncode == 0  # GONE.ZIP
    # The second conference's dir file is gone: its files' records are
    # dropped, and the sysop is told why.
    (board.icy_dir / "conferences" / "second" / "dir.toml").unlink()
    done = kvdbm(board, "/PURGE", "/EVENT")
    assert done.returncode == 0, done.stderr
    assert (f"kvdbm: Dir file not found : "
            f"{board.host_path('icy', 'conferences', 'second', 'dir.toml')}") in done.stderr.decode()


def run_once(board):
    """The door run once as icy runs it, with nobody on the line after a
    moment: its exit status and standard error."""
    proc = subprocess.run([board.door_program], cwd=board.door_dir, env=plain_env(),
                          input=b"", capture_output=True, timeout=20)
    return proc.returncode, proc.stderr.decode("cp437")


def test_files_icy_does_not_write_so_are_refused_with_their_reason(tmp_path):
    board = make_board(tmp_path)
    user = board.door_dir / "USER.SYS"
    good = user.read_bytes()
    # icy's conference list, under a name that fits KORVA.CNF's field.
    shutil.copy(board.icy_dir / "main" / "conferences.toml", board.icy_dir / "list.toml")
    conferences = board.host_path("icy", "list.toml")
    cases = [
        # A copy under the PCBoard name beside icy's own: the levels would be
        # read in the wrong layout.
        (lambda: (board.door_dir / "USERS.SYS").write_bytes(good), 4,
         "korva: Error: ./USERS.SYS and ./USER.SYS are both there: remove the one the host "
         "does not write"),
        (lambda: ((board.door_dir / "USERS.SYS").unlink(),
                  user.write_bytes(b"\xdc\x05" + good[2:])), 4,
         "korva: Error: ./USER.SYS is of a layout this door does not know (version 1500, "
         "not 1530)"),
        (lambda: user.unlink(), 1, "korva: Error: ./USERS.SYS (File not found)"),
        (lambda: (user.write_bytes(good), board.icy_config.write_text("[paths\n")), 1,
         f"korva: Error: {board.host_path('icy', 'icboard.toml')} (line 1: "),
        # Another of icy's TOML files named in KORVA.CNF for icboard.toml.
        (lambda: board.write_config(hostConfigPath=conferences), 1,
         f"korva: Error: {conferences} (no [paths] table: not icy_board's icboard.toml)"),
        # A door entry whose drop file is of a kind the door does not read.
        (lambda: ((board.door_dir / "PCBOARD.SYS").unlink(), user.unlink(),
                  (board.door_dir / "DOOR.SYS").write_bytes(b"COM0:\r\n")), 2,
         "korva: started with no words, and no PCBOARD.SYS or DOOR32.SYS in the current "
         "directory (icy_board: the door's drop file must be PCBOARD.SYS or DOOR32.SYS)"),
    ]
    for set_up, status, line in cases:
        set_up()
        got, stderr = run_once(board)
        assert got == status, (line, stderr)
        assert any(l.startswith(line) for l in stderr.splitlines()), stderr


def test_kvdbm_keeps_icys_areas_and_log(tmp_path):
    board = make_board(tmp_path)
    done = kvdbm(board, "/UPDATE", "/EVENT")
    assert done.returncode == 0, done.stderr
    csv = kvdbm(board, "/EXPORT:CSV").stdout.decode()
    assert "GONE.ZIP" in csv and "GAME.ZIP,MARY SMITH,2026-08-01,2,2026-09-02" in csv
    done = kvdbm(board, "/PURGE", "/EVENT")
    assert done.returncode == 0, done.stderr
    csv = kvdbm(board, "/EXPORT:CSV").stdout.decode()
    assert "GAME.ZIP" in csv and "OTHER.ZIP" in csv and "GONE.ZIP" not in csv
    dead = kvdbm(board, "/DEAD:0").stdout.decode()
    assert "GAME.ZIP" in dead and "OTHER.ZIP" in dead and ".metadata" not in dead
    assert kvdbm(board, "/TOP", "/EVENT").returncode == 0
    assert "GAME.ZIP" in (board.door_dir / "TOPDL").read_bytes().decode("cp437")
    # A conference left out of the purge holds no files for it.
    board.write_config(purgeSkipConferences="1")
    assert kvdbm(board, "/PURGE", "/EVENT", "/FORCE").returncode == 0
    assert "OTHER.ZIP" not in kvdbm(board, "/EXPORT:CSV").stdout.decode()
