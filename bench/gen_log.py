#!/usr/bin/python3
"""Writes a realistic host transfer log (DOWNLOAD.TXT).

Files appear over time with an upload, are sometimes uploaded again, and are
downloaded many times: a few popular files take most downloads, many rare
ones a handful. Dates grow from --start over the log; users are written with
and without a comma ("SMITH, JOHN" gives a line with 8 commas)."""
import argparse
import datetime
import random

FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"
EXTS = ["ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF", "DOC", "PAK"]
FIRST_NAMES = ["JOHN", "MARY", "PETER", "ANNA", "MIKE", "LISA", "TOM", "EVA"]
LAST_NAMES = ["SMITH", "JONES", "KOWALSKI", "NIEMINEN", "MILLER", "LEE"]


def file_names(count, rng):
    seen = set()
    while len(seen) < count:
        name = rng.choice(FIRST) + "".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 7)))
        seen.add(name + "." + rng.choice(EXTS))
    names = sorted(seen)
    rng.shuffle(names)
    return names


def users(rng):
    result = []
    for first in FIRST_NAMES:
        for last in LAST_NAMES:
            result.append(first + " " + last)
            result.append(last + ", " + first)
    result.append("SYSOP")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=int, required=True)
    parser.add_argument("--files", type=int, required=True, help="distinct file names")
    parser.add_argument("--start", default="2024-01-01", help="date of the first line")
    parser.add_argument("--days", type=int, default=700, help="days the log spans")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--names-from", help="draw the names from this file, one a line")
    parser.add_argument("--out", required=True)
    parser.add_argument("--append", action="store_true")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    if args.names_from:
        with open(args.names_from) as f:
            pool = [line.strip() for line in f if line.strip()]
        rng.shuffle(pool)
        names = pool[: args.files]
    else:
        names = file_names(args.files, rng)
    people = users(rng)
    start = datetime.date.fromisoformat(args.start)
    # Every file is uploaded once, about one in five again later; the rest of
    # the lines are downloads of files already there.
    uploads = len(names) + len(names) // 5
    upload_share = min(0.5, uploads / max(1, args.lines))
    introduced = 0
    speeds = [str(s) for s in (1200, 2400, 9600, 14400, 28800, 33600)]
    out = []
    write_mode = "ab" if args.append else "wb"
    with open(args.out, write_mode) as f:
        day_text = None
        last_day = -1
        for i in range(args.lines):
            day = i * args.days // args.lines
            if day != last_day:
                date = start + datetime.timedelta(days=day)
                day_text = date.strftime("%m-%d-%y")
                last_day = day
            seconds = (i * args.days * 86400 // args.lines) % 86400
            time_text = "%02d:%02d" % (seconds // 3600, seconds // 60 % 60)
            user = people[rng.randrange(len(people))]
            if introduced < len(names) and (introduced == 0 or rng.random() < upload_share):
                # A new file, or now and then one uploaded again.
                if introduced > 10 and rng.random() < 0.17:
                    name = names[rng.randrange(introduced)]
                else:
                    name = names[introduced]
                    introduced += 1
                direction = "U"
            else:
                # Popular files (a power of a uniform) and rare ones.
                pick = int(introduced * rng.random() ** 4) if rng.random() < 0.8 else rng.randrange(introduced)
                name = names[min(pick, introduced - 1)]
                direction = "D"
            out.append("(%s),%s,%s,%s,%s,Z,0,%s\r\n" % (direction, user, day_text, time_text, name,
                                                     speeds[i % len(speeds)]))
            if len(out) >= 100000:
                f.write("".join(out).encode("cp437"))
                out.clear()
        f.write("".join(out).encode("cp437"))


if __name__ == "__main__":
    main()
