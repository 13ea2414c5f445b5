"""Callers who do what no caller should: random bytes and random answers,
telnet option floods, a megabyte pasted into a prompt, and hanging up at the
prompts of every command. The door neither crashes nor hangs nor spins, ends
with status 0, and hands the flagged file to the host in PCBSTUFF.KBD."""

import random
import subprocess
import time

import pytest

import harness
from board_builder import Board, Transfer

PROMPT = "Your command? "
LISTING = "List (D)ownloads, (U)ploads, (A)ll? "
ZIPPY = "Search the log for? "
CONTINUE = "Press (Enter) to continue?"
STUFFED = b"FLAG A.ZIP \r"
# What a door that waits for the caller may spend in a second (CPU seconds).
IDLE_CPU = 0.05

TRANSFERS = [Transfer("U", "JOHN DOE", "03-04-25", "10:00", "A.ZIP")] + [
    Transfer("D", "JOHN DOE", "03-05-25", "11:00", f"F{i:03d}.ZIP") for i in range(60)]


@pytest.fixture(scope="module")
def board(tmp_path_factory):
    """One board for the module: the doors only read it, but for the
    PCBSTUFF.KBD each run leaves, which the tests remove."""
    b = Board(tmp_path_factory.mktemp("hostile") / "board")
    b.add_zip("A.ZIP", {"README.TXT": (b"hello", (1994, 3, 1, 12, 0, 0))})
    b.write(config={"commandPrompt": PROMPT, "listingPrompt": LISTING, "zippyPrompt": ZIPPY,
                    "databaseType": 3, "privilegedSecurity": 100},
            user={"securityLevel": 110}, transfers=TRANSFERS)
    subprocess.run([b.kvdbm, "/UPDATE", "/EVENT"], cwd=b.door_dir, env=b.env(),
                   capture_output=True, timeout=60, check=True)
    (b.door_dir / "TOPDL").write_bytes(b"".join(b"TOP LINE %d\r\n" % i for i in range(60)))
    return b


def stuffed(board):
    path = board.node_dir / "PCBSTUFF.KBD"
    return path.read_bytes() if path.exists() else None


def start_door(sessions, board, transport="socket"):
    """The door at its prompt; the menu and its pause come between commands."""
    stuff = board.node_dir / "PCBSTUFF.KBD"
    if stuff.exists():
        stuff.unlink()
    board.write_drop_file(comPort=1 if transport == "serial" else 0)
    s = sessions([board.korva, *board.door_args()], transport=transport,
                 env=harness.door_env(board), cwd=board.door_dir,
                 com_port=1 if transport == "serial" else 0)
    s.wait_for(PROMPT.rstrip())
    return s


def answer(s, text, then=PROMPT, timeout=10):
    """Types `text` and Enter, then waits until `then` was sent after it."""
    mark = len(s.caller.raw)
    s.keys(text + "\r", delay=0.005)
    wait_sent(s, mark, then, timeout, f"after {text!r}")


