#!/usr/bin/python3
"""Writes a board's download areas for the purge benchmark: --dirs
directories of --per-dir empty files each, and --indexes host path index
files of --per-dir entries, all named from --names (one a line, e.g. names
of a KORVA.DAT), with one download path list naming every directory and
index ("%" lines) and a conference file of --conferences conferences that
all use that list. Prints nothing; the files go under --out."""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))

from board_builder import Conference, conference_bytes, path_index_bytes  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--names", required=True)
    parser.add_argument("--dirs", type=int, default=180)
    parser.add_argument("--indexes", type=int, default=20)
    parser.add_argument("--per-dir", type=int, default=1000)
    parser.add_argument("--conferences", type=int, default=10)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    names = [n.strip() for n in open(args.names) if n.strip()]
    out = Path(args.out)
    lines = []
    at = 0
    for d in range(args.dirs):
        directory = out / "files" / ("D%03d" % d)
        directory.mkdir(parents=True, exist_ok=True)
        for name in names[at:at + args.per_dir]:
            (directory / name).touch()
        at += args.per_dir
        lines.append(str(directory) + "/")
    for i in range(args.indexes):
        index = out / "pcb" / ("AREA%02d.IDX" % i)
        index.parent.mkdir(parents=True, exist_ok=True)
        entries = [(name, 0) for name in names[at:at + args.per_dir]]
        index.write_bytes(path_index_bytes(entries, [str(out / "files" / "OFFLINE") + "/"]))
        at += args.per_dir
        lines.append("%" + str(index))
    path_list = out / "pcb" / "DLPATH.LST"
    path_list.write_bytes(b"".join(line.encode() + b"\r\n" for line in lines))
    (out / "pcb" / "CNAMES.@@@").write_bytes(
        conference_bytes([Conference(str(path_list))] * args.conferences))


if __name__ == "__main__":
    main()
