"""Twenty nodes share one door directory, KORVA.DAT and transfer log: their
callers profile, list and search in a loop while kvdbm /UPDATE /EVENT and
/TOP /EVENT run again and again on a log that grows between the runs.

No door crashes or hangs; every count a door shows is one the log held at some
moment of that request (no torn record, nothing counted twice, nothing going
backwards); a door that meets the update says so, and says so only then; the
manager's lock retry gets the file; KORVA.DAT's counts match the log it has
read and never go backwards; every caller log holds whole lines only.

KORVA_SOAK=long runs for ten minutes (bench/soak.sh); KORVA_SOAK_SECONDS sets
the time."""

import datetime
import os
import random
import re
import subprocess
import threading
import time
from pathlib import Path

import harness
from kvdbm_runs import header, records
from board_builder import (Board, Transfer, drop_file_bytes, transfer_line,
                           users_bytes)

LONG = os.environ.get("KORVA_SOAK") == "long"
SECONDS = float(os.environ.get("KORVA_SOAK_SECONDS", 600 if LONG else 45))
SEED = int(os.environ.get("KORVA_SOAK_SEED", "2026"))
NODES = 20
FILES = [f"FILE{i:02d}.TXT" for i in range(12)]
CALLERS = [f"CALLER {n:02d}" for n in range(1, NODES + 1)]
# Every file's upload; downloads follow day by day. Far enough back that the
# last batch of the long form is not dated after the machine's date (such a
# line is no transfer).
UPLOADED = datetime.date.today() - datetime.timedelta(days=3000)

PROMPT = "Your command? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
ZIPPY = "Search the log for? "
NAME_PROMPT = "Filename for Transfer Profile (Enter)=none? "
PAUSE = "Press (Enter) to continue? "
MORE = "More?"
UPDATING = "The database is being updated.  Try again in a few minutes."
WAIT = 30  # seconds a door may take to answer before it counts as hung

PROFILE = re.compile(r"Downloads      : (\S*)\s+last on")
MATCHES = re.compile(r"\((\d+) matches for (\S+) found\)")
ROW = re.compile(r"^CALLER \d\d\s+(Dnld|Upld)  (\S+)\s+\d\d-\d\d-\d\d  \d\d:\d\d  \S\s+\d+\s+\d+$")


