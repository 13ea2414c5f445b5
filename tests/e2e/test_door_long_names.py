"""A board whose download area keeps its files as a Linux host does: small
letters, blanks, several dots, a name of more than 100 characters, two names
alike in their first 12 characters, and one name in two cases on the disk.
Its host logs the names as they are on disk, in any case (as icy_board
does). A caller profiles, lists, searches and flags them; the figures come
from the log alone (database type 1). The board comes from
tools/board_builder.py."""

import re
import subprocess

import pytest

from board_builder import REPO, Board, IcyBoard, Transfer
import host_runs
from host_runs import plain_env

PROMPT = "Your command? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
ZIPPY = "Search the log for? "
MARK = "\u00bb"  # the continuation mark, code 175, as the caller's terminal shows it

DOCUMENT = "My Long Document Name.pdf"
KERNEL = "linux-kernel-6.1.tar.gz"
# 123 characters, no blank: the host can take it as a key of its command.
COLLECTION = ("The_Complete_Collection_of_Classic_Text_Adventures_for_the_IBM_PC-"
              "Second_Edition-1985-1994-Disk_1_of_3-with-the-manuals.zip")
FINAL = "report-2026-03-final.pdf"
DRAFT = "report-2026-03-draft.pdf"


def day(n):
    return f"03-{n:02d}-2026"


TRANSFERS = [
    # The host writes a name as the disk holds it, or as the caller's
    # program sent it: one file in any case.
    Transfer("U", "MARY SMITH", day(1), "09:00", "game.zip"),
    Transfer("D", "JOHN DOE", day(2), "10:00", "GAME.ZIP"),
    Transfer("D", "ANN LEE", day(3), "11:00", "Game.Zip"),
    Transfer("D", "BOB RAY", day(4), "12:00", "game.zip"),
    Transfer("U", "MARY SMITH", day(1), "09:05", DOCUMENT),
    Transfer("D", "JOHN DOE", day(5), "10:00", DOCUMENT),
    Transfer("D", "ANN LEE", day(6), "10:00", DOCUMENT.upper()),
    Transfer("U", "BOB RAY", day(2), "08:00", KERNEL),
    Transfer("D", "JOHN DOE", day(7), "10:00", KERNEL),
    Transfer("D", "JOHN DOE", day(7), "10:05", "linux-kernel-6.1.tar"),  # another file
    Transfer("U", "ANN LEE", day(3), "08:00", COLLECTION),
    Transfer("D", "JOHN DOE", day(8), "10:00", COLLECTION),
    Transfer("D", "JOHN DOE", day(9), "10:00", FINAL),
    Transfer("D", "ANN LEE", day(9), "11:00", FINAL),
    Transfer("D", "JOHN DOE", day(10), "10:00", DRAFT),
    Transfer("D", "ANN LEE", day(11), "10:00", "readme.txt"),
    Transfer("D", "BOB RAY", day(12), "10:00", "README.TXT"),
]


CONFIG = {"commandPrompt": PROMPT, "listingPrompt": LISTING, "zippyPrompt": ZIPPY,
          "databaseType": 1, "privilegedSecurity": 100}


def make_board(tmp_path, level=110):
    board = Board(tmp_path / "board")
    for name in ("game.zip", DOCUMENT, KERNEL, COLLECTION, FINAL, DRAFT, "Readme.txt",
                 "README.TXT", "secret plans.pdf", "holiday picture.gif"):
        board.add_file(name, name.encode() * 3)
    board.write(config=CONFIG, user={"securityLevel": level}, transfers=TRANSFERS, blocked=["*.GIF"],
                security=[("", "SECRET*.PDF", 200, "")], flagged=["readme.txt"])
    return board


def start_door(sessions, board, **env):
    s = sessions([board.korva, *board.door_args()], transport="pty", env=board.env(**env),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.strip())
    answer(s, "X", PROMPT)  # expert mode: no menu between the commands
    return s


