"""Builds a KORVA test or demo board in a directory.

Every binary and line layout the door and the manager read is written here,
so no test lays out host files by hand. Python 3, standard library only.

    from board_builder import Board

    board = Board(tmp_path)                  # the directory is created
    board.write()                            # a complete board with defaults
    board.write(config={"databaseType": 1},  # or with overrides per file
                drop={"connectSpeedText": "LOCAL", "nodeNumber": 300},
                user={"securityLevel": 110},
                host={96: ".ARJ"},           # host configuration lines by number
                transfers=[Transfer("D", "JOHN DOE", "12-01-25", "10:00", "A.ZIP")])
    board.add_file("A.ZIP", b"...")          # a file in the first download area
    board.add_zip("B.ZIP", {"README.TXT": (b"hi", (2025, 1, 2, 3, 4, 6))})

    subprocess.run([board.korva, *board.door_args()], env=board.env(), ...)

Layout under the root (all names as DOS shows them):

    door/    the door's directory: KORVA.CNF, BLOCK.DAT, display files,
             KORVA.DAT (the programs run with it as their directory)
    node/    the node directory: PCBOARD.SYS, USERS.SYS, PCBOARD.DAT, FLIST.n
    pcb/     the host: CNAMES.@@@, DLPATH<c>.LST, FSEC, DOWNLOAD.TXT, CALLER<n>
    files/   download areas: files/A/ is the first, files/B/ the second ...

Paths inside the host files are native absolute paths, which the door takes
as they stand. The fields that hold them are short (33 bytes for a
conference's path list, 41 for the transfer log), so when the root's path is
long the files name it through a short symbolic link in /tmp
(Board.host_root), named after the root: every Board of the same root, in
any process, uses the same link. remove_aliases(directory) takes away the
links to boards under a directory when they are done with.

The hosts sysops run today have their own encoders, byte for byte as each
host's writer lays its files out: icy_drop_file_bytes and icy_user_bytes (icy_board's
PCBOARD.SYS and USER.SYS), door32_text (DOOR32.SYS), synchronet_drop_file_bytes
and synchronet_users_bytes; Board.write_synchronet_drop_files and
Board.write_door32 put them into the node directory, and IcyBoard is a board
as icy_board's setup makes it (icboard.toml and its areas), with the door's
directory as icy starts a door in it.

Each file has its own writer with keyword overrides (write_config,
write_drop_file, write_users, write_host_config, write_conferences,
write_path_list, write_path_index, write_flagged, write_file_security,
write_transfer_log, write_block_list), and each layout its own pure encoder
(drop_file_bytes, users_bytes, host_config_text, conference_bytes,
path_index_bytes, flagged_bytes, transfer_line, host_day, database_bytes,
database_day) for tests that want the bytes. KORVA.CNF is written with the
kvconf tool from the build ($KORVA_BUILD, default build/debug of the
repository), so its layout has one table only, the programs' own
(write_config_file writes one anywhere).

Drop file fields (PCBOARD.SYS; the names of the door's Session):
    displayOn, printerOn, pageBell, callerAlarm, errorCorrected (bool),
    sysopFlagChar (" ", "N", "X"), colorGraphics (bool), connectSpeedText,
    firstName, downloadLimitK (the field's value: KB per day), nameSuffix,
    callerName, minutesLeft, nodeNumber (above 254 it goes into the last two
    bytes, and the file gets 148 bytes), comPort (0-9), ripGraphics (bool),
    ansiCapable (bool), conferenceNumber, size (144 or 148).
User block fields (USERS.SYS): userRecordDate and expirationDate (host day
    numbers, see host_day), securityLevel, timesOn, pageLength,
    bytesDownloaded, expiredSecurity, blockLength (default 400).
"""

import datetime
import hashlib
import os
import struct
import subprocess
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

# Longest root the host files can name directly: the conference record's
# 32 characters of path list name must hold ROOT/pcb/DLPATH0.LST.
_MAX_HOST_ROOT = 16

_FLAG_ON = b"-1"
_FLAG_OFF = b" 0"


def _flag(on):
    return _FLAG_ON if on else _FLAG_OFF


def _text(value, width, pad=b" "):
    data = value.encode("cp437") if isinstance(value, str) else bytes(value)
    if len(data) > width:
        raise ValueError(f"{value!r} is longer than {width} bytes")
    return data.ljust(width, pad)


def _line(value):
    """One CR LF line of a text file."""
    return (value.encode("cp437") if isinstance(value, str) else bytes(value)) + b"\r\n"


def _put(buffer, pos, data):
    """Writes data at 1-based position pos."""
    buffer[pos - 1:pos - 1 + len(data)] = data


