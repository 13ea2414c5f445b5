"""A busy board for a bounded time: doors on several nodes profile, list and
search in a loop while the host's event runs kvdbm /UPDATE and /TOP again and
again on a growing log. No door crashes or shows a torn count, a door that
meets an update says so, the manager always gets the database, counts never
go backwards, nothing is lost, and every node's caller log holds whole lines."""

import re
import shutil
import subprocess
import threading
import time

import harness
import board_builder as bb

PROMPT = "Your command? "
ZIPPY = "Search the log for? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
BUSY = "The database is being updated.  Try again in a few minutes."
DOWNLOADS = re.compile(rb"Downloads\s*(?:\x1b\[[0-9;]*m)*\s*:\s*(?:\x1b\[[0-9;]*m)*(\d+)")
NODES = 8
SECONDS = 12


def answer(s, text, then, timeout=20):
    mark = len(s.caller.raw)
    s.keys(text + "\r", delay=0.002)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        sent = bytes(s.caller.raw[mark:])
        if any(t.encode("cp437") in sent for t in then):
            return sent
        s.pump(0.02)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent after {text!r}:\n{s.caller.text()}")


def node_dirs(board):
    """Node directories 1..NODES beside the board's own, each with its drop
    file, and the caller log of each node."""
    args = []
    for n in range(1, NODES + 1):
        node = board.root / f"node{n}"
        shutil.copytree(board.node_dir, node)
        (node / "PCBOARD.SYS").write_bytes(bb.drop_file_bytes(nodeNumber=n, comPort=0))
        (board.pcb_dir / f"CALLER{n}").touch()
        args.append([board.host_path("door", "KORVA.CNF"), board.host_path(f"node{n}") + "/"])
    return args


def profile(s, counts, busy, errors):
    """One S for A.ZIP, back at the command prompt after it."""
    # While the manager runs, S is refused at once; while it holds the
    # database, the name is.
    sent = answer(s, "S", ["Filename for Transfer Profile", BUSY])
    if BUSY.encode() not in sent:
        sent = answer(s, "A.ZIP", ["Press (Enter) to continue?", BUSY])
    found = DOWNLOADS.search(sent)
    if found:
        counts.append(int(found.group(1)))
    elif BUSY.encode() in sent:
        busy.append(1)
    else:
        errors.append(f"neither a profile nor the update message:\n{sent!r}")
    answer(s, "", [PROMPT, "Filename for Transfer Profile"])
    if b"Filename" in bytes(s.caller.raw[-300:]):
        answer(s, "", [PROMPT])


def caller(s, counts, busy, errors, stop):
    """Profiles, lists and searches until told to stop."""
    try:
        while not stop.is_set():
            profile(s, counts, busy, errors)
            time.sleep(0.2)  # the caller reads; the database is free meanwhile
            answer(s, "Z", [ZIPPY])
            answer(s, "A.ZIP", [ZIPPY])
            answer(s, "", [PROMPT, "Press (Enter)"])
    except AssertionError as e:
        errors.append(str(e))


def test_doors_and_manager_on_a_busy_board(sessions, tmp_path):
    board = bb.Board(tmp_path / "board")
    board.add_zip("A.ZIP", {"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0))})
    board.write(config={"commandPrompt": PROMPT, "zippyPrompt": ZIPPY, "listingPrompt": LISTING,
                        "databaseType": 3, "privilegedSecurity": 100},
                user={"securityLevel": 110, "pageLength": 0},
                transfers=[bb.Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP")])
    (board.door_dir / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@\r\n")
    assert subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir,
                          env=board.env(), capture_output=True, timeout=30).returncode == 0

    doors = []
    for args in node_dirs(board):
        s = sessions([board.korva, *args], transport="socket", env=harness.door_env(board),
                     cwd=board.door_dir)
        doors.append(s)
    for s in doors:
        s.wait_for(PROMPT.rstrip(), timeout=20)

    stop = threading.Event()
    counts = [[] for _ in doors]
    errors, busy = [], []
    threads = [threading.Thread(target=caller, args=(s, counts[i], busy, errors, stop))
               for i, s in enumerate(doors)]
    for t in threads:
        t.start()

    downloads, runs, failed = 0, {"/UPDATE": 0, "/TOP": 0}, []
    deadline = time.monotonic() + SECONDS
    while time.monotonic() < deadline:
        # Each batch a minute later: a run skips what is not after the last
        # transfer it counted.
        minute = downloads // 50
        board.append_transfers([bb.Transfer("D", "ANN", "03-05-25", f"{12 + minute // 60}:"
                                            f"{minute % 60:02d}", "A.ZIP")] * 50)
        downloads += 50
        for switch in runs:
            run = subprocess.run([board.kvdbm, switch, "/EVENT"], cwd=board.door_dir,
                                 env=board.env(), capture_output=True, timeout=60)
            runs[switch] += 1
            # Every run got the database, however busy the doors kept it:
            # the update counted the whole log, the list shows that count.
            dat = (board.door_dir / "KORVA.DAT").read_bytes()
            if switch == "/UPDATE":
                done = int.from_bytes(dat[122:126], "little") == board.transfer_log.stat().st_size
            else:
                done = b" %d" % downloads in (board.door_dir / "TOPDL").read_bytes()
            if run.returncode != 0 or not done or (board.door_dir / "KORVA.DBM").exists():
                failed.append((switch, run.returncode, run.stderr[-300:]))
    stop.set()
    for t in threads:
        t.join(30)

    assert not errors, errors[0][-1500:]
    assert not failed, failed[:3]
    # A manager run that meets a door waits 9 seconds for the database, so on
    # a small machine a node may have been refused every time. With the event
    # over, every node profiles the file and sees every download.
    for s, seen in zip(doors, counts):
        profile(s, seen, busy, errors)
    assert not errors, errors[0][-1500:]
    for node, seen in enumerate(counts, 1):
        assert seen and seen[-1] == downloads, f"node {node}: {seen}"
        assert seen == sorted(seen), f"node {node}: counts went back: {seen}"
        assert all(0 <= c <= downloads for c in seen)
    # Nothing lost: the last update counted every download of the log.
    dat = (board.door_dir / "KORVA.DAT").read_bytes()
    record = dat[144:192]
    assert record[:5] == b"A.ZIP"
    assert int.from_bytes(record[39:43], "little") == downloads
    assert b"A.ZIP" in (board.door_dir / "TOPDL").read_bytes()

    for s in doors:
        s.keys("\r")
    for s in doors:
        s.pump(0.3)
        if s.proc.poll() is None:
            s.keys("\r\r")
        assert s.wait_exit(10) == 0, s.log_text()
    for n in range(1, NODES + 1):
        log = (board.pcb_dir / f"CALLER{n}").read_bytes()
        lines = log.split(b"\r\n")
        assert lines[-1] == b"" and lines[:-1], f"node {n}: {log[-100:]!r}"
        assert len({len(line) for line in lines[:-1]}) == 1, f"node {n}: torn lines"
    print(f"{len(doors)} doors, {sum(map(len, counts))} profiles, {len(busy)} refused while "
          f"updating, {sum(runs.values())} manager runs, "
          f"{downloads} downloads counted")
