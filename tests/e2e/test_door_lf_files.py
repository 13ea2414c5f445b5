"""A board whose text files were written with Linux tools (LF line ends):
the door shows the caller exactly what it shows on the board's DOS twin,
with the menu and the profile template, PCBOARD.DAT's settings, BLOCK.DAT's
refusals and the file-security list's password."""

import time

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
TEXT_FILES = [("door", "KVMNU"), ("door", "KVHLP"), ("door", "INFO"), ("door", "INFOZ"),
              ("door", "BLOCK.DAT"), ("node", "PCBOARD.DAT"), ("pcb", "FSEC"),
              ("pcb", "DLPATH0.LST"), ("pcb", "DOWNLOAD.TXT")]


def make_board(root, lf):
    board = Board(root)
    board.add_file("GAMES.ZIP", b"g" * 3000)
    board.add_file("PASS.ZIP", b"p" * 100)
    board.add_file("PIC.GIF", b"x")
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1},
                host={96: ".ZIP", 89: "4"}, blocked=["*.GIF"],
                security=[("", "PASS.ZIP", 0, "SESAME")],
                transfers=[Transfer("U", "MARY SMITH", "11-20-25", "21:40", "GAMES.ZIP"),
                           Transfer("D", "JOHN DOE", "12-01-25", "18:02", "GAMES.ZIP")])
    if lf:
        for directory, name in TEXT_FILES:
            path = board.root / directory / name
            data = path.read_bytes()
            assert b"\r\n" in data, path
            path.write_bytes(data.replace(b"\r\n", b"\n"))
    return board


def transcript(sessions, board):
    """The caller's screen after each step of a short session."""
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    screens = []
    steps = [("", PROMPT.rstrip()), ("S\r", "(Enter)=none?"),
             ("pic.gif\r", "Transfer Profile is not permitted on (PIC.GIF)"),
             ("pass\r", "Enter the password for profiling?"),
             ("SESAME\r", "Press (Enter) to continue?"), ("\r", PROMPT.rstrip()),
             ("S\r", "(Enter)=none?"), ("games\r", "Press (Enter) to continue?"),
             ("\r", PROMPT.rstrip())]
    for typed, then in steps:
        mark = len(s.caller.raw)
        s.keys(typed)
        deadline = time.monotonic() + 10
        while then.encode("cp437") not in bytes(s.caller.raw[mark:]):
            assert time.monotonic() < deadline, f"{then!r} not sent:\n{s.caller.text()}"
            s.pump(0.05)
        s.pump(0.2)  # the rest of the screen
        screens.append([line.replace(str(board.host_root), "ROOT") for line in s.caller.lines()])
    s.keys("\r")
    assert s.wait_exit(5) == 0
    return screens


def test_lf_board_shows_what_its_crlf_twin_shows(sessions, tmp_path):
    dos = transcript(sessions, make_board(tmp_path / "dos", lf=False))
    linux = transcript(sessions, make_board(tmp_path / "lf", lf=True))
    assert "Uploaded by    : MARY SMITH" in "\n".join(dos[7])
    assert any("Transfer Profile of PASS.ZIP" in line for line in dos[4])
    for step, (a, b) in enumerate(zip(dos, linux)):
        assert a == b, f"step {step}:\n" + "\n".join(b)


def test_lists_as_an_editor_leaves_them(sessions, tmp_path):
    # A path list with a byte order mark, blanks and a tab after the paths
    # and no line end on the last line: each area is still where the door
    # looks. BLOCK.DAT without a line end on its last line: that pattern
    # still hides its files.
    board = Board(tmp_path / "b")
    board.areas = ["A", "B", "C"]
    for size, area in enumerate(board.areas, 1):
        board.add_file(f"IN{area}.ZIP", b"z" * 1000 * size, area=area)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1},
                transfers=[Transfer("U", "MARY SMITH", "11-20-25", "21:40", f"IN{a}.ZIP")
                           for a in board.areas])
    paths = [board.area_path(a).encode() for a in board.areas]
    (board.root / "pcb" / "DLPATH0.LST").write_bytes(
        b"\xef\xbb\xbf" + paths[0] + b"  \n" + paths[1] + b"\t\n" + paths[2] + b" ")
    board.add_file("SECRET.EXE", b"s" * 10)
    (board.door_dir / "BLOCK.DAT").write_bytes(b"*.GIF\n*.exe")
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())
    for size, area in enumerate(board.areas, 1):
        s.keys("S\r")
        s.wait_for("(Enter)=none?")
        s.keys(f"IN{area}.ZIP\r")
        s.wait_for("Press (Enter) to continue?")
        assert f"Size           : {1000 * size} " in s.caller.text(), area
        s.keys("\r")
        s.wait_for(PROMPT.rstrip())
        s.caller = harness.Terminal()
    s.keys("S\r")
    s.wait_for("(Enter)=none?")
    s.keys("SECRET.EXE\r")
    s.wait_for("Transfer Profile is not permitted on (SECRET.EXE)")
    s.keys("\r")
    s.wait_for(PROMPT.rstrip())
    s.keys("\r")
    assert s.wait_exit(5) == 0


def without_locale(env):
    """As cron, `su -` or a service account start the door: no LANG or LC_*."""
    return {k: v for k, v in env.items() if not k.startswith(("LANG", "LC_"))}


def test_display_files_as_an_editor_leaves_them(sessions, tmp_path):
    """A menu saved by a Linux editor: a byte order mark first, UTF-8 text
    and box lines, no line end after the last line. A CP437 caller and a
    UTF-8 caller both read what the sysop typed, with the last line; the
    local screen, started with no locale at all, draws it on the sysop's
    UTF-8 terminal."""
    board = Board(tmp_path / "b")
    board.add_file("A.ZIP", b"a" * 10)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1})
    menu = "╔═══ Hyvää päivää – café ═══╗\n║ (S)elect a file          ║\n╚══════ LAST LINE ═════════╝"
    (board.door_dir / "KVMNU").write_bytes(b"\xef\xbb\xbf" + menu.encode("utf-8"))
    shown = menu.replace("–", "-").splitlines()
    env = without_locale(board.env())
    for utf8 in (False, True):
        s = sessions([board.korva, *board.door_args()], transport="pty", env=env,
                     cwd=board.door_dir, utf8=utf8)
        s.console = harness.Terminal(encoding="utf-8")
        s.wait_for(PROMPT.rstrip())
        lines = s.caller.lines()
        at = next(i for i, line in enumerate(lines) if "Hyv" in line)
        assert lines[at:at + 3] == shown, (utf8, lines)
        assert "\ufeff" not in s.caller.text() and "∩╗┐" not in s.caller.text()
        s.wait_for(shown[2], screen=s.console)
        assert shown[0] in s.console.lines()
        s.keys("\r")
        assert s.wait_exit(5) == 0
