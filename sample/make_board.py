#!/usr/bin/python3
"""Lays out the sample board in a directory: two conferences over the download
areas of sample/files (real ZIP, LZH, ARJ and ARC archives, a self-extracting
program, text files and an empty one), a transfer log of a few hundred lines
over two years (HISTORY.TXT's with a user name that holds a comma, lines of
another kind and an upload again), BLOCK.DAT, a file-security entry and the
sample display files.

    make_board.py [--local] DIRECTORY

With --local the node's PCBOARD.SYS says the sysop is the caller (a local
session at the board's console), as the demo runs it. The programs are taken
from $KORVA_BUILD (default build/debug); KORVA.DAT is then built by running
kvdbm /UPDATE /EVENT in DIRECTORY/door. Prints the door's directory."""

import datetime
import random
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tools"))

from board_builder import Board, Conference, Transfer  # noqa: E402

USERS = ["SYSOP", "JOHN DOE", "MARY SMITH", "ERKKI VIRTANEN", "ANNA KORHONEN",
         "BOB JONES", "LIISA NIEMI", "DAVE WILSON", "SMITH, JANE", "PEKKA LAINE"]

# Files on the sample areas, and some that were on the board once.
ON_DISK = ["KORVA22.ZIP", "UTILS.LZH", "WELCOME.TXT", "EMPTY.DAT", "GAMES.ARJ",
           "INSTALL.EXE", "TEXTS.ARC"]
GONE = ["DOOM19S.ZIP", "PKZ204G.EXE", "QMODEM.ZIP", "TDRAW463.ZIP", "SCREAM.GIF"]
POPULARITY = {"KORVA22.ZIP": 60, "GAMES.ARJ": 45, "INSTALL.EXE": 30, "DOOM19S.ZIP": 40,
              "UTILS.LZH": 20, "TEXTS.ARC": 12, "SCREAM.GIF": 25, "QMODEM.ZIP": 18}


def history(rng):
    """The lines of HISTORY.TXT, whose profile is the same with every database
    type: an upload, downloads, lines of another kind, and an upload again,
    which restarts the counts, by a user whose name holds a comma."""
    lines = [(datetime.datetime(2025, 2, 10, 10, 15), "U", "ERKKI VIRTANEN", "HISTORY.TXT")]
    for month in range(3, 15):
        when = datetime.datetime(2025 + (month - 1) // 12, (month - 1) % 12 + 1, rng.randrange(1, 28),
                                 rng.randrange(24), rng.randrange(60))
        lines.append((when, "D", rng.choice(USERS[1:]), "HISTORY.TXT"))
        if month % 4 == 0:  # a transfer that did not complete
            lines.append((when + datetime.timedelta(minutes=3), "(X)", rng.choice(USERS), "HISTORY.TXT"))
    lines.append((datetime.datetime(2026, 3, 15, 20, 5), "U", "SMITH, JANE", "HISTORY.TXT"))
    for day in (2, 9, 30, 61, 90, 140, 200):
        when = datetime.datetime(2026, 3, 15, 21, 0) + datetime.timedelta(days=day,
                                                                          minutes=rng.randrange(600))
        lines.append((when, "D", rng.choice(["SMITH, JANE"] + USERS[1:]), "HISTORY.TXT"))
    return lines


def transfers(rng):
    start = datetime.datetime(2025, 1, 4, 9, 0)
    end = datetime.datetime(2026, 12, 1, 23, 0)
    lines = []
    for n, name in enumerate(ON_DISK + GONE):
        uploaded = start + datetime.timedelta(days=11 * n, minutes=rng.randrange(600))
        if name != "QMODEM.ZIP":  # a file whose upload was never logged
            lines.append((uploaded, "U", rng.choice(USERS), name))
        for _ in range(POPULARITY.get(name, rng.randrange(1, 6))):
            span = int((end - uploaded).total_seconds() // 60)
            when = uploaded + datetime.timedelta(minutes=rng.randrange(1, span))
            lines.append((when, "D", rng.choice(USERS[1:]), name))
    # A new upload of a file restarts its counts.
    again = start + datetime.timedelta(days=500)
    lines.append((again, "U", "MARY SMITH", "GAMES.ARJ"))
    lines += history(random.Random(1926))
    lines.sort()
    return [Transfer(kind, user, when.strftime("%m-%d-%y"), when.strftime("%H:%M"), name,
                     protocol=rng.choice("ZZZYX"), cps=rng.choice([1650, 3400, 11200]))
            for when, kind, user, name in lines]


def main(argv):
    local = "--local" in argv[1:]
    words = [a for a in argv[1:] if a != "--local"]
    if len(words) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    board = Board(words[0])
    areas = board.copy_sample_files()
    conferences = [Conference(board.host_path("pcb", "DLPATH0.LST")),
                   Conference(board.host_path("pcb", "DLPATH1.LST"))]
    board.write(
        transfers=transfers(random.Random(1994)),
        conferences=conferences,
        host={94: "KORVA SAMPLE BOARD", 108: "1"},
        blocked=["*.GIF", "PRIVATE.*"],
        security=[(board.area_path(areas[-1]), "INSTALL.EXE", 20, "")],
        drop={"connectSpeedText": "LOCAL", "callerName": "SYSOP", "firstName": "SYSOP"}
        if local else None,
    )
    board.write_path_list([board.area_path(areas[-1])], name="DLPATH1.LST")
    print(board.door_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
