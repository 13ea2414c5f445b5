"""The board builder's host files as the door reads them: a download path
found through a path index file, the node's flagged list, the file-security
list and the conference record of a caller in another conference."""

from board_builder import Board, Conference

PROMPT = "(H)elp, File Profile Command?"


def profile(sessions, board, name, expect):
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.root)
    s.wait_for(PROMPT)
    s.keys("S\r")
    s.wait_for("Filename for Transfer Profile (Enter)=none?")
    s.keys(name + "\r")
    s.wait_for(expect)
    return s


def test_file_found_through_a_path_index(sessions, tmp_path):
    board = Board(tmp_path / "b")
    board.areas = ["A", "B"]
    board.write(config={"databaseType": 1},
                path_list=[board.area_path("A"), "%" + board.host_path("pcb", "B.IDX")])
    board.add_file("DEEP.ZIP", b"x" * 1234, area="B")
    entries = [(f"{c}{i:04d}.ZIP", 0) for c in "ABCD" for i in range(700)] + [("DEEP.ZIP", 1)]
    board.write_path_index("B.IDX", entries, [board.area_path("A"), board.area_path("B")])
    s = profile(sessions, board, "DEEP.ZIP", "Size")
    assert "not found on disk" not in s.caller.text()
    assert "1234" in s.caller.text()


def test_flagged_list_and_file_security(sessions, tmp_path):
    board = Board(tmp_path / "b")
    board.write(config={"databaseType": 1}, flagged=["OLD.ZIP"],
                security=[("", "OLD.ZIP", 0, "FREE"), (board.area_path("A"), "*.ARJ", 0, "SECRET")])
    board.add_file("OLD.ZIP", b"old")
    board.add_file("NEW.ARJ", b"new")
    s = profile(sessions, board, "OLD.ZIP", "Flagged")
    lines = s.caller.text()
    assert "Flagged       : Yes" in lines
    assert "Charged bytes : No" in lines
    s.close()
    profile(sessions, board, "NEW.ARJ", "Enter the password for profiling?")


def test_caller_in_another_conference(sessions, tmp_path):
    board = Board(tmp_path / "b")
    board.areas = ["A", "B"]
    conferences = [Conference(board.host_path("pcb", "DLPATH0.LST")),
                   Conference(board.host_path("pcb", "DLPATH1.LST"))]
    board.write(config={"databaseType": 1}, drop={"conferenceNumber": 1},
                conferences=conferences, host={108: "1"})
    board.write_path_list([board.area_path("B")], name="DLPATH1.LST")
    board.add_file("ONLYA.ZIP", b"a", area="A")
    profile(sessions, board, "ONLYA.ZIP", "not found on disk!")