def host_day(year, month, day):
    """The host's day number of a date (USERS.SYS dates): days since
    31 December 1899, right from 1 March 1900 on."""
    return (datetime.date(year, month, day) - datetime.date(1899, 12, 31)).days


DROP_DEFAULTS = dict(
    displayOn=True, printerOn=False, pageBell=False, callerAlarm=True,
    sysopFlagChar=" ", errorCorrected=True, colorGraphics=True,
    connectSpeedText="38400", firstName="JOHN", downloadLimitK=1024,
    nameSuffix="", callerName="JOHN DOE", minutesLeft=60, nodeNumber=1,
    comPort=0, comPortBinary=False, ripGraphics=False, ansiCapable=True,
    conferenceNumber=0, size=None)


def drop_file_bytes(**fields):
    """PCBOARD.SYS as a host writes it."""
    unknown = set(fields) - set(DROP_DEFAULTS)
    if unknown:
        raise TypeError(f"unknown drop file fields {sorted(unknown)}")
    f = {**DROP_DEFAULTS, **fields}
    node = f["nodeNumber"]
    size = f["size"] or (148 if node > 254 else 144)
    b = bytearray(b" " * size)
    _put(b, 1, _flag(f["displayOn"]))
    _put(b, 3, _flag(f["printerOn"]))
    _put(b, 5, _flag(f["pageBell"]))
    _put(b, 7, _flag(f["callerAlarm"]))
    _put(b, 9, _text(f["sysopFlagChar"], 1))
    _put(b, 10, _flag(f["errorCorrected"]))
    _put(b, 12, b"Y" if f["colorGraphics"] else b"N")
    _put(b, 19, _text(f["connectSpeedText"], 5))
    _put(b, 26, _text(f["firstName"], 15))
    _put(b, 64, struct.pack("<h", f["downloadLimitK"]))
    _put(b, 81, _text(f["nameSuffix"], 4))
    _put(b, 85, _text(f["callerName"], 25))
    _put(b, 110, struct.pack("<h", f["minutesLeft"]))
    _put(b, 112, bytes([255 if node > 254 else node]))
    _put(b, 126, bytes([f["comPort"] if f["comPortBinary"] else 48 + f["comPort"]]))
    _put(b, 128, bytes([2 if f["ripGraphics"] else 0, 1 if f["ansiCapable"] else 0]))
    _put(b, 143, struct.pack("<H", f["conferenceNumber"]))
    if size >= 146:
        _put(b, size - 1, struct.pack("<h", node))
    return bytes(b)


USER_DEFAULTS = dict(
    userRecordDate=host_day(2025, 12, 1), securityLevel=20, timesOn=12,
    pageLength=23, bytesDownloaded=0, expirationDate=0, expiredSecurity=10,
    blockLength=400)


def users_bytes(**fields):
    """USERS.SYS: the 40-byte header and the caller's user block."""
    unknown = set(fields) - set(USER_DEFAULTS)
    if unknown:
        raise TypeError(f"unknown user fields {sorted(unknown)}")
    f = {**USER_DEFAULTS, **fields}
    header = bytearray(40)
    _put(header, 7, struct.pack("<h", f["blockLength"]))
    block = bytearray(max(f["blockLength"], 186))
    _put(block, 93, struct.pack("<H", f["userRecordDate"]))
    _put(block, 106, struct.pack("<h", f["securityLevel"]))
    _put(block, 108, struct.pack("<H", f["timesOn"]))
    _put(block, 110, bytes([f["pageLength"]]))
    _put(block, 115, struct.pack("<i", f["bytesDownloaded"]))
    _put(block, 183, struct.pack("<H", f["expirationDate"]))
    _put(block, 185, struct.pack("<h", f["expiredSecurity"]))
    return bytes(header) + bytes(block[:f["blockLength"]])


# Hosts of today, as their own writers lay out their drop files: icy_board
# (crates/icy_board_engine/src/icy_board/doors/pcboard.rs, door32_sys.rs) and
# Synchronet (src/sbbs3/xtrn_sec.cpp, pcbdefs.hpp).

def icy_drop_file_bytes(minutesLeft=60, nodeNumber=1, conferenceNumber=0, **fields):
    """PCBOARD.SYS as icy_board writes it: 148 bytes, the speed "Local" for
    every caller, the COM port as the byte 1, minutes left = the session's
    whole limit (0 = no limit), the node at 147-148 and min(node, 255) at
    112."""
    return drop_file_bytes(connectSpeedText="Local", comPort=1, comPortBinary=True, size=148,
                           minutesLeft=minutesLeft, nodeNumber=nodeNumber,
                           conferenceNumber=conferenceNumber, **fields)


