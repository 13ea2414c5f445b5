"""kvdbm on a board whose files have the names Linux hosts keep and log: lower
and mixed case, blanks and several dots, past 100 characters, two alike in
their first 12 characters, one name in two cases on disk. /UPDATE, /CHECK,
/EXPORT, /TOP, /DEAD and /PURGE each see every file once, under its whole
name. An older kvdbm's database is upgraded without losing a count, and a
board of 8.3 names gets the bytes it always got."""

import csv
import datetime
import hashlib
import io
import json
import random
import re
import subprocess

import pytest

from board_builder import Board, Record, Transfer, database_bytes, database_day
from kvdbm_runs import header, records

TWIN1 = "My Long Document Name.pdf"
TWIN2 = "My Long Document Name 2.pdf"  # alike in its first 12 characters
KERNEL = "linux-kernel-6.1.tar.gz"
HUNDRED = "The " + "very " * 22 + "long name.tar.xz"  # past 100 characters
GONE = "gone with the wind.mp3"


def run(board, *switches):
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, env=board.env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)


def days_ago(n):
    """A log date as icy_board writes it: four-digit years."""
    return (datetime.date.today() - datetime.timedelta(days=n)).strftime("%m-%d-%Y")


LINES = [
    Transfer("U", "ANN LEE", days_ago(30), "10:00", "game.zip"),
    Transfer("D", "BOB", days_ago(29), "10:00", "GAME.ZIP"),
    Transfer("D", "CAT", days_ago(29), "10:05", "Game.Zip"),
    Transfer("U", "SMITH, JOHN", days_ago(28), "09:00", TWIN1),
    Transfer("D", "BOB", days_ago(27), "09:00", TWIN1.upper()),
    Transfer("U", "DAN", days_ago(27), "09:30", TWIN2),
    Transfer("D", "BOB", days_ago(26), "11:00", KERNEL),
    Transfer("D", "EVE", days_ago(26), "11:01", KERNEL),
    Transfer("D", "EVE", days_ago(26), "11:02", KERNEL),
    Transfer("U", "FAY", days_ago(25), "12:00", HUNDRED),
    Transfer("D", "BOB", days_ago(24), "12:00", GONE),
    Transfer("D", "BOB", days_ago(24), "12:01", "bad\x01name.zip"),  # no file has it
]


@pytest.fixture
def linux_board(tmp_path):
    board = Board(tmp_path / "board")
    board.areas = ["A", "D"]
    # Area D only by a path index file, whose 8.3 entry names a file in small
    # letters on disk.
    board.write(transfers=LINES,
                path_list=[board.area_path("A"), "%" + board.host_path("pcb") + "/FILES.IDX"])
    board.write_path_index("FILES.IDX", [("INDEXED.ZIP", 0)], [board.area_path("D")])
    # Files the log never names are judged by their dates: these are old.
    board.add_file("indexed.zip", b"i", area="D", mtime=(2020, 1, 2, 3, 4, 5))
    board.add_file("readme.txt", b"r", area="A", mtime=(2020, 1, 2, 3, 4, 5))
    for name in ("game.zip", "GAME.ZIP", TWIN1, TWIN2, KERNEL, HUNDRED):
        board.add_file(name, b"x" * len(name), area="A")
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    return board


def named(board):
    return {r[0]: r for r in records((board.door_dir / "KORVA.DAT").read_bytes())}


def test_update_counts_each_file_once_under_its_whole_name(linux_board):
    dat = (linux_board.door_dir / "KORVA.DAT").read_bytes()
    assert header(dat)["formatVersion"] == 220
    got = {name: (uploader, count) for name, uploader, _, count, _ in records(dat)}
    assert got == {"game.zip": ("ANN LEE", 2), TWIN1: ("SMITH,JOHN", 1), TWIN2: ("DAN", 0),
                   KERNEL: ("", 3), HUNDRED: ("FAY", 0), GONE: ("", 1)}
    # The class of a name is its letter in either case: 'g' among the G's.
    assert [r[0] for r in records(dat)] == ["game.zip", GONE, KERNEL, TWIN1, TWIN2, HUNDRED]
    check = run(linux_board, "/CHECK")
    assert (check.returncode, check.stderr) == (0, b"")
    assert check.stdout == b"KORVA.DAT: 6 records, no problems found\n"

    # The next run goes on where this one stopped, into the long records.
    linux_board.append_transfers([Transfer("D", "GUS", days_ago(2), "08:00", TWIN1.lower()),
                                  Transfer("D", "GUS", days_ago(2), "08:01", HUNDRED.upper())])
    assert run(linux_board, "/UPDATE", "/EVENT").returncode == 0
    after = named(linux_board)
    assert (after[TWIN1][3], after[HUNDRED][3], len(after)) == (2, 1, 6)


