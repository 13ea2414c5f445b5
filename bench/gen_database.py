#!/usr/bin/python3
"""Writes a KORVA.DAT of N records (default 1,000,000) for the benchmarks.

Names are unique 8.3 names spread over the letter classes as board file names
are (mostly letters, some digits, a few beginning with a lower-case letter),
stored class by class with a header whose classEnd describes the grouping.
Counts and dates vary; about a third of the files have no upload on record.

A name that begins with a lower-case letter belongs to its letter's class and
stands among that class's names, as kvdbm stores it. With --old-layout it is
filed under class '[' as an older kvdbm did, so that the next rewrite of the
database upgrades it (moves those records into their letter classes).

usage: gen_database.py [--old-layout] OUTPUT [RECORDS] [SEED]
"""
import argparse
import random
import struct

CLASSES = 28
EXTENSIONS = ["ZIP", "ARJ", "LZH", "GIF", "TXT", "EXE", "RAR", "PAK"]
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"


def class_of(ch, old_layout):
    c = ord(ch if old_layout else ch.upper())
    if c <= 64:
        return 0
    if c <= 90:
        return c - 64
    return 27


def first_characters(rng, n):
    letters = [chr(c) for c in range(65, 91)]
    firsts = []
    for _ in range(n):
        r = rng.random()
        if r < 0.08:
            firsts.append(rng.choice("0123456789"))
        elif r < 0.10:
            firsts.append(rng.choice("abcdefghijklmnopqrstuvwxyz"))
        else:
            firsts.append(rng.choice(letters))
    return firsts


def name_for(first, serial):
    body = ""
    n = serial
    for _ in range(7):
        body += ALPHABET[n % len(ALPHABET)]
        n //= len(ALPHABET)
    return first + body + "." + EXTENSIONS[serial % len(EXTENSIONS)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old-layout", action="store_true")
    parser.add_argument("output")
    parser.add_argument("records", type=int, nargs="?", default=1_000_000)
    parser.add_argument("seed", type=int, nargs="?", default=1)
    args = parser.parse_args()
    out = args.output
    count = args.records
    rng = random.Random(args.seed)
    by_class = [[] for _ in range(CLASSES)]
    for serial, first in enumerate(first_characters(rng, count)):
        by_class[class_of(first, args.old_layout)].append(name_for(first, serial))
    class_end = []
    total = 0
    for names in by_class:
        total += len(names)
        class_end.append(total)
    header = struct.pack("<h28i4xhhii14x", 210, *class_end, 5115, 16000, 123456, 43200)
    record = struct.Struct("<12s25shih3x")
    with open(out, "wb") as f:
        f.write(header)
        for names in by_class:
            rng.shuffle(names)  # stored order inside a class is not sorted
            chunk = []
            for name in names:
                uploaded = rng.random() < 0.66
                uploader = (b"USER %05d" % rng.randrange(20000)).ljust(25) if uploaded else b"\0" * 25
                chunk.append(record.pack(name.encode().ljust(12), uploader,
                                         rng.randrange(5115, 16000) if uploaded else 0,
                                         int(rng.paretovariate(1.2)), rng.randrange(5115, 16000)))
                if len(chunk) == 4096:
                    f.write(b"".join(chunk))
                    chunk = []
            f.write(b"".join(chunk))


if __name__ == "__main__":
    main()
