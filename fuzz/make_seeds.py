#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the board files the tests use: the sample board's archives and
display files, the archives of tests/fixtures/make_archives.sh, and host
files, KORVA.CNF, a database and a transfer log from tools/board_builder.py
(KORVA.CNF through the kvconf of $KORVA_BUILD, default build/debug). Each
target's input layout is the one its source file describes; files inside one
input are separated by SEPARATOR.

usage: fuzz/make_seeds.py
"""
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tools"))
import board_builder as bb  # noqa: E402

SEPARATOR = b"@@KV@@"
CORPUS = REPO / "fuzz" / "corpus"
# The archive target's names, in its order.
ARCHIVE_NAMES = ["ZIP", "LZH", "LHA", "PAK", "ARC", "ARJ", "EXE", "COM", "SDN", "TXT", "", "Z"]


def text(data, limit=255):
    """A length-prefixed text of the targets' input."""
    data = data[:limit]
    return bytes([len(data)]) + data


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def database(records):
    """KORVA.DAT with (name, uploader, upload day, count, last day) records,
    stored class by class."""
    classes = [[] for _ in range(28)]
    for r in records:
        c = ord(r[0][0])
        classes[0 if c <= 64 else c - 64 if c <= 90 else 27].append(r)
    ends, total = [], 0
    for members in classes:
        total += len(members)
        ends.append(total)
    out = struct.pack("<h28i4xhhii14x", 210, *ends, 16000, 17000, 400, 43200)
    for members in classes:
        for name, uploader, up, count, last in members:
            who = uploader.encode().ljust(25) if uploader else b"\0" * 25
            out += struct.pack("<12s25shih3x", name.encode().ljust(12), who, up, count, last)
    return out


RECORDS = [("KORVA22.ZIP", "JOHN DOE", 16100, 12, 16200), ("UTILS.LZH", "", 0, 3, 16150),
           ("GAMES.ARJ", "ANN SMITH", 15000, 40, 16300), ("1STREAD.ME", "BOB", 14000, 1, 14000),
           ("ZAP.ARC", "EVE", 16000, 7, 16001), ("_X.TXT", "", 0, 2, 16002)]

TRANSFERS = [bb.Transfer("U", "JOHN DOE", "11-02-25", "10:00", "KORVA22.ZIP"),
             bb.Transfer("D", "ANN SMITH", "11-03-25", "10:05", "KORVA22.ZIP"),
             bb.Transfer("D", "SMITH, ANN", "11-03-1925", "11:15", "GAMES.ARJ"),
             bb.Transfer("D", "BOB", "12-31-99", "23:59", "UTILS.LZH", "X", 1, 2400)]


def log_text():
    return b"".join(bb.transfer_line(t) for t in TRANSFERS)


def archives():
    found = [p for p in sorted((REPO / "sample" / "files").glob("*/*")) if p.is_file()]
    made = Path(tempfile.mkdtemp())
    subprocess.run([str(REPO / "tests" / "fixtures" / "make_archives.sh"), str(made)],
                   check=True, capture_output=True)
    found += [p for p in sorted(made.iterdir()) if p.is_file() and p.stat().st_size <= 16384]
    for p in found:
        ext = p.suffix[1:].upper()
        index = ARCHIVE_NAMES.index(ext) if ext in ARCHIVE_NAMES else ARCHIVE_NAMES.index("")
        write("archive_inspection_fuzz", p.name, bytes([index]) + p.read_bytes())