def answer(s, text, then):
    """Types `text` and Enter; returns what the caller received until `then`.
    Names run to 255 keys, so they are typed faster than a caller would."""
    return host_runs.answer(s, text, then, timeout=15, delay=0.005)


def profile(s, typed):
    """What the caller received for the profile of `typed`, up to the next
    prompt (in expert mode no menu waits for Enter)."""
    answer(s, "S", NAME_PROMPT)
    return answer(s, typed, PROMPT)


def figure(got, label):
    """The value after `label` on its line of the profile."""
    line = next(line for line in got.split("\r\n") if label in line)
    return line.split(label, 1)[1].split()[0]


def plain(got):
    """The received text without its ANSI sequences."""
    return re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", got)


@pytest.mark.parametrize("typed, shown, downloads, uploader", [
    ("GAME", "game.zip", "3", "MARY SMITH"),  # the default extension in the case typed
    ("my long document name.pdf", DOCUMENT, "2", "MARY SMITH"),
    (KERNEL, KERNEL, "1", "BOB RAY"),
    (COLLECTION.lower(), COLLECTION, "1", "ANN LEE"),
    (FINAL, FINAL, "2", "Unavailable"),  # no upload in the log
    (DRAFT, DRAFT, "1", "Unavailable"),
])
def test_profiles_count_each_name_whole_in_any_case(sessions, tmp_path, typed, shown, downloads,
                                                    uploader):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    got = plain(profile(s, typed))
    assert f"Transfer Profile of {shown}" in got
    assert figure(got, "Downloads      : ") == downloads
    assert figure(got, "Uploaded by    : ") == uploader.split()[0]
    assert f"(F) flags {shown} for download" in got
    log = board.caller_log.read_bytes().decode("cp437")
    # The caller-log line is never cut: a long name goes on over the lines
    # after it, 64 bytes each.
    assert len(log) % 64 == 0
    joined = "".join(line[6:].rstrip() if i == 0 else line[8:].rstrip()
                     for i, line in enumerate(log.split("\r\n")[:-1]))
    assert joined == f"Profile executed on file ({shown})"


def test_one_name_in_two_cases_on_the_disk(sessions, tmp_path):
    # The disk holds Readme.txt and README.TXT: the case typed is found first,
    # else the first in byte order; both are one name with one count, and
    # the host's flagged list names it in small letters.
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    for typed, shown in [("Readme.txt", "Readme.txt"), ("README.TXT", "README.TXT"),
                         ("readme.txt", "README.TXT")]:
        got = plain(profile(s, typed))
        assert f"Transfer Profile of {shown} " in got, typed
        assert figure(got, "Downloads      : ") == "2"
        assert figure(got, "Size           : ") == str(3 * len(shown))  # that file's size
        assert figure(got, "Flagged       : ") == "Yes"


def test_refusals_name_the_file_whole(sessions, tmp_path):
    board = make_board(tmp_path, level=50)  # BLOCK.DAT holds for callers below 100
    s = start_door(sessions, board)
    answer(s, "S", NAME_PROMPT)
    nowhere = "no such file in any area of this board, with a long name.tar.gz"
    for typed, message in [
            ("holiday picture.gif", "Transfer Profile is not permitted on (HOLIDAY PICTURE.GIF)"),
            ("secret plans.pdf", "Insufficient security for Profiling (secret plans.pdf)"),
            ("../game.zip", "(../GAME.ZIP) is an invalid filename!"),
            (nowhere, f"({nowhere.upper()}) not found on disk!")]:
        got = plain(answer(s, typed, NAME_PROMPT))
        assert message in got.replace("\r\n", ""), (typed, got)
    answer(s, "", PROMPT)


