"""kvdbm's /UPDATE, /TOP and /PURGE run as the host's event runs them."""

from kvdbm_runs import caller_log_lines, header, kvdbm, make_board, records
from board_builder import Conference, Transfer

TRANSFERS = [
    Transfer("U", "ANN LEE", "12-01-26", "10:00", "A.ZIP"),
    Transfer("D", "SMITH, JOHN", "12-02-26", "11:00", "A.ZIP"),
    Transfer("D", "BOB", "12-02-1926", "11:05", "B.ZIP"),
    Transfer("D", "BOB", "12-03-26", "09:00", "A.ZIP"),
]


def test_update_creates_then_resumes(tmp_path):
    board = make_board(tmp_path, transfers=TRANSFERS)
    kvdbm(board, "/UPDATE", "/EVENT")
    dat = (board.door_dir / "KORVA.DAT").read_bytes()
    assert [(r[0], r[1], r[3]) for r in records(dat)] == [("A.ZIP", "ANN LEE", 2), ("B.ZIP", "", 1)]
    h = header(dat)
    assert h["logOffset"] == board.transfer_log.stat().st_size
    assert not (board.door_dir / "KORVA.DBM").exists()
    assert caller_log_lines(board)[-1].startswith("KORVA Database (KORVA.DAT) updated at: ")

    # The host writes on; the next run counts only the new lines.
    board.append_transfers([Transfer("D", "BOB", "12-04-26", "08:00", "A.ZIP"),
                            Transfer("U", "CAT", "12-04-26", "08:30", "B.ZIP")])
    counted = (board.door_dir / "KORVA.DAT").stat().st_ino
    kvdbm(board, "/UPDATE", "/EVENT")
    after = (board.door_dir / "KORVA.DAT").read_bytes()
    assert [(r[0], r[1], r[3]) for r in records(after)] == [("A.ZIP", "ANN LEE", 3), ("B.ZIP", "CAT", 0)]
    # The backup is the old file itself under a second name, not a copy.
    assert (board.door_dir / "KORVA.BAK").read_bytes() == dat
    assert (board.door_dir / "KORVA.BAK").stat().st_ino == counted

    # Nothing new: only the header is written, yet the backup taken of the
    # database as it stood is not written into with it.
    kvdbm(board, "/UPDATE", "/EVENT")
    assert (board.door_dir / "KORVA.BAK").read_bytes() == after
    assert (board.door_dir / "KORVA.DAT").stat().st_nlink == 1
    assert not (board.door_dir / "KORVABAK.TMP").exists()


def test_top_writes_the_list(tmp_path):
    board = make_board(tmp_path, transfers=TRANSFERS, blocked=["B.*"])
    (board.door_dir / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@ @WHOUP01@\r\n@FILENAME02@|\r\n")
    kvdbm(board, "/UPDATE", "/EVENT")
    kvdbm(board, "/top", "/update", "/EVENT")  # /TOP wins over /UPDATE
    assert (board.door_dir / "TOPDL").read_bytes() == (
        b"A.ZIP             2 ANN LEE                  \r\n" + b" " * 12 + b"|\r\n")
    assert caller_log_lines(board)[-1].startswith("KORVA Top D/L file (TOPDL) updated at: ")


def test_purge_keeps_files_on_disk(tmp_path):
    board = make_board(tmp_path, transfers=TRANSFERS)
    board.add_file("A.ZIP", b"x")
    kvdbm(board, "/UPDATE", "/EVENT")
    board.write_path_list([board.area_path("A"), ""])  # a blank line is no location
    kvdbm(board, "/PURGE", "/EVENT")
    dat = (board.door_dir / "KORVA.DAT").read_bytes()
    assert [r[0] for r in records(dat)] == ["A.ZIP"]
    assert header(dat)["classEnd"][27] == 1
    assert not (board.door_dir / "KORVA.TMP").exists()
