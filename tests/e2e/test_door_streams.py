"""A caller who keeps the line full, on every transport: the door's memory
stays flat while it takes his bytes in order, and it answers the Enter at the
end of the stream."""

import time
from pathlib import Path

import pytest

import harness
from board_builder import Board

PROMPT = "Your command? "
SECONDS = 3


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise AssertionError("no VmRSS")


@pytest.fixture(scope="module")
def board(tmp_path_factory):
    b = Board(tmp_path_factory.mktemp("streams") / "board")
    b.write(config={"commandPrompt": PROMPT, "databaseType": 1})
    return b


@pytest.mark.parametrize("transport", harness.TRANSPORTS)
def test_endless_stream_keeps_memory_flat(sessions, board, transport):
    board.write_drop_file(comPort=1 if transport == "serial" else 0)
    s = sessions([board.korva, *board.door_args("X")], transport=transport,
                 env=harness.door_env(board), cwd=board.door_dir,
                 com_port=1 if transport == "serial" else 0)
    s.wait_for(PROMPT.rstrip())
    before = resident_kib(s.proc.pid)
    # "#" is no command letter: the prompt takes none of it, so the stream
    # goes on as long as the caller sends.
    sent = s.flood(b"#" * (64 << 20), SECONDS)
    grown = resident_kib(s.proc.pid) - before
    assert sent > 256 << 10
    assert grown < 1024, f"{grown} KiB more after {sent} bytes"
    s.send(b"\r")  # what comes after the stream is still read
    assert s.wait_exit(60) == 0