ICY_USER_DEFAULTS = dict(
    name="JOHN DOE", city="SOMEWHERE", recordNumber=1, lastDateOn=host_day(2026, 8, 1),
    securityLevel=20, timesOn=12, pageLength=24, uploads=1, downloads=3,
    bytesToday=0, minutesUsed=0, lastConference=0, totalDownloadBytes=0,
    totalUploadBytes=0, version=1530)


def icy_user_bytes(**fields):
    """USER.SYS as icy_board writes it: a 36-byte header (version 1530, the
    record number, 400 as the "fixed record" size, 5 as the bit fields'
    size), then the fixed record: name 0, city 26, last date on 92, security
    level as 32 bits at 99, times on 103, page length 105, uploads 106,
    downloads 108, today's bytes 110 (and again at 176), minutes used 180,
    expiry 0 at 184, expired security 0 at 186, last conference 190, total
    download and upload bytes 192 and 196, then further fields."""
    unknown = set(fields) - set(ICY_USER_DEFAULTS)
    if unknown:
        raise TypeError(f"unknown icy user fields {sorted(unknown)}")
    f = {**ICY_USER_DEFAULTS, **fields}
    header = struct.pack("<HIHH15sHHHIB", f["version"], f["recordNumber"], 400, 5,
                         b"", 0, 0, 0, 0, 0)
    assert len(header) == 36
    r = bytearray(232)
    r[0:26] = _text(f["name"], 26, b"\0")
    r[26:51] = _text(f["city"], 25, b"\0")
    r[92:94] = struct.pack("<H", f["lastDateOn"])
    r[99:103] = struct.pack("<I", f["securityLevel"])
    r[103:105] = struct.pack("<H", f["timesOn"])
    r[105] = f["pageLength"]
    r[106:108] = struct.pack("<H", f["uploads"])
    r[108:110] = struct.pack("<H", f["downloads"])
    r[110:114] = struct.pack("<I", f["bytesToday"])
    r[176:180] = struct.pack("<I", f["bytesToday"])
    r[180:184] = struct.pack("<I", f["minutesUsed"])
    r[190:192] = struct.pack("<H", f["lastConference"])
    r[192:196] = struct.pack("<I", f["totalDownloadBytes"])
    r[196:200] = struct.pack("<I", f["totalUploadBytes"])
    return header + bytes(r)


DOOR32_DEFAULTS = dict(
    commType=0, commHandle=0, baud=57600, host="Icy Board 0.2.1", recordNumber=1,
    realName="John Doe", alias="Johnny", securityLevel=20, minutesLeft=60,
    emulation=1, nodeNumber=1)


def door32_text(**fields):
    """DOOR32.SYS: 11 CR LF lines, by default as icy_board writes it (comm
    type 0 and handle 0 for every caller, 57600, "Icy Board <version>")."""
    unknown = set(fields) - set(DOOR32_DEFAULTS)
    if unknown:
        raise TypeError(f"unknown DOOR32.SYS fields {sorted(unknown)}")
    f = {**DOOR32_DEFAULTS, **fields}
    return b"".join(_line(str(f[k])) for k in (
        "commType", "commHandle", "baud", "host", "recordNumber", "realName", "alias",
        "securityLevel", "minutesLeft", "emulation", "nodeNumber"))


