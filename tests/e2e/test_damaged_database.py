"""A KORVA.DAT whose classEnd leaves records outside their letter class (another
program wrote it, or the disk damaged it) is refused by every command of both
programs, and nothing is written from it: not the database, not the backup,
not the top list."""


import pytest

from kvdbm_runs import caller_log_lines, kvdbm, make_board
from board_builder import Board, Record, Transfer, database_bytes, database_day

pytestmark = pytest.mark.damaged_database

DAMAGED = "KORVA.DAT is damaged - see kvdbm /CHECK"
REFUSED = 4

# B.ZIP stands first, where classEnd says class 'A' is: a lookup of B.ZIP
# starts after it and misses it, and an update would store it twice.
MISPLACED = [Record("B.ZIP", "ANN LEE", database_day(2026, 12, 1), 2, database_day(2026, 12, 3)),
             Record("A.ZIP", "", 0, 1, database_day(2026, 12, 2))]
CLASS_END = [0] + [1] * 26 + [2]


def damaged_board(tmp_path):
    board = make_board(tmp_path, transfers=[
        Transfer("D", "BOB", "12-04-26", "09:00", "B.ZIP"),
        Transfer("U", "CAT", "12-04-26", "09:30", "C.ZIP")])
    board.add_file("A.ZIP", b"a")
    (board.door_dir / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@\r\n")
    (board.door_dir / "TOPDL").write_bytes(b"yesterday's list\r\n")
    dat = database_bytes(MISPLACED, database_day(2026, 12, 1), database_day(2026, 12, 3),
                         class_end=CLASS_END)
    (board.door_dir / "KORVA.DAT").write_bytes(dat)
    (board.door_dir / "KORVA.BAK").write_bytes(b"last night's good copy")
    return board


@pytest.mark.parametrize("switches", [
    ["/UPDATE", "/EVENT"], ["/UPDATE", "/EVENT", "/NOBAK"], ["/PURGE", "/EVENT"],
    ["/TOP", "/EVENT"], ["/NEWDATE", "/EVENT"]])
def test_every_manager_command_refuses_and_writes_nothing(tmp_path, switches):
    board = damaged_board(tmp_path)
    before = {p.name: p.read_bytes() for p in board.door_dir.iterdir()}
    run = kvdbm(board, *switches)
    assert run.returncode == REFUSED, run.stderr
    after = {p.name: p.read_bytes() for p in board.door_dir.iterdir()}
    assert after == before  # no KORVA.DBM, KORVA.TMP or new KORVA.BAK either
    if "/EVENT" in switches:
        assert caller_log_lines(board)[-1] == DAMAGED


def test_the_door_refuses_a_profile(tmp_path, sessions, korva):
    board = Board(tmp_path / "b")
    board.write(transfers=[Transfer("D", "BOB", "12-04-26", "09:00", "B.ZIP")])
    board.add_file("B.ZIP", b"b")
    (board.door_dir / "KORVA.DAT").write_bytes(database_bytes(MISPLACED, class_end=CLASS_END))
    s = sessions([korva, board.config_path, "B.ZIP", "/L"], cwd=board.door_dir, env=board.env())
    s.wait_for_console("KORVA.DAT is not a valid KORVA database! Contact VESK.")
    assert "Profile of" not in s.console.text()


@pytest.mark.parametrize("log", [b"", b"not a transfer line\r\n"])
def test_an_update_with_nothing_to_count_refuses_before_writing_the_header(tmp_path, log):
    # Nothing new in the log: the update would write the header alone.
    board = damaged_board(tmp_path)
    board.transfer_log.write_bytes(log)
    before = {p.name: p.read_bytes() for p in board.door_dir.iterdir()}
    run = kvdbm(board, "/UPDATE", "/EVENT", "/NOBAK")
    assert run.returncode == REFUSED, run.stderr
    assert {p.name: p.read_bytes() for p in board.door_dir.iterdir()} == before
    assert caller_log_lines(board)[-1] == DAMAGED


def test_a_last_entry_short_of_the_record_count_is_read_and_repaired(tmp_path, sessions, korva):
    # Another program's database whose last classEnd entry stops short of
    # the records: readers take the last class to end with the file, so
    # nothing is misread. /CHECK names it, every other command reads the
    # database as it is, and /UPDATE writes it whole again.
    board = make_board(tmp_path, transfers=[Transfer("D", "BOB", "12-04-26", "09:00", "A.ZIP")])
    board.add_file("A.ZIP", b"a")
    records = [Record("A.ZIP", "ANN LEE", database_day(2026, 12, 1), 2, database_day(2026, 12, 3)),
               Record("B.ZIP", "", 0, 1, database_day(2026, 12, 2)),
               Record("low.zip", "CAT", database_day(2026, 12, 2), 0, 0)]
    class_end = [0] + [1] + [2] * 25 + [2]  # entry 27 is 2; there are 3 records
    (board.door_dir / "KORVA.DAT").write_bytes(
        database_bytes(records, database_day(2026, 12, 1), database_day(2026, 12, 3),
                       class_end=class_end))
    (board.door_dir / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@\r\n")
    problem = (b"classEnd entry 27 ('[') is 2, not the record count 3\n"
               # low.zip stands where an older kvdbm put lower-case names
               b"to be upgraded: 1 name that begins with a lower-case letter in class '[', as an "
               b"older kvdbm filed them; the next /UPDATE or /PURGE moves them into their letter "
               b"classes\n")

    check = kvdbm(board, "/CHECK")
    assert (check.returncode, check.stdout) == (1, problem)
    assert check.stderr == b"kvdbm: KORVA.DAT: 3 records, 1 problem found\n"
    exported = kvdbm(board, "/EXPORT:CSV")
    assert exported.returncode == 0
    assert [row.split(",")[0] for row in exported.stdout.decode().splitlines()[1:]] == \
        ["A.ZIP", "B.ZIP", "low.zip"]
    assert kvdbm(board, "/TOP", "/EVENT").returncode == 0
    assert (board.door_dir / "TOPDL").read_bytes().startswith(b"A.ZIP")
    s = sessions([korva, board.config_path, "A.ZIP", "/L"], cwd=board.door_dir, env=board.env())
    s.wait_for_console("ANN LEE")
    assert "not a valid KORVA database" not in s.console.text()

    assert kvdbm(board, "/UPDATE", "/EVENT", "/NOBAK").returncode == 0
    check = kvdbm(board, "/CHECK")
    assert (check.returncode, check.stdout) == (0, b"KORVA.DAT: 3 records, no problems found\n")
