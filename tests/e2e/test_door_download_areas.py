"""The door keeps the names of a download area it has read (so that a name
in no area costs a caller's request no directory read), and still sees what
the sysop or the host puts into the area while the caller is on."""

import time

import harness
from board_builder import Board

PROMPT = "Your command? "
NAME_PROMPT = "(Enter)=none?"


def ask(s, name, then):
    mark = len(s.caller.raw)
    s.keys(name + "\r")
    deadline = time.monotonic() + 10
    while then.encode() not in bytes(s.caller.raw[mark:]):
        assert time.monotonic() < deadline, f"{then!r} not sent:\n{s.caller.text()}"
        s.pump(0.05)


def test_a_file_uploaded_during_the_session_is_found(sessions, tmp_path):
    board = Board(tmp_path / "board")
    for i in range(200):
        board.add_file(f"old{i:03d}.zip", b"o")
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1})
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.rstrip())
    ask(s, "S", NAME_PROMPT)
    ask(s, "NEW.ZIP", "(NEW.ZIP) not found on disk!")
    ask(s, "OLD007.ZIP", "Press (Enter) to continue?")  # read through the kept names
    ask(s, "", PROMPT)
    board.add_file("new.zip", b"n" * 10)  # in small letters, as Linux uploads may be
    ask(s, "S", NAME_PROMPT)
    ask(s, "NEW.ZIP", "Press (Enter) to continue?")
    assert "Transfer Profile of new.zip" in s.caller.text()  # as the area holds it
    ask(s, "", PROMPT)
    (board.files_dir / "A" / "old007.zip").unlink()
    ask(s, "S", NAME_PROMPT)
    ask(s, "OLD007.ZIP", "(OLD007.ZIP) not found on disk!")
    s.keys("\r\r")
    assert s.wait_exit(5) == 0


def test_names_the_host_would_split_are_profiled_but_never_stuffed(sessions, tmp_path):
    # A Linux upload directory may hold names DOS cannot. They are profiled
    # like any other; but ";" would end the host's command in PCBSTUFF.KBD
    # and start another, and a blank would split the name, so those are not
    # stuffed, and the caller is told why.
    board = Board(tmp_path / "board")
    for name in ("a;g.zip", "two words.zip", "a+b.zip", "ok.zip"):
        board.add_file(name, b"x" * 10)
    board.write(config={"commandPrompt": PROMPT, "databaseType": 1})
    s = sessions([board.korva, *board.door_args()], transport="pty",
                 env=board.env(PCBDOOR="A;G.ZIP"), cwd=board.door_dir)
    s.wait_for("Transfer Profile of a;g.zip")  # the host's direct name
    ask(s, "", PROMPT)
    ask(s, "F", "Press (Enter) to continue?")
    ask(s, "", PROMPT)
    assert ('a;g.zip cannot be flagged: the board would read its ";" as the end of the name.'
            in s.caller.text())
    for name in ("two words.zip", "A+B.ZIP", "OK.ZIP"):
        ask(s, "S", NAME_PROMPT)
        ask(s, name, "Press (Enter) to continue?")
        ask(s, "", PROMPT)
        ask(s, "F", "Press (Enter) to continue?")
        ask(s, "", PROMPT)
    sent = bytes(s.caller.raw).decode("cp437")
    assert "two words.zip cannot be flagged: the board would read its blank" in sent
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG a+b.zip ok.zip \r"
    log = board.caller_log.read_bytes().decode("cp437")
    assert "Profile executed on file (a;g.zip)" in log