def synchronet_drop_file_bytes(nodeNumber=1, subBoard=0, connection="Telnet", credits=10 << 20,
                               **fields):
    """PCBOARD.SYS as Synchronet writes it: 144 bytes, the connection's name
    cut to 5 characters as the speed, K-bytes allowed min(credits / 1024,
    32767), the node as one byte at 112 and no node field after byte 144,
    the character "1" at 126, and the caller's message sub-board at
    143-144."""
    return drop_file_bytes(size=144, connectSpeedText=connection[:5], comPort=1,
                           downloadLimitK=min(credits // 1024, 32767),
                           nodeNumber=min(nodeNumber, 255), conferenceNumber=subBoard, **fields)


# Synchronet's expiry of a user who has none: unixtojulian(0), 1 January 1970.
SYNCHRONET_NO_EXPIRY = host_day(1970, 1, 1)


def synchronet_users_bytes(securityLevel=20, expiredLevel=10, **fields):
    """USERS.SYS as Synchronet writes it: the 40-byte header and PCBoard's
    block, last date on 0, the expiry 25568 for a user without one and the
    system's expired level."""
    fields.setdefault("userRecordDate", 0)
    fields.setdefault("expirationDate", SYNCHRONET_NO_EXPIRY)
    return users_bytes(securityLevel=securityLevel, expiredSecurity=expiredLevel, **fields)


def host_config_text(lines, count=210):
    """The host's main configuration file: CR LF lines, `lines` a dict of
    line number (from 1) to text; the others are empty."""
    return b"".join(_line(lines.get(n, ""))
                    for n in range(1, max(count, max(lines, default=0)) + 1))


@dataclass
class Conference:
    """One conference record: its download path list file and the two
    further directories (positions 186 and 242) the manager's purge reads."""
    path_list: str = ""
    directory1: str = ""
    directory2: str = ""
    raw: dict = field(default_factory=dict)  # position -> bytes, for odd records


def conference_bytes(conferences, record_length=600):
    """The conference file (.@@@): an int16 record length, then one record
    per conference, conference 0 first."""
    out = bytearray(struct.pack("<h", record_length))
    for c in conferences:
        record = bytearray(record_length)
        _put(record, 186, _text(c.directory1, 25, b"\0"))
        _put(record, 242, _text(c.directory2, 25, b"\0"))
        # 33 bytes: the name ends at its NUL.
        _put(record, 516, _text(c.path_list, 32, b"\0") + b"\0")
        for pos, data in c.raw.items():
            _put(record, pos, data)
        out += record
    return bytes(out)


def path_index_bytes(entries, paths):
    """A host path index file. `entries` are (file name, path number)
    pairs, `paths` the download paths by number; entries are written in order
    of their names' first characters, as the host does."""
    entries = sorted(entries, key=lambda e: e[0][:1].upper())
    header = bytearray(128)
    _put(header, 1, struct.pack("<H", len(entries)))
    for k in range(26):
        letter = chr(ord("A") + k)
        first = next((i for i, (name, _) in enumerate(entries)
                      if name[:1].upper() >= letter), len(entries))
        _put(header, 2 * (k + 1) + 1, struct.pack("<H", first))
    body = bytearray()
    for name, number in entries:
        base, _, ext = name.upper().partition(".")
        body += _text(base, 8) + _text(ext, 3) + struct.pack("<h", number)
    for path in paths:
        body += _text(path, 64)
    return bytes(header) + bytes(body)


def flagged_bytes(names):
    """The node's flagged list: 129-byte records, the name at 67-78."""
    out = bytearray()
    for name in names:
        record = bytearray(b" " * 129)
        _put(record, 67, _text(name, 12))
        out += record
    return bytes(out)


def database_day(year, month, day):
    """KORVA.DAT's day number of a date: day 1 is 1 January 1980."""
    return (datetime.date(year, month, day) - datetime.date(1979, 12, 31)).days


def class_of(name):
    """The letter class of a stored name: 0 for '@' and below, 1-26 for
    'A'-'Z', 27 for '[' and above; None when the name starts at code 32 or
    below (no class)."""
    c = name.encode("cp437")[:1] or b" "
    c = c[0]
    if c <= 32:
        return None
    return 0 if c <= 64 else (c - 64 if c <= 90 else 27)


@dataclass
class Record:
    """One record of KORVA.DAT; dates are database day numbers (0 = none),
    an uploader of "" is stored as zero bytes."""
    name: str
    uploader: str = ""
    uploaded: int = 0
    downloads: int = 0
    last_download: int = 0


def database_bytes(records, first_day=0, last_day=0, log_offset=0, class_end=None):
    """KORVA.DAT with the records in the order given and a header whose
    classEnd counts them class by class (so it describes them when they are
    given in class order), unless `class_end` gives the 28 entries."""
    if class_end is None:
        class_end = [0] * 28
        for r in records:
            for k in range((class_of(r.name) or 0), 28):
                class_end[k] += 1
    # The log position's low 32 bits at 122, its high 32 bits at 140.
    header = struct.pack("<h28i4xhhIi10xi", 210, *class_end, first_day, last_day,
                         log_offset & 0xFFFFFFFF, 0, log_offset >> 32)
    body = b"".join(
        struct.pack("<12s25shih3x", r.name.encode("cp437").ljust(12)[:12],
                    r.uploader.encode("cp437").ljust(25)[:25] if r.uploader else bytes(25),
                    r.uploaded, r.downloads, r.last_download)
        for r in records)
    return header + body


@dataclass
class Transfer:
    """One line of the host's transfer log. `kind` "D" is a download, "U" an
    upload; the direction field is written as "*" + kind (the readers look at
    its second character). A longer kind is the field as it stands: "(U)",
    "(D)", or a line of another kind such as "(X)"."""
    kind: str
    user: str
    date: str          # MM-DD-YY (or MM-DD-YYYY, as some hosts write)
    time: str          # HH:MM
    file_name: str
    protocol: str = "Z"
    errors: int = 0
    cps: int = 3400


def transfer_line(t, end=b"\r\n"):
    """The log line of a transfer, ended by CR LF as hosts write it (or by
    `end`: b"\\n" for a log written by a Linux tool)."""
    direction = t.kind if len(t.kind) > 1 else "*" + t.kind
    return ",".join([direction, t.user, t.date, t.time, t.file_name, t.protocol,
                     str(t.errors), str(t.cps)]).encode("cp437") + end


# KORVA.CNF values of a working board; paths are filled in by Board.
CONFIG_DEFAULTS = dict(
    configFormat=20, uploaderSecurity=10, ownListingOff=0, archiveInspection=0,
    uploadDateSecurity=10, downloadCountSecurity=10, lastDownloadSecurity=10,
    profileLogMode=1, databaseType=3, privilegedSecurity=100,
    unknownUploaderText="NONE", hiddenUploaderConferences="", fileNamePrompt="",
    extensionOverride="", commandPrompt="", listingPrompt="", zippyPrompt="",
    uploaderReportSecurity=10, purgeSkipConferences="", topMinimumDownloads=1,
    eventLogOff=0)


def _alias_of(root):
    """The short link that names a board root with a long path."""
    return _ALIAS_DIR + "/k" + hashlib.sha1(str(root).encode()).hexdigest()[:9]


_ALIAS_DIR = "/tmp"


def remove_aliases(directory):
    """Removes the short links of the boards under `directory` (see
    Board.host_root)."""
    under = str(Path(directory).resolve())
    for name in os.listdir(_ALIAS_DIR):
        link = os.path.join(_ALIAS_DIR, name)
        if name.startswith("k") and os.path.islink(link):
            target = os.readlink(link)
            if target == under or target.startswith(under + "/"):
                os.unlink(link)


def config_text(fields):
    """The kvconf text form of the fields."""
    def value(v):
        if isinstance(v, str):
            return "".join("%%%02X" % ord(c) if ord(c) < 32 or c in "%\x7f" else c
                           for c in v)
        return str(int(v))
    return "".join(f"{name} = {value(v)}\n" for name, v in fields.items())


def build_dir(build=None):
    """The build whose programs write and read the boards: `build`, else
    $KORVA_BUILD, else build/debug of the repository."""
    path = Path(build or os.environ.get("KORVA_BUILD", REPO / "build" / "debug"))
    return path if path.is_absolute() else REPO / path


def write_config_file(target, fields, build=None):
    """KORVA.CNF at `target` with `fields` (names of the configuration
    table), written by the build's kvconf; an existing file is the base and
    fields not named keep their values (kvconf's settings of a usual board
    in a new file)."""
    kvconf = build_dir(build) / "kvconf"
    if not kvconf.exists():
        raise FileNotFoundError(f"{kvconf} is not built (set KORVA_BUILD)")
    # kvconf writes the current format only; an older setup tool's file
    # (a format below 20) gets its number after.
    old_format = fields.get("configFormat", 20) < 20
    written = {**fields, "configFormat": 20} if old_format else fields
    subprocess.run([str(kvconf), "write", "-", str(target)],
                   input=config_text(written).encode("cp437"), check=True,
                   capture_output=True)
    if old_format:
        data = bytearray(Path(target).read_bytes())
        data[0:2] = struct.pack("<h", fields["configFormat"])
        Path(target).write_bytes(bytes(data))
    return Path(target)


class Board:
    """A board under `root`. Attributes name its directories as Paths
    (door_dir, node_dir, pcb_dir, files_dir) and, as the host files name them,
    the text paths in host_root."""

    def __init__(self, root, build=None):
        self.root = Path(root).resolve()
        self.build = build_dir(build)
        for d in ("door", "node", "pcb", "files"):
            (self.root / d).mkdir(parents=True, exist_ok=True)
        self.door_dir = self.root / "door"
        self.node_dir = self.root / "node"
        self.pcb_dir = self.root / "pcb"
        self.files_dir = self.root / "files"
        self.host_root = self._short_root()
        self.node_number = 1
        self.areas = ["A"]

    def _short_root(self):
        if len(str(self.root)) <= _MAX_HOST_ROOT:
            return str(self.root)
        alias = _alias_of(self.root)
        try:
            os.symlink(self.root, alias)
        except FileExistsError:
            if not os.path.islink(alias) or os.readlink(alias) != str(self.root):
                raise ValueError(f"no short name for {self.root}: {alias} is taken")
        return alias

    # Paths as the host files and the command line name them.
    def host_path(self, *parts):
        return "/".join([self.host_root, *parts])

    def area_path(self, area):
        """A download path as the path lists hold it, ending in "/"."""
        return self.host_path("files", area) + "/"

    @property
    def korva(self):
        return str(self.build / "korva")

    @property
    def kvdbm(self):
        return str(self.build / "kvdbm")

    @property
    def kvconf(self):
        return str(self.build / "kvconf")

    @property
    def config_path(self):
        return str(self.door_dir / "KORVA.CNF")

    @property
    def transfer_log(self):
        return self.pcb_dir / "DOWNLOAD.TXT"

    @property
    def caller_log(self):
        """The caller log the door writes: line 30 with the node number."""
        return self.pcb_dir / f"CALLER{self.node_number if self.node_number > 0 else ''}"

    def door_args(self, *switches):
        """The door's command line: configuration file, node directory (by
        the short names, so messages naming them fit a screen line)."""
        return [self.host_path("door", "KORVA.CNF"), self.host_path("node") + "/", *switches]

    def env(self, **extra):
        """An environment for the programs: no PCB variables of the caller's
        own shell leak in; the door's directory is the program directory."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("PCB", "PCBDAT", "PCBDOOR", "PCBDRIVE", "PCBDIR")}
        env["KORVA_PROGRAM_DIR"] = str(self.door_dir)
        env.update(extra)
        return env

    # Writers, one per file.
    def write_config(self, path=None, **fields):
        """KORVA.CNF through kvconf; fields by their names in the
        configuration table. An existing file is the base."""
        values = {**CONFIG_DEFAULTS,
                  "transferLogPath": self.host_path("pcb", "DOWNLOAD.TXT"),
                  "hostConfigPath": self.host_path("node", "PCBOARD.DAT"),
                  "managerLogPath": self.host_path("pcb", "DOWNLOAD.TXT"),
                  **fields}
        return write_config_file(path or self.config_path, values, self.build)

    def write_drop_file(self, **fields):
        fields.setdefault("nodeNumber", self.node_number)
        self.node_number = fields["nodeNumber"]
        return self._write(self.node_dir / "PCBOARD.SYS", drop_file_bytes(**fields))

    def write_users(self, **fields):
        return self._write(self.node_dir / "USERS.SYS", users_bytes(**fields))

    def host_lines(self):
        """The host configuration lines the programs read, with this board's
        paths: 30 caller log, 31 conference file, 33 file-security list, 52
        port, 57 no flow control, 81 subscriptions, 89 keyboard time-out, 91
        node number, 94 board name, 96 default extension, 108 highest
        conference, 110/111 input colour, 119 printer port, 158/159 IRQ and
        base of COM3 and up, 203 slow drives."""
        return {30: self.host_path("pcb", "CALLER"), 31: self.host_path("pcb", "CNAMES"),
                33: self.host_path("pcb", "FSEC"), 52: "COM1", 57: "0", 81: "0", 89: "3",
                91: str(self.node_number), 94: "KORVA TEST BOARD", 96: ".ZIP",
                108: "0", 110: "37", 111: "0", 119: "0", 158: "4", 159: "3E8", 203: ""}

    def write_host_config(self, lines=None, name="PCBOARD.DAT"):
        """The host's main configuration file in the node directory; `lines`
        override single lines by number."""
        return self._write(self.node_dir / name,
                           host_config_text({**self.host_lines(), **(lines or {})}))

    def write_conferences(self, conferences=None, record_length=600):
        """CNAMES.@@@; by default one conference (0) whose path list is
        DLPATH0.LST."""
        if conferences is None:
            conferences = [Conference(self.host_path("pcb", "DLPATH0.LST"))]
        return self._write(self.pcb_dir / "CNAMES.@@@",
                           conference_bytes(conferences, record_length))

    def write_path_list(self, lines=None, name="DLPATH0.LST"):
        """A download path list: CR LF lines of paths, or "%" + index file."""
        lines = [self.area_path(a) for a in self.areas] if lines is None else lines
        return self._write(self.pcb_dir / name,
                           b"".join(_line(l) for l in lines))

    def write_path_index(self, name, entries, paths):
        return self._write(self.pcb_dir / name, path_index_bytes(entries, paths))

    def write_flagged(self, names):
        suffix = str(self.node_number) if self.node_number > 0 else ""
        return self._write(self.node_dir / f"FLIST.{suffix}", flagged_bytes(names))

    def write_file_security(self, lines=()):
        """The file-security list: (path, pattern, level, password) tuples."""
        text = b"".join(_line(",".join([p, pat, str(lvl), pw])) for p, pat, lvl, pw in lines)
        return self._write(self.pcb_dir / "FSEC", text)

    def write_transfer_log(self, transfers=(), end=b"\r\n"):
        return self._write(self.transfer_log, b"".join(transfer_line(t, end) for t in transfers))

    def append_transfers(self, transfers):
        with open(self.transfer_log, "ab") as f:
            f.write(b"".join(transfer_line(t) for t in transfers))

    def write_synchronet_drop_files(self, user=None, lower_case=True, leftovers=False,
                                    **fields):
        """pcboard.sys and users.sys as Synchronet writes them into the node
        directory of a PCBoard-type door, by default with the door's "lower
        case file names" option on. The files in the other case are removed,
        unless `leftovers` (as Synchronet leaves them when the option is
        switched)."""
        names = ["PCBOARD.SYS", "USERS.SYS"]
        written, other = ([n.lower() for n in names], names) if lower_case else \
            (names, [n.lower() for n in names])
        for old in other if not leftovers else ():
            (self.node_dir / old).unlink(missing_ok=True)
        fields.setdefault("nodeNumber", self.node_number)
        self.node_number = fields["nodeNumber"]
        self._write(self.node_dir / written[1], synchronet_users_bytes(**(user or {})))
        return self._write(self.node_dir / written[0], synchronet_drop_file_bytes(**fields))

    def write_door32(self, **fields):
        """DOOR32.SYS in the node directory, in place of PCBOARD.SYS."""
        for old in ("PCBOARD.SYS", "USERS.SYS"):
            (self.node_dir / old).unlink(missing_ok=True)
        fields.setdefault("nodeNumber", self.node_number)
        self.node_number = fields["nodeNumber"]
        return self._write(self.node_dir / "DOOR32.SYS", door32_text(**fields))

    def write_block_list(self, names=()):
        return self._write(self.door_dir / "BLOCK.DAT",
                           b"".join(_line(n) for n in names))

    def copy_display_files(self, source=REPO / "sample" / "display"):
        """The sample INFO, INFOZ, KVHLP, KVMNU and TOPTMP into the door's
        directory."""
        for f in Path(source).iterdir():
            if f.is_file():
                self._write(self.door_dir / f.name, f.read_bytes())

    def copy_sample_files(self, source=REPO / "sample" / "files"):
        """The sample download areas (sample/files/A, B, ...) with their
        files' dates; they become the board's areas."""
        areas = sorted(d.name for d in Path(source).iterdir() if d.is_dir())
        for area in areas:
            for f in (Path(source) / area).iterdir():
                if f.is_file():
                    target = self._write(self.files_dir / area / f.name, f.read_bytes())
                    os.utime(target, (f.stat().st_mtime, f.stat().st_mtime))
        self.areas = areas or self.areas
        return self.areas

    def add_file(self, name, data=b"", area=None, mtime=None):
        """A file in a download area (the first by default)."""
        directory = self.files_dir / (area or self.areas[0])
        directory.mkdir(parents=True, exist_ok=True)
        path = self._write(directory / name, data)
        if mtime is not None:
            stamp = datetime.datetime(*mtime).timestamp()
            os.utime(path, (stamp, stamp))
        return path

    def add_zip(self, name, members, area=None):
        """A real ZIP archive: members maps a name to (bytes, date tuple)."""
        directory = self.files_dir / (area or self.areas[0])
        directory.mkdir(parents=True, exist_ok=True)
        path = directory / name
        with zipfile.ZipFile(path, "w") as z:
            for member, (data, when) in members.items():
                z.writestr(zipfile.ZipInfo(member, date_time=when), data)
        return path

    def write(self, config=None, drop=None, user=None, host=None, conferences=None,
              path_list=None, security=(), flagged=(), transfers=(), blocked=None,
              display_files=True):
        """Writes every file of the board, each with its overrides."""
        if drop is not None and "nodeNumber" in drop:
            self.node_number = drop["nodeNumber"]
        self.write_drop_file(**(drop or {}))
        self.write_users(**(user or {}))
        self.write_host_config(host)
        self.write_conferences(conferences)
        self.write_path_list(path_list)
        self.write_file_security(security)
        self.write_flagged(flagged)
        self.write_transfer_log(transfers)
        if blocked is not None:
            self.write_block_list(blocked)
        self.caller_log.touch()
        for area in self.areas:
            (self.files_dir / area).mkdir(parents=True, exist_ok=True)
        if display_files:
            self.copy_display_files()
        self.write_config(**(config or {}))
        return self

    @staticmethod
    def _write(path, data):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path



class IcyBoard(Board):
    """An icy_board board as icy's setup program makes it, beside the door.

        icy/      icboard.toml, main/conferences.toml, conferences/<c>/dir.toml
                  (its areas under conferences/<c>/...), transfer.log, caller.log
        door/     the door's directory, which icy starts the door in and
                  writes the drop files to: KORVA.CNF (its host configuration
                  path names icy/icboard.toml), the display files, KORVA.DAT,
                  and `korva`, the door entry's program (a link to the build's)

    Every path in icy's files is relative to icboard.toml, as icy writes
    them. `conferences` is a list of (name, [area names]); the areas of
    conference c are icy_area_dir(c, i)."""

    def __init__(self, root, build=None, conferences=(("Main Board", ["General"]),)):
        super().__init__(root, build)
        self.icy_dir = self.root / "icy"
        self.conferences = [(name, list(areas)) for name, areas in conferences]
        self.node_dir = self.door_dir  # icy writes the drop files there

    @staticmethod
    def _key(name):
        return name.lower().replace(" ", "_")

    def _conference_dir(self, c):
        return "conferences/" + ("main" if c == 0 else self._key(self.conferences[c][0]))

    def icy_area_path(self, c=0, i=0):
        """An area's path as its dir file writes it."""
        return f"{self._conference_dir(c)}/{self._key(self.conferences[c][1][i])}/files/dir{i:02d}"

    def icy_area_dir(self, c=0, i=0):
        return self.icy_dir / self.icy_area_path(c, i)

    @property
    def icy_config(self):
        return self.icy_dir / "icboard.toml"

    @property
    def transfer_log(self):
        return self.icy_dir / "transfer.log"

    @property
    def caller_log(self):
        return self.icy_dir / "caller.log"

    @property
    def door_program(self):
        """The path icy's door entry names: the door in its directory."""
        return self.door_dir / "korva"

    def write_icy_config(self, area_fields=None):
        """icboard.toml, the conference list and one dir file a conference;
        `area_fields` maps (c, i) to extra keys of that area ({"password":
        "SECRET", "download_security": 50})."""
        extra = area_fields or {}
        self._write(self.icy_config, (
            "# icboard.toml (other sections left out)\n"
            "[paths]\nconferences = \"main/conferences.toml\"\n"
            "caller_log = \"caller.log\"\ntransfer_log = \"transfer.log\"\n").encode())
        entries = []
        for c, (name, areas) in enumerate(self.conferences):
            dir_file = f"{self._conference_dir(c)}/dir.toml"
            entries.append(f"[[conference]]\nname = \"{name}\"\ndir_file = \"{dir_file}\"\n")
            blocks = []
            for i, area in enumerate(areas):
                keys = {"name": area, "path": self.icy_area_path(c, i),
                        "metadata_path": self.icy_area_path(c, i) + "/dir", "password": "",
                        "sort_order": "FileName", "sort_direction": "Ascending",
                        **extra.get((c, i), {})}
                blocks.append("[[area]]\n" + "".join(
                    f"{k} = {v}\n" if isinstance(v, int) else f"{k} = \"{v}\"\n"
                    for k, v in keys.items()))
                self.icy_area_dir(c, i).mkdir(parents=True, exist_ok=True)
                # icy's own file base of the area, a name no caller's file has.
                self._write(self.icy_area_dir(c, i) / ".icy" / "files.db", b"SQLite format 3\0")
            self._write(self.icy_dir / dir_file, "\n".join(blocks).encode())
        self._write(self.icy_dir / "main" / "conferences.toml", "\n".join(entries).encode())
        self.caller_log.touch()

    def write_config(self, path=None, **fields):
        """KORVA.CNF naming icy's board as the host configuration; the
        transfer log is the one icy's board names."""
        return super().write_config(path, **{
            "hostConfigPath": self.host_path("icy", "icboard.toml"), "transferLogPath": "",
            "managerLogPath": "", **fields})

    def add_icy_file(self, name, data=b"", c=0, i=0):
        return self._write(self.icy_area_dir(c, i) / name, data)

    def write_icy_drop_files(self, kind="pcboard", user=None, leftovers=False, **fields):
        """The drop files icy writes into the door's directory for a door of
        drop file kind "pcboard" (PCBOARD.SYS and USER.SYS) or "door32"
        (door32.sys). With `leftovers` the other kind's files stay, as icy
        leaves them when the door entry's drop file kind is changed."""
        for old in ("PCBOARD.SYS", "USER.SYS", "door32.sys"):
            if not leftovers or (old == "door32.sys") == (kind == "door32"):
                (self.door_dir / old).unlink(missing_ok=True)
        if kind == "door32":
            return self._write(self.door_dir / "door32.sys", door32_text(**fields))
        self._write(self.door_dir / "USER.SYS", icy_user_bytes(**(user or {})))
        return self._write(self.door_dir / "PCBOARD.SYS", icy_drop_file_bytes(**fields))

    def write(self, config=None, transfers=(), blocked=None, display_files=True,
              area_fields=None, drop=None, user=None):
        """icy's board with its transfer log, and the door's directory as
        icy leaves it when it starts the door (PCBOARD.SYS and USER.SYS)."""
        self.write_icy_config(area_fields)
        self.write_transfer_log(transfers)
        if blocked is not None:
            self.write_block_list(blocked)
        if display_files:
            self.copy_display_files()
        self.write_config(**(config or {}))
        self.write_icy_drop_files(user=user, **(drop or {}))
        self.door_program.unlink(missing_ok=True)
        self.door_program.symlink_to(self.korva)
        return self