def wait_sent(s, mark, then, timeout=10, what=""):
    """Waits until `then` was sent since `mark` (a length of s.caller.raw)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if then.encode("cp437") in bytes(s.caller.raw[mark:]):
            return
        s.pump(0.02)
        if s.proc.poll() is not None:
            break
    raise AssertionError(f"{then!r} not sent {what}:\n{s.caller.text()}\n"
                         f"log: {s.log_text()}")


def flag_a_file(s):
    answer(s, "S", "?")
    answer(s, "A.ZIP", CONTINUE)
    answer(s, "", PROMPT)
    answer(s, "F", CONTINUE)
    answer(s, "", PROMPT)


def hang_up_ends_the_door(s):
    s.hang_up()
    started = time.monotonic()
    assert s.wait_exit(3) == 0, s.log_text()
    assert time.monotonic() - started < 1.5


def idle_cpu(s, seconds=1.0):
    """CPU seconds the door spends while the caller says nothing."""
    s.pump(0.2)
    before = harness.cpu_seconds(s.proc.pid)
    s.pump(seconds)
    return harness.cpu_seconds(s.proc.pid) - before


# Where a caller can be when the line drops: the answers that lead there
# (each answer, then what the door sends before it waits), and what is typed
# without Enter.
PLACES = {
    "command prompt": ([], ""),
    "half a command": ([], "Z"),
    "file name": ([("S", "?")], "A.Z"),
    "profile pause": ([("S", "?"), ("A.ZIP", CONTINUE)], ""),
    "help More?": ([("H", "More?")], ""),
    "help pause": ([("H", "More?"), ("", CONTINUE)], ""),
    "menu pause": ([("P", CONTINUE)], ""),
    "listing choice": ([("Y", LISTING)], ""),
    "listing More?": ([("Y", LISTING), ("A", "More?")], ""),
    "Zippy text": ([("Z", ZIPPY)], "F0"),
    "Zippy More?": ([("Z", ZIPPY), ("ZIP", "More?")], ""),
    "uploader name": ([("U", "Uploader Name")], ""),
    "uploader sort": ([("U", "Uploader Name"), ("", "(Q)uit? ")], ""),
    "uploader report": ([("U", "Uploader Name"), ("", "(Q)uit? "), ("F", CONTINUE)], ""),
    "top list More?": ([("T", "More?")], ""),
}
TRANSPORTS = ["socket", "pty", "telnet", "serial"]


@pytest.mark.parametrize("place", list(PLACES))
def test_hang_up_anywhere_ends_the_door_and_stuffs_the_flags(sessions, board, place):
    transport = TRANSPORTS[list(PLACES).index(place) % len(TRANSPORTS)]
    steps, typed = PLACES[place]
    s = start_door(sessions, board, transport)
    flag_a_file(s)
    for text, then in steps:
        answer(s, text, then)
    s.keys(typed, delay=0.005)
    assert idle_cpu(s, 0.5) < IDLE_CPU
    hang_up_ends_the_door(s)
    assert stuffed(board) == STUFFED


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_random_answers_and_bytes(sessions, board, seed):
    # Commands with random answers: names, noise, escape sequences, 0xFF,
    # NULs; an empty answer at the command prompt may end the run early.
    rng = random.Random(seed)
    s = start_door(sessions, board, TRANSPORTS[seed % len(TRANSPORTS)])
    flag_a_file(s)
    pieces = [b"A.ZIP", b"*.*", b"..\\..\\X", b"\x1b[2J", b"\xff\xfe", b"\x00" * 8, b"N", b"S",
              b"Q", b"\x08" * 5, b"\x03", b"\x13", b"\x11", b"@X0F@MORE@", b"%s%n"]
    for _ in range(40):
        s.send(bytes([rng.choice(b"SLYZUTFHXP?QN ")]) + b"\r")
        s.pump(0.01)
        noise = b"".join(rng.choice(pieces) for _ in range(rng.randrange(3)))
        noise += rng.randbytes(rng.randrange(12)).replace(b"\r", b"")
        s.send(noise + b"\r")
        s.pump(0.03)
        if s.proc.poll() is not None:
            break
    if s.proc.poll() is None:
        hang_up_ends_the_door(s)
    assert s.wait_exit(1) == 0, s.log_text()
    assert stuffed(board) == STUFFED


def test_telnet_option_flood(sessions, board):
    # Every option refused is refused once, so a flood of requests gets a
    # few hundred bytes back, not one answer per request.
    s = start_door(sessions, board, "telnet")
    rng = random.Random(5)
    iac = harness.IAC
    flood = bytearray()
    for _ in range(30000):
        option = rng.randrange(4, 256)
        pick = rng.randrange(10)
        if pick < 7:
            flood += bytes([iac, rng.choice([harness.DO, harness.DONT, harness.WILL,
                                             harness.WONT]), option])
        elif pick < 9:
            flood += bytes([iac, harness.SB, option]) + rng.randbytes(5).replace(b"\xff", b"") \
                + bytes([iac, harness.SE])
        else:
            flood += bytes([iac, rng.choice([241, 243, 244, 246, 249])])  # NOP, BRK, IP, AYT, GA
    mark = len(s.received_raw)
    s.send_raw(bytes(flood))
    s.pump(1.0)
    assert len(s.received_raw) - mark <= 2 * 256 * 3
    answer(s, "X", "Expert mode is now ON")
    assert idle_cpu(s) < IDLE_CPU
    s.keys("\r")
    assert s.wait_exit(3) == 0


def test_megabyte_pasted_into_prompts(sessions, board):
    s = start_door(sessions, board, "pty")
    flag_a_file(s)
    paste = random.Random(9).randbytes(1 << 20)
    paste = bytes(c if 32 <= c < 127 else 65 for c in paste)
    answer(s, "Z", ZIPPY)
    started = time.monotonic()
    mark = len(s.caller.raw)
    assert s.flood(paste + b"\r", 20) == len(paste) + 1
    wait_sent(s, mark, ZIPPY, 20, "after the paste")
    answer(s, "", PROMPT)
    answer(s, "S", "?")
    mark = len(s.caller.raw)
    assert s.flood(paste + b"\r", 20) == len(paste) + 1
    wait_sent(s, mark, "is an invalid filename!", 20, "after the paste")
    answer(s, "", PROMPT)
    assert time.monotonic() - started < 30
    assert idle_cpu(s) < IDLE_CPU
    hang_up_ends_the_door(s)
    assert stuffed(board) == STUFFED
