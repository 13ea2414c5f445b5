#!/usr/bin/python3
"""Writes a valid KORVA.DAT of --records records: unique names grouped by
letter class, uploaders and counts as a board of some years would have.
--names-out lists the names, one a line, for the log and area generators."""
import argparse
import datetime
import random
import struct

FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"
EXTS = ["ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF", "DOC", "PAK"]
EPOCH = datetime.date(1979, 12, 31)  # day 0


def class_of(name):
    c = ord(name[0])
    if c <= 64:
        return 0
    if c <= 90:
        return c - 64
    return 27


def day_number(text):
    return (datetime.date.fromisoformat(text) - EPOCH).days


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--records", type=int, required=True)
    parser.add_argument("--seed", type=int, default=2)
    parser.add_argument("--first", default="2019-01-01", help="firstTransferDate")
    parser.add_argument("--last", default="2023-12-31", help="lastTransferDate")
    parser.add_argument("--last-time", type=int, default=86000)
    parser.add_argument("--log-offset", type=int, default=0)
    parser.add_argument("--out", required=True)
    parser.add_argument("--names-out")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    names = set()
    while len(names) < args.records:
        base = rng.choice(FIRST) + "".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 7)))
        names.add(base + "." + rng.choice(EXTS))
    names = list(names)
    rng.shuffle(names)  # unsorted within a class, as updates leave them
    classes = [[] for _ in range(28)]
    for name in names:
        classes[class_of(name)].append(name)

    first, last = day_number(args.first), day_number(args.last)
    class_end, total = [], 0
    for members in classes:
        total += len(members)
        class_end.append(total)
    header = struct.pack("<h28i4xhhii14x", 210, *class_end, first, last, args.log_offset,
                         args.last_time)
    assert len(header) == 144
    with open(args.out, "wb") as f:
        f.write(header)
        chunk = []
        for members in classes:
            for name in members:
                uploaded = rng.random() < 0.8
                uploader = ("USER %d" % rng.randrange(5000)).ljust(25).encode() if uploaded else bytes(25)
                up_day = rng.randint(first, last) if uploaded else 0
                count = int(rng.paretovariate(1.2)) - 1
                dl_day = rng.randint(max(first, up_day), last) if count else 0
                chunk.append(name.ljust(12).encode() + uploader +
                             struct.pack("<hih3x", up_day, count, dl_day))
                if len(chunk) >= 10000:
                    f.write(b"".join(chunk))
                    chunk.clear()
        f.write(b"".join(chunk))
    if args.names_out:
        with open(args.names_out, "w") as f:
            f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