def test_own_transfers_and_zippy_list_long_names_below_their_rows(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    answer(s, "Y", LISTING)
    answer(s, "D", PROMPT)
    lines = s.caller.lines()
    row = next(i for i, line in enumerate(lines) if f"Docu{MARK}" in line)
    assert lines[row] == (f"JOHN DOE                   Dnld  My Long Docu{MARK} "
                          f"{day(5)}  10:00  Z   0   3400")
    assert lines[row + 1] == " " * 33 + "ment Name.pdf"
    # The name of 123 characters: 12 in the row, then 46 a line.
    row = next(i for i, line in enumerate(lines) if "The_Complete" in line)
    rest = "".join(line[33:] for line in lines[row + 1:row + 4])
    assert [len(line) for line in lines[row + 1:row + 4]] == [79, 79, 33 + 19]
    assert lines[row][33:47] == COLLECTION[:12] + MARK + " "
    assert rest == COLLECTION[12:]
    # Two names alike in their first 12 characters are told apart.
    finals = [i for i, line in enumerate(lines) if line.startswith(" " * 33 + "03-")]
    assert [lines[i][33:] for i in finals] == ["03-final.pdf", "03-draft.pdf"]

    answer(s, "Z", ZIPPY)
    got = answer(s, "report-2026", ZIPPY)  # typed in small letters, found in any case
    assert "(3 matches for REPORT-2026 found)" in plain(got)
    answer(s, "", PROMPT)


def flag(s, typed):
    profile(s, typed)
    return plain(answer(s, "F", PROMPT))


def test_flags_reach_the_host_whole(sessions, tmp_path):
    board = make_board(tmp_path)
    s = start_door(sessions, board)
    assert "game.zip will be flagged" in flag(s, "game.zip")
    assert f"{KERNEL} will be flagged" in flag(s, KERNEL)
    assert f"{COLLECTION} will be flagged" in flag(s, COLLECTION).replace("\r\n", "")
    got = flag(s, DOCUMENT)
    assert (f"{DOCUMENT} cannot be flagged: the board would read its blank as the end of "
            "the name.") in got.replace("\r\n", "")
    assert "game.zip has already been flagged!" in flag(s, "GAME.ZIP")  # one name, as on disk
    s.keys("\r")
    assert s.wait_exit(5) == 0
    stuffed = (board.node_dir / "PCBSTUFF.KBD").read_bytes()
    assert stuffed == f"FLAG game.zip {KERNEL} {COLLECTION} \r".encode()


def test_the_flag_command_takes_a_name_with_blanks(sessions, tmp_path):
    board = make_board(tmp_path)
    got_args = tmp_path / "args"
    command = tmp_path / "queue-downloads"
    command.write_text(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a"; done > {got_args}\n')
    command.chmod(0o755)
    s = start_door(sessions, board, KORVA_FLAG_COMMAND=str(command))
    assert f"{DOCUMENT} will be flagged" in flag(s, DOCUMENT)
    assert "game.zip will be flagged" in flag(s, "GAME")
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert got_args.read_text().splitlines() == [DOCUMENT, "game.zip"]
    # The host's command line gets what it can take.
    assert (board.node_dir / "PCBSTUFF.KBD").read_bytes() == b"FLAG game.zip \r"


# KORVA.DAT's records of long names: what kvdbm /UPDATE writes from this
# board's log must tell each name's story as the log alone does.
NEEDS_LONG_RECORDS = pytest.mark.skipif(
    not (REPO / "common" / "record_slots.h").exists(),
    reason="KORVA.DAT's long records come with the names-db branch")

PROFILED = ["game.zip", DOCUMENT, KERNEL, COLLECTION, FINAL, DRAFT, "Readme.txt"]


def update(board, database_type, log):
    """KORVA.DAT as kvdbm /UPDATE /EVENT builds it anew from `log`."""
    (board.door_dir / "KORVA.DAT").unlink(missing_ok=True)
    board.write_config(**{**CONFIG, "databaseType": database_type})
    board.transfer_log.write_bytes(log)
    subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir, env=board.env(),
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60, check=True)


def figures(sessions, board, database_type, log):
    """Name -> (uploader, downloads, last download) of each profiled name."""
    board.write_config(**{**CONFIG, "databaseType": database_type})
    board.transfer_log.write_bytes(log)
    s = start_door(sessions, board)
    shown = {}
    for name in PROFILED:
        got = plain(profile(s, name))
        shown[name] = (figure(got, "Uploaded by    : "), figure(got, "Downloads      : "),
                       got.split(" last on ", 1)[1].split()[0])
    s.keys("\r")
    assert s.wait_exit(5) == 0
    return shown


@NEEDS_LONG_RECORDS
def test_the_database_counts_long_names_as_the_log_does(sessions, tmp_path):
    board = make_board(tmp_path)
    log = board.transfer_log.read_bytes()
    alone = figures(sessions, board, 1, log)
    assert alone["game.zip"] == ("MARY", "3", "03-04-2026")
    assert alone[FINAL][1:] == ("2", "03-09-2026") and alone[DRAFT][1:] == ("1", "03-10-2026")
    update(board, 2, log)
    assert figures(sessions, board, 2, log) == alone
    # A first part counted, the rest read from the log.
    ends = [i + 1 for i in range(len(log)) if log[i:i + 1] == b"\n"]
    update(board, 3, log[:ends[len(ends) // 2]])
    assert figures(sessions, board, 3, log) == alone


@NEEDS_LONG_RECORDS
def test_uploader_report_of_long_names(sessions, tmp_path):
    board = make_board(tmp_path)
    update(board, 3, board.transfer_log.read_bytes())
    s = start_door(sessions, board)
    answer(s, "U", "Uploader Name (Enter=JOHN DOE)? ")
    answer(s, "MARY SMITH", "(D)ate Uploaded, (Q)uit? ")
    answer(s, "F", "Press (Enter) to continue? ")
    lines = s.caller.lines()
    row = next(i for i, line in enumerate(lines) if line.startswith("game.zip"))
    assert lines[row] == "game.zip       03-01-26    03-04-26          3"
    assert lines[row + 1] == f"My Long Doc{MARK}   03-01-26    03-06-26          2"
    assert lines[row + 2] == "  ument Name.pdf"
    answer(s, "", PROMPT)


def test_started_as_icy_board_starts_it(sessions, tmp_path):
    # icy_board logs the names as they are on disk, with four-digit years,
    # and starts the door with no words, on pipes, in its directory.
    board = IcyBoard(tmp_path / "icy")
    board.write(config={**CONFIG, "databaseType": 1}, transfers=[
        Transfer("(U)", "MARY SMITH", "08-01-2026", "21:40", DOCUMENT),
        Transfer("(D)", "JOHN DOE", "08-14-2026", "21:05", DOCUMENT.upper()),
        Transfer("(D)", "ANN LEE", "09-02-2026", "07:55", DOCUMENT),
        Transfer("(D)", "JOHN DOE", "09-03-2026", "10:00", KERNEL)])
    board.add_icy_file(DOCUMENT, b"d" * 700)
    board.add_icy_file(KERNEL, b"k" * 900)
    s = sessions([board.door_program], transport="pipes", env=plain_env(),
                 cwd=board.door_dir)
    s.wait_for(PROMPT.strip())
    answer(s, "X", PROMPT)
    got = plain(profile(s, "my long document name.pdf"))
    assert f"Transfer Profile of {DOCUMENT}" in got
    assert figure(got, "Uploaded by    : ") == "MARY"
    assert figure(got, "Downloads      : ") == "2"
    assert figure(got, "Size           : ") == "700"
    got = plain(profile(s, KERNEL.upper()))
    assert f"Transfer Profile of {KERNEL}" in got and figure(got, "Downloads      : ") == "1"
    assert f"{KERNEL} will be flagged" in plain(answer(s, "F", PROMPT))
    # The area's own file base is icy's, never a caller's file.
    answer(s, "S", NAME_PROMPT)
    assert "(.ICY) is an invalid filename!" in plain(answer(s, ".icy", NAME_PROMPT))
    answer(s, "", PROMPT)
    s.keys("\r")
    assert s.wait_exit(5) == 0
    assert (board.door_dir / "PCBSTUFF.KBD").read_bytes() == f"FLAG {KERNEL} \r".encode()