class TransferLog:
    """The host's log as the test writes it: every version's text, so that a
    count can be checked against what the log held while a door read it."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self.ends = []  # the log's length after each append
        self.lock = threading.Lock()
        self.complete = 0  # versions written whole; the next may be in writing

    def append(self, transfers):
        data = b"".join(transfer_line(t) for t in transfers)
        with self.lock:
            self.lines += [(t.kind, t.file_name, t.user) for t in transfers]
            self.ends.append(len(self.lines))
        with open(self.path, "ab") as f:
            f.write(data)
        with self.lock:
            self.complete = len(self.ends)

    def versions(self):
        """(last complete version, version that may be partly written)."""
        with self.lock:
            return self.complete, len(self.ends)

    def count(self, version, test):
        with self.lock:
            end = self.ends[version - 1] if version else 0
            return sum(1 for line in self.lines[:end] if test(line))


def downloads_of(name):
    return lambda line: line[0] == "D" and line[1] == name


def mentions(text):
    return lambda line: text in line[1] or text in line[2]


class ManagerRuns:
    """What the test knows of the manager: a run counter and whether one runs."""

    def __init__(self, door_dir):
        self.marker = door_dir / "KORVA.DBM"
        self.lock = threading.Lock()
        self.run = 0
        self.running = False
        self.intervals = []  # (start, end) of every run

    def snapshot(self):
        with self.lock:
            run, running = self.run, self.running
        return run, running, self.marker.exists()


def build_board(root):
    board = Board(root)
    for name in FILES:
        board.add_file(name, b"x" * 2000)
    settings = {"commandPrompt": PROMPT, "listingPrompt": LISTING, "zippyPrompt": ZIPPY,
                "databaseType": 3, "privilegedSecurity": 100,
                "profileLogMode": 2}  # searches are logged too
    # The host runs the manager's event on a node of its own (the doors take
    # their node numbers from PCBOARD.SYS): its messages go to CALLER21.
    board.write(config=settings, drop={"callerName": CALLERS[0], "firstName": "CALLER"},
                user={"securityLevel": 110}, host={91: str(NODES + 1)})
    (board.pcb_dir / f"CALLER{NODES + 1}").touch()
    nodes = [board.node_dir]
    for n in range(2, NODES + 1):
        node = board.root / f"n{n}"
        node.mkdir()
        (node / "PCBOARD.SYS").write_bytes(drop_file_bytes(
            nodeNumber=n, callerName=CALLERS[n - 1], firstName="CALLER"))
        # Odd nodes are privileged callers, who may search.
        (node / "USERS.SYS").write_bytes(users_bytes(securityLevel=110 if n % 2 else 20))
        (node / "PCBOARD.DAT").write_bytes((board.node_dir / "PCBOARD.DAT").read_bytes())
        (board.pcb_dir / f"CALLER{n}").touch()
        nodes.append(node)
    return board, nodes


def some_transfers(rng, count, day):
    """Downloads dated `day` days after the uploads: each batch a day later
    than the one before, since an update skips lines that are not after the
    last transfer it counted."""
    date = (UPLOADED + datetime.timedelta(days=day)).strftime("%m-%d-%y")
    out = []
    for _ in range(count):
        name = rng.choice(FILES) if rng.random() < 0.7 else f"OTHER{rng.randrange(40):02d}.ZIP"
        out.append(Transfer("D", rng.choice(CALLERS), date,
                            f"{rng.randrange(24):02d}:{rng.randrange(60):02d}", name))
    return out


class Node(threading.Thread):
    """One caller on one node, in a loop of commands until the deadline."""

    def __init__(self, n, board, node_dir, log, manager, deadline, logdir):
        super().__init__(name=f"node{n}")
        self.n = n
        self.board, self.node_dir, self.log, self.manager = board, node_dir, log, manager
        self.deadline = deadline
        self.logfile = str(logdir / f"door{n}.log")
        self.rng = random.Random(f"{SEED}-{n}")
        self.privileged = n % 2 == 1
        self.events = []
        self.error = None
        self.sessions = 0

    def run(self):
        try:
            while time.monotonic() < self.deadline:
                self.session(min(self.deadline, time.monotonic() + self.rng.uniform(5, 20)))
        except BaseException as e:  # handed to the test's thread
            self.error = e

    def session(self, until):
        """One caller's session: from the door's start to Enter at its prompt."""
        args = [self.board.korva, self.board.host_path("door", "KORVA.CNF"),
                str(self.node_dir) + "/"]
        # The door sees the log as it was when it started.
        first, _ = self.log.versions()
        self.s = harness.start(args, transport="pty", env=self.board.env(),
                               cwd=self.board.door_dir, console=False, log=self.logfile)
        try:
            self.expect([PROMPT.rstrip()], 0)
            self.seen = (first, self.log.versions()[1])
            self.sessions += 1
            self.command("X", [PROMPT])  # expert mode: no menu between commands
            while time.monotonic() < until:
                choice = self.rng.random()
                if choice < 0.4:
                    self.profile(self.rng.choice(FILES))
                elif choice < 0.75 or not self.privileged:
                    self.listing(self.rng.choice("DUA"))
                else:
                    self.search(self.rng.choice(FILES[:6] + ["OTHER1"]))
                time.sleep(self.rng.uniform(0.3, 2.0))  # the caller reads
            self.command("", [])  # Enter alone ends the session
            code = self.s.wait_exit(WAIT)
            assert code == 0, f"node {self.n}: the door ended with {code}"
        finally:
            self.s.close()

    def expect(self, texts, mark):
        """Waits until one of `texts` was sent after `mark`; returns it."""
        limit = time.monotonic() + WAIT
        while True:
            got = bytes(self.s.caller.raw[mark:]).decode("cp437")
            for text in texts:
                if text in got:
                    return text
            if self.s.proc.poll() is not None:
                self.s.pump(0.2)
                raise AssertionError(f"node {self.n}: the door ended (status "
                                     f"{self.s.proc.returncode}) waiting for {texts}")
            if time.monotonic() > limit:
                pid = self.s.proc.pid
                state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
                raise AssertionError(
                    f"node {self.n}: no {texts} in {WAIT} s (door {pid} state {state}, "
                    f"{harness.cpu_seconds(pid):.1f} s CPU, waiting in "
                    f"{Path(f'/proc/{pid}/wchan').read_text()}):\n{self.s.caller.text()}")
            self.s.pump(0.05)

    def command(self, typed, texts):
        mark = len(self.s.caller.raw)
        self.s.send(typed + "\r")
        return self.expect(texts, mark) if texts else None

    def to_prompt(self, mark):
        """Answers pauses and "More?" until the command prompt."""
        while True:
            got = self.expect([PROMPT, PAUSE, MORE], mark)
            mark = len(self.s.caller.raw)
            if got == PROMPT:
                return
            self.s.send("N\r" if got == MORE else "\r")

    def profile(self, name):
        before_run, before_running, before_marker = self.manager.snapshot()
        started = time.monotonic()
        asked = len(self.s.caller.raw)
        got = self.command("S", [NAME_PROMPT, UPDATING])
        event = {"kind": "S", "name": name, "start": started, "updating": got == UPDATING,
                 "marker_throughout": False, "manager_near": before_running}
        if got == NAME_PROMPT:
            mark = len(self.s.caller.raw)
            self.s.send(name + "\r")
            # The door opens the database only once the name is typed, so the
            # update can refuse it here too.
            got = self.expect([UPDATING, PAUSE, PROMPT], mark)
            event["updating"] = got == UPDATING
        if got in (PAUSE, PROMPT):
            paused = got == PAUSE
            screen = self.s.caller.text()
            shown = PROFILE.findall(screen[screen.rfind("Transfer Profile of " + name):])
            assert shown, f"node {self.n}: no download count for {name}:\n{screen}"
            _, high = self.log.versions()
            event.update(count=shown[-1], seen=self.seen,
                         low=self.log.count(self.seen[0], downloads_of(name)),
                         high=self.log.count(high, downloads_of(name)))
            asked = len(self.s.caller.raw) if paused else mark
            if paused:
                self.s.send("\r")
        after_run, after_running, after_marker = self.manager.snapshot()
        event["end"] = time.monotonic()
        event["marker_throughout"] = before_marker and after_marker and before_run == after_run
        event["manager_near"] |= after_running or before_run != after_run
        self.events.append(event)
        self.to_prompt(asked)

    def listing(self, kind):
        self.command("Y", [LISTING])
        mark = len(self.s.caller.raw)
        self.s.send(kind + "\r")
        self.to_prompt(mark)
        rows = [line for line in self.s.caller.lines() if line.startswith("CALLER ")]
        torn = [row for row in rows if not ROW.match(row)]
        assert not torn, f"node {self.n}: listing rows {torn}"
        self.events.append({"kind": "Y"})

    def search(self, text):
        self.command("Z", [ZIPPY])
        mark = len(self.s.caller.raw)
        self.s.send(text + "\r")
        stopped = False
        while (got := self.expect([ZIPPY, MORE, PAUSE], mark)) != ZIPPY:
            mark = len(self.s.caller.raw)
            # A count that would scroll away waits for Enter first.
            self.s.send("N\r" if got == MORE else "\r")
            stopped |= got == MORE
        found = MATCHES.findall(self.s.caller.text())
        event = {"kind": "Z", "text": text}
        if found and found[-1][1] == text and not stopped:
            event.update(count=int(found[-1][0]), low=self.log.count(self.seen[0], mentions(text)),
                         high=self.log.count(self.seen[1], mentions(text)))
        self.events.append(event)
        self.command("", [PROMPT])


def check_database(data, log, before):
    """KORVA.DAT holds the downloads of the part of the log it has read, and
    no count is below the one before."""
    offset = header(data)["logOffset"]
    text = log.path.read_bytes()[:offset]
    assert offset == 0 or text.endswith(b"\r\n"), offset
    counts = {r[0]: r[3] for r in records(data)}
    read = [line.split(b",") for line in text.split(b"\r\n") if line]
    for name in FILES:
        expected = sum(1 for f in read if f[0] == b"*D" and f[4].decode() == name)
        assert counts.get(name, 0) == expected, (name, counts.get(name), expected)
    for name, count in before.items():
        assert counts.get(name, 0) >= count, (name, count, counts.get(name))
    return counts


def test_twenty_nodes_while_the_manager_runs(tmp_path):
    board, node_dirs = build_board(tmp_path / "board")
    log = TransferLog(board.transfer_log)
    rng = random.Random(SEED)
    uploaded = UPLOADED.strftime("%m-%d-%y")
    log.append([Transfer("U", rng.choice(CALLERS), uploaded, "09:00", name) for name in FILES]
               + some_transfers(rng, 60, 1))
    env = board.env(KORVA_CONSOLE="none")
    manager = ManagerRuns(board.door_dir)

    def run_manager(*switches):
        with manager.lock:
            manager.run += 1
            manager.running = True
        started = time.monotonic()
        done = subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, env=env,
                              capture_output=True, timeout=200)
        with manager.lock:
            manager.running = False
        manager.intervals.append((started, time.monotonic()))
        assert done.returncode == 0, (switches, done)
        assert not manager.marker.exists(), switches

    run_manager("/UPDATE", "/EVENT")
    counts = check_database((board.door_dir / "KORVA.DAT").read_bytes(), log, {})

    deadline = time.monotonic() + SECONDS
    nodes = [Node(n, board, node_dirs[n - 1], log, manager, deadline, tmp_path)
             for n in range(1, NODES + 1)]
    for node in nodes:
        node.start()
    updates = tops = 0
    day = 2
    try:
        while time.monotonic() < deadline and not any(n.error for n in nodes):
            log.append(some_transfers(rng, rng.randrange(5, 40), day))
            day += 1
            run_manager("/UPDATE", "/EVENT")
            updates += 1
            counts = check_database((board.door_dir / "KORVA.DAT").read_bytes(), log, counts)
            if rng.random() < 0.5:
                run_manager("/TOP", "/EVENT")
                tops += 1
                assert (board.door_dir / "TOPDL").stat().st_size > 0
            time.sleep(rng.uniform(0.05, 0.5))
    finally:
        for node in nodes:
            node.join(SECONDS + 3 * WAIT)
    for node in nodes:
        if node.error:
            raise node.error
        assert not node.is_alive(), f"node {node.n} hangs"

    events = [e for node in nodes for e in node.events]
    profiles = [e for e in events if e["kind"] == "S"]
    shown = [e for e in profiles if "count" in e]
    # Every count is a whole number the log held while the door read it.
    bad = [e for e in shown
           if not e["count"].isdigit() or not e["low"] <= int(e["count"]) <= e["high"]]
    assert not bad, "\n".join(map(str, bad[:5]))
    # ...and none is below one shown by a profile that ended before it began
    # in a session that had seen no more of the log.
    for e in shown:
        earlier = [int(a["count"]) for a in shown
                   if a["name"] == e["name"] and a["end"] < e["start"]
                   and a["seen"][1] <= e["seen"][0]]
        assert int(e["count"]) >= max(earlier, default=0), e
    searches = [e for e in events if "text" in e and "count" in e]
    wrong = [e for e in searches if not e["low"] <= e["count"] <= e["high"]]
    assert not wrong, "\n".join(map(str, wrong[:5]))
    # The update's message whenever the marker stood, and only near a run.
    refused = [e for e in profiles if e["updating"]]
    assert not [e for e in profiles if e["marker_throughout"] and not e["updating"]]
    assert not [e for e in refused if not e["manager_near"]]
    assert refused, "no door met an update"
    # The lock retry got the file every time.
    text = (board.pcb_dir / f"CALLER{NODES + 1}").read_bytes().decode("cp437")
    manager_lines = [line.strip() for line in text.split("\r\n")
                     if line.strip() and "*****" not in line]
    assert not [line for line in manager_lines if "Error" in line]
    # ...and every run said so in its log.
    assert sum("KORVA Database (KORVA.DAT) updated at" in line
               for line in manager_lines) == updates + 1
    assert sum("KORVA Top D/L file (TOPDL) updated at" in line for line in manager_lines) == tops
    # Whole lines in every node's caller log.
    for n in range(1, NODES + 2):
        data = (board.pcb_dir / f"CALLER{n}").read_bytes()
        lines = [data[at:at + 64] for at in range(0, len(data), 64)]
        torn = [line for line in lines
                if len(line) != 64 or not line.endswith(b"\r\n") or b"\r" in line[:62]
                or b"\n" in line[:62]]
        assert not torn, (n, torn[:3])
    slow = sum(1 for start, end in manager.intervals if end - start > 5)
    print(f"\n{sum(n.sessions for n in nodes)} sessions on {NODES} nodes, {len(profiles)} "
          f"profiles ({len(refused)} refused while updating), "
          f"{sum(e['kind'] == 'Y' for e in events)} listings, "
          f"{sum(e['kind'] == 'Z' for e in events)} searches; {updates} updates and {tops} top "
          f"lists, {slow} of them waited for a door; {log.versions()[0]} log appends, "
          f"{len(log.lines)} lines")