def test_exports_give_the_whole_names(linux_board):
    out = run(linux_board, "/EXPORT:JSON")
    assert out.returncode == 0
    files = json.loads(out.stdout.decode("utf-8"))["files"]
    assert [f["name"] for f in files] == ["game.zip", GONE, KERNEL, TWIN1, TWIN2, HUNDRED]
    assert files[3]["uploader"] == "SMITH,JOHN" and files[3]["downloads"] == 1
    out = run(linux_board, "/EXPORT:CSV")
    rows = list(csv.reader(io.StringIO(out.stdout.decode("utf-8"), newline="")))
    assert [r[0] for r in rows[1:]] == [f["name"] for f in files]
    assert rows[4][:2] == [TWIN1, "SMITH,JOHN"]


def test_top_list_shows_names_as_stored(linux_board):
    (linux_board.door_dir / "TOPTMP").write_bytes(
        b"".join(b"@FILENAME%02d@|@DL%02d@\r\n" % (p, p) for p in range(1, 5)))
    linux_board.write_block_list(["*.MP3"])
    assert run(linux_board, "/TOP", "/EVENT").returncode == 0
    assert (linux_board.door_dir / "TOPDL").read_bytes() == (
        KERNEL.encode() + b"|     3\r\n"
        b"game.zip    |     2\r\n" +
        TWIN1.encode() + b"|     1\r\n" +
        b" " * 12 + b"|      \r\n")


def test_dead_and_purge_find_the_files_on_disk(linux_board):
    out = run(linux_board, "/DEAD:0")
    assert out.returncode == 0
    dead = [line.split("\t")[0] for line in out.stdout.decode().splitlines()[:-1]]
    # Both cases of game.zip are on disk: each is listed, with the record's date.
    assert sorted(dead) == sorted(["GAME.ZIP", "game.zip", TWIN1, TWIN2, KERNEL, HUNDRED,
                                   "readme.txt", "indexed.zip"])
    assert "never" not in out.stdout.decode().split("readme.txt")[0]

    purge = run(linux_board, "/PURGE", "/EVENT")
    assert purge.returncode == 0, purge.stderr
    assert sorted(named(linux_board)) == sorted(["game.zip", KERNEL, TWIN1, TWIN2, HUNDRED])
    assert run(linux_board, "/CHECK").returncode == 0


def olderClassOf(name):
    c = name.encode("cp437")[0]
    return 0 if c <= 64 else c - 64 if c <= 90 else 27


def write_older_database(board, stored):
    """KORVA.DAT as an older kvdbm filed `stored`, in the order given."""
    ends = [0] * 28
    for r in stored:
        for k in range(olderClassOf(r.name), 28):
            ends[k] += 1
    (board.door_dir / "KORVA.DAT").write_bytes(database_bytes(
        stored, database_day(2025, 1, 1), database_day(2026, 3, 1), class_end=ends))


def test_an_older_kvdbms_database_is_upgraded_without_losing_a_count(tmp_path):
    """An older kvdbm put names that begin with a lower-case letter under '['
    and cut long ones to 12: the next /UPDATE moves the first into their
    letter's class, merged with their twins; the cut ones stay as they are."""
    board = Board(tmp_path / "board")
    board.write(transfers=[Transfer("D", "BOB", days_ago(3), "10:00", "GAME.zip")])
    stored = [Record("GAME.ZIP", "UP ONE", database_day(2026, 1, 1), 3, database_day(2026, 2, 1)),
              Record("My Long Docu", "", 0, 4, database_day(2026, 2, 2)),
              Record("game.zip", "UP TWO", database_day(2026, 1, 5), 5, database_day(2026, 1, 9)),
              Record("zebra.txt", "", 0, 7, database_day(2026, 1, 9))]
    write_older_database(board, stored)
    check = run(board, "/CHECK")
    assert check.returncode == 0
    assert b"to be upgraded: 2 names that begin with a lower-case letter" in check.stdout

    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    got = records((board.door_dir / "KORVA.DAT").read_bytes())
    assert [(r[0], r[1], r[3]) for r in got] == [
        ("GAME.ZIP", "UP TWO", 9), ("My Long Docu", "", 4), ("zebra.txt", "", 7)]
    assert run(board, "/CHECK").stdout == b"KORVA.DAT: 3 records, no problems found\n"