def main():
    archives()
    db = database(RECORDS)
    for name, *_ in RECORDS[:3] + [("NOTHERE.ZIP",)]:
        write("transfer_database_fuzz", name, text(name.encode(), 14) + db)
    write("transfer_database_fuzz", "short", text(b"A.ZIP") + db[:200])
    write("database_check_fuzz", "sound", db)
    write("database_check_fuzz", "cut", db[:-20])
    misplaced = bb.database_bytes([bb.Record("B.ZIP", "ANN", 5000, 2, 5001), bb.Record("A.ZIP")],
                                  1, 6000, class_end=[0] + [1] * 26 + [2])
    write("database_check_fuzz", "misplaced", misplaced)

    with tempfile.TemporaryDirectory() as tmp:
        board = bb.Board(tmp)
        board.write(transfers=TRANSFERS)
        cnf = Path(board.config_path).read_bytes()
    write("config_record_fuzz", "board", b"\x03\x00" + cnf)
    write("config_record_fuzz", "old", b"\x01\x00" + cnf[:400])

    lines = {30: "C:\\PCB\\CALLER", 31: "C:\\PCB\\CNAMES", 33: "C:\\PCB\\FSEC", 52: "COM1",
             89: "3", 96: ".ZIP", 110: "37", 111: "1"}
    host = bb.host_config_text(lines)
    conferences = bb.conference_bytes([bb.Conference("C:\\PCB\\DLPATH0.LST"),
                                       bb.Conference("C:\\PCB\\DLPATH1.LST")])
    for name, drop, user in [("remote", {}, {}),
                             ("node300", {"nodeNumber": 300, "conferenceNumber": 1}, {}),
                             ("expired", {"connectSpeedText": "LOCAL"},
                              {"expirationDate": 100, "blockLength": 120})]:
        write("host_session_fuzz", name, SEPARATOR.join(
            [bb.drop_file_bytes(**drop), host, conferences, bb.users_bytes(**user)]))

    with tempfile.TemporaryDirectory() as tmp:
        icy = bb.IcyBoard(tmp)
        icy.write_icy_config({(0, 0): {"password": "SECRET", "download_security": 20}})
        toml = [icy.icy_config.read_bytes(), (icy.icy_dir / "main" / "conferences.toml").read_bytes(),
                (icy.icy_dir / "conferences" / "main" / "dir.toml").read_bytes()]
    for name, door32, user in [("icy", {}, {}),
                               ("socket", {"commType": 2, "commHandle": 5, "emulation": 3},
                                {"securityLevel": 100000, "pageLength": 0})]:
        write("todays_hosts_fuzz", name,
              SEPARATOR.join([bb.door32_text(**door32), bb.icy_user_bytes(**user), *toml]))
    write("host_session_fuzz", "synchronet", SEPARATOR.join(
        [bb.synchronet_drop_file_bytes(nodeNumber=255, subBoard=3), host, conferences,
         bb.synchronet_users_bytes()]))

    log = log_text()
    for kind, search in [(1, b"KORVA22.ZIP"), (2, b"SMITH"), (3, b"JOHN DOE"), (4, b"BOB"),
                         (5, b"JOHN DOE")]:
        write("transfer_log_scanner_fuzz", f"kind{kind}",
              bytes([kind - 1, 0]) + text(search, 60) + text(b"Y\rN\r") + log)
    write("transfer_log_scanner_fuzz", "resume", bytes([0, 128]) + text(b"GAMES.ARJ") + text(b"")
          + log)

    write("update_log_fuzz", "new", b"\x00" + SEPARATOR + log)
    write("update_log_fuzz", "resume", b"\x01" + db + SEPARATOR + log)
    write("update_log_fuzz", "crcr", b"\x00" + db + SEPARATOR + log.replace(b"\r\n", b"\r", 2))

    for path in sorted((REPO / "sample" / "display").iterdir()):
        for flags in (0, 3):
            write("text_display_fuzz", f"{path.name}-{flags}",
                  bytes([flags, 23]) + text(b"@FILENAME@ ANN") + text(b"KORVA22.ZIP ")
                  + text(b"\r\rN\r") + path.read_bytes())

    toptmp = (REPO / "sample" / "display" / "TOPTMP").read_bytes()
    write("top_list_fuzz", "sample", b"\x01" + text(b"NONE") + b"*.GIF\r\nZAP*.*\r\n\r\n"
          + SEPARATOR + db[144:] + SEPARATOR + toptmp)

    iac = bytes([255])
    write("telnet_codec_fuzz", "negotiation", b"\x05" + iac + b"\xfd\x01" + iac + b"\xfb\x03"
          + iac + b"\xfd\x18" + iac + b"\xfa\x18\x01" + iac + b"\xf0" + b"hi\r\n" + iac + iac
          + b"\r\x00")
    write("telnet_codec_fuzz", "flood", b"\x00" + (iac + b"\xfd\x05" + iac + b"\xfe\x05") * 20)

    index = bb.path_index_bytes([("A.ZIP", 0), ("B.ARJ", 1), ("ZED.TXT", 0)],
                                ["C:\\FILES\\A\\", "C:\\FILES\\B\\"])
    lists = (bb.flagged_bytes(["A.ZIP", "OTHER.ZIP"]) + SEPARATOR
             + b"C:\\FILES\\A\\,*.ZIP,20,FREE\r\n,A*.*,10,SECRET\r\n*.GIF\r\nX.ZIP\r\n\r\n")
    for name in (b"A.ZIP", b"B.ARJ", b"ZED.TXT", b"NONE.ZIP"):
        write("host_lists_fuzz", name.decode(), text(name, 14) + index + SEPARATOR + lists)

    zipped = (REPO / "sample" / "files" / "A" / "KORVA22.ZIP").read_bytes()
    door_db = database([("FILE.ZIP", "JOHN DOE", 16100, 12, 16200)] + RECORDS)
    door_log = log_text().replace(b"KORVA22.ZIP", b"FILE.ZIP")
    for name, settings, typed in [("profile", 0x21, b"S\rFILE.ZIP\r\rF\rL\r\r\r"),
                                  ("listings", 0x09, b"Y\rA\r\rZ\rZIP\r\r\rU\r\rF\r\r\r"),
                                  ("menu", 0x02, b"H\rP\rX\rT\r\rQ\r\r")]:
        write("door_commands_fuzz", name, bytes([settings]) + SEPARATOR.join(
            [typed, door_db, door_log, zipped]))

    keys = b"\x1b[A\x1bOP\x1b[15~\x1b[[A\x1bx\x1b\x1b[2;5C\x7f\x00a\x1b"
    record = bytearray(600)
    record[515:515 + 19] = b"C:\\PCB\\DLPATH0.LST"
    record[185:185 + 9] = b"C:\\UPLOAD"
    index = bb.path_index_bytes([("A.ZIP", 0), ("ZED.TXT", 0)], ["C:\\FILES\\"])
    for name, lines in (("crlf", b"C:\\FILES\\\r\n%C:\\PCB\\DLPATH.IDX\r\n"),
                        ("lf", b"C:\\FILES\\\n/srv/files/\n\n"),
                        ("long", b"C:\\A\r\n" + b"X" * 5000 + b"\r\nC:\\B")):
        write("purge_lists_fuzz", name, text(b"A.ZIP", 14) + bytes(record) + SEPARATOR + lines
              + SEPARATOR + index)
    write("key_decoder_fuzz", "sequences", bytes([1] * len(keys)) + SEPARATOR + keys)
    write("key_decoder_fuzz", "alone", bytes([1, 200, 1, 200]) + SEPARATOR + b"\x1b[\x1bO")


if __name__ == "__main__":
    main()
