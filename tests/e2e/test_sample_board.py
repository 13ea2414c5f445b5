"""The sample board of the demo command, end to end: laid out, its database
and top list built by kvdbm under /EVENT, then used by the sysop at the
keyboard as the demo starts it, and by a remote caller, who also sees what
the archives hold."""

import os
import re
import subprocess
import sys
from pathlib import Path

import harness
from board_builder import Board


def test_sample_board_profiles_archives_and_shows_the_top_list(tmp_path, sessions):
    root = tmp_path / "sample"
    door = subprocess.run([sys.executable, str(harness.ROOT / "sample" / "make_board.py"),
                           str(root)], check=True, capture_output=True, text=True).stdout.strip()
    for command in ("/UPDATE", "/TOP"):
        subprocess.run([str(harness.program("kvdbm")), command, "/EVENT"], cwd=door, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    board = Board(root)
    assert (board.door_dir / "KORVA.DAT").stat().st_size > 144
    topdl = (board.door_dir / "TOPDL").read_bytes()
    assert b"KORVA22.ZIP" in topdl and b"SCREAM.GIF" not in topdl  # BLOCK.DAT keeps GIFs out

    local = sessions([harness.program("korva"), str(board.door_dir / "KORVA.CNF"), "/L"],
                     env=harness.door_env(board), console=False)
    local.wait_for("Command?")
    local.keys("S\r")
    local.wait_for("Filename")
    local.keys("KORVA22.ZIP\r")
    local.wait_for("Archive members")
    assert local.caller.contains("Downloads      : 60")

    s = sessions([harness.program("korva"), *board.door_args()], transport="socket",
                 env=harness.door_env(board), console=False)
    s.wait_for("Command?")
    for name, members in (("KORVA22.ZIP", "3"), ("UTILS.LZH", "2"), ("GAMES.ARJ", "2"),
                          ("TEXTS.ARC", "2"), ("INSTALL.EXE", "3")):
        s.keys("S\r")
        s.wait_for("Filename")
        s.keys(name + "\r")
        s.wait_for("Archive members")
        row = next(line for line in s.caller.lines() if "Archive members" in line)
        assert row.split(":")[1].split()[0] == members, (name, row)
        s.keys("\r")
        s.wait_for("Command?")
    s.keys("T\r")
    s.wait_for("Top Downloads of the Board")
    assert s.caller.contains("KORVA22.ZIP")


def test_the_demo_shows_what_the_readme_shows(tmp_path):
    """scripts/demo.sh as the README has it, with the debug build's programs:
    a local session on the sample board's node, where S, KORVA22.ZIP and Enter
    show the file's size, what it costs and what the archive holds (utility
    mode shows none of those). The board it made under /tmp goes with it."""
    env = {"PATH": os.environ["PATH"], "TERM": "xterm", "HOME": str(tmp_path),
           "KORVA_BUILD": str(harness.build_dir())}
    s = harness.start([str(harness.ROOT / "scripts" / "demo.sh")], transport="pty", env=env,
                      console=False)
    try:
        s.caller = harness.Terminal(encoding="utf-8")  # the sysop's terminal, no locale set
        s.wait_for("Type S and Enter, then KORVA22.ZIP and Enter", timeout=60)
        board = re.search(r"sample board in (/tmp/kv\.\w+)", s.caller.text()).group(1)
        assert Path(board).is_dir()
        s.wait_for("Command?", timeout=30)
        s.keys("S")
        s.keys("\r")
        s.wait_for("Filename")
        s.keys("KORVA22.ZIP\r")
        s.wait_for("Archive members")
        lines = s.caller.lines()
        size = next(line for line in lines if "Size" in line)
        members = next(line for line in lines if "Archive members" in line)
        charged = next(line for line in lines if "Charged time" in line)
        assert "n/a" not in size + members + charged, "\n".join(lines)
        assert members.split(":")[1].split()[0] == "3"
        size_on_disk = (harness.ROOT / "sample" / "files" / "A" / "KORVA22.ZIP").stat().st_size
        assert str(size_on_disk) in size
        s.keys("\r")
        s.wait_for("Command?")
        s.keys("\r")
        assert s.wait_exit(10) == 0
    finally:
        s.close()
    assert not Path(board).exists()
    assert not any(os.path.islink(p) and os.readlink(p).startswith(board)
                   for p in Path("/tmp").iterdir())