def test_an_older_kvdbms_name_in_two_cases_within_a_class_is_one_after_update(sessions,
                                                                               tmp_path):
    """An older kvdbm compared names byte for byte: "Game.zip" beside
    "GAME.ZIP" in class G, "game.zip" under '['. /CHECK says the database is
    to be upgraded; /UPDATE makes one record of them (counts added, the later
    upload kept), and the caller's S shows the sum with the log's line."""
    board = Board(tmp_path / "board")
    board.add_file("Game.zip", b"g" * 100)
    board.write(config={"commandPrompt": "Your command? ", "databaseType": 3},
                transfers=[Transfer("D", "BOB", days_ago(3), "10:00", "GAME.zip")])
    stored = [Record("GAME.ZIP", "UP ONE", database_day(2026, 1, 1), 3, database_day(2026, 2, 1)),
              Record("GOLD.ZIP", "", 0, 1, database_day(2026, 1, 2)),
              Record("Game.zip", "UP TWO", database_day(2026, 1, 5), 4, database_day(2026, 1, 9)),
              Record("game.zip", "", 0, 5, database_day(2026, 2, 7))]
    write_older_database(board, stored)
    check = run(board, "/CHECK")
    assert check.returncode == 0, check.stdout
    assert (b"to be upgraded: 1 record repeats a name in another case within its class"
            in check.stdout)

    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    got = records((board.door_dir / "KORVA.DAT").read_bytes())
    assert [(r[0], r[1], r[3]) for r in got] == [("GAME.ZIP", "UP TWO", 13), ("GOLD.ZIP", "", 1)]
    assert run(board, "/CHECK").stdout == b"KORVA.DAT: 2 records, no problems found\n"

    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(),
                 cwd=board.door_dir)
    s.wait_for("Your command?")
    s.keys("S\r")
    s.wait_for("Filename for Transfer Profile (Enter)=none?")
    s.keys("GAME.ZIP\r")
    s.wait_for("Your command?")
    shown = s.caller.text()
    assert "Transfer Profile of Game.zip" in shown
    assert re.search(r"Downloads +: 13\b", shown), shown


# An 8.3 board: upper-case names of every class, several passes' worth,
# uploads and downloads, a user name with a comma, a stored database that
# resumes. What kvdbm wrote before names could be long, byte for byte:
# sha256 of KORVA.DAT after each /UPDATE, of both exports, TOPDL and
# KORVA.DAT after /PURGE, measured with the build of main at 25b9a81.
EIGHT_THREE = {
    "new": "16a172eea7961643b8c212b6dd993642a947fbe58417c275e5b2b1f2074638bc",
    "more": "1e995711b10d96afb235b871576d0b174230348e85f8268cdb22767ed09af294",
    "json": "5a980efcb04b1ed4d3825825191ebe493f909c8c72b60f7f0359d79c5cc8d644",
    "csv": "e81098a8202f93f7bcc8be39aa517d4e94dd9f0ac508b203b6e80825ce51fbae",
    "top": "f67c5713c04f0623f88bafdd1365ec2d877ba85d5e26f5bbd541d8057e2ad43e",
    "purged": "a9c01c755d963c45a05b7d637f7ea5d195fb9ea1fbe46cc389967d571b137fa6",
}


def eight_three_lines(seed, count, start):
    rng = random.Random(seed)
    first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_!"
    names = sorted({rng.choice(first) + "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                                for _ in range(rng.randint(1, 7))) +
                    rng.choice([".ZIP", ".TXT", ".ARJ", ""]) for _ in range(1500)})
    users = ["JOHN DOE", "SMITH, JOHN", "SYSOP", "A VERY LONG USER NAME BEYOND 25"]
    lines = []
    day = start
    for n in range(count):
        if n % 40 == 0:
            day += datetime.timedelta(days=1)
        lines.append(Transfer("U" if rng.random() < 0.15 else "D", rng.choice(users),
                              day.strftime("%m-%d-%y"), "%02d:%02d" % (n % 1440 // 60, n % 60),
                              rng.choice(names)))
    return lines, names


def sha(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_an_8_3_board_gets_the_bytes_it_always_got(tmp_path):
    lines, names = eight_three_lines(83, 4000, datetime.date(2026, 1, 1))
    board = Board(tmp_path / "board")
    board.write(transfers=lines, path_list=[board.area_path("A")])
    for name in names[::3]:
        board.add_file(name, b"x")
    dat = board.door_dir / "KORVA.DAT"
    got = {}
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    got["new"] = sha(dat)
    more, _ = eight_three_lines(84, 3000, datetime.date(2026, 5, 1))
    board.append_transfers(more)
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    got["more"] = sha(dat)
    for form in ("json", "csv"):
        out = run(board, "/EXPORT:" + form.upper())
        assert out.returncode == 0
        got[form] = hashlib.sha256(out.stdout).hexdigest()
    (board.door_dir / "TOPTMP").write_bytes(b"".join(
        b"@FILENAME%02d@ @DL%02d@ @WHOUP%02d@ @UPDT%02d@ @DNDT%02d@\r\n" % ((p,) * 5)
        for p in range(1, 51)))
    assert run(board, "/TOP", "/EVENT").returncode == 0
    got["top"] = sha(board.door_dir / "TOPDL")
    assert run(board, "/PURGE", "/EVENT", "/FORCE").returncode == 0
    got["purged"] = sha(dat)
    assert header(dat.read_bytes())["formatVersion"] == 210
    assert got == EIGHT_THREE
