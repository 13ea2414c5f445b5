"""A transfer log past 2 GiB and past 4 GiB, as a busy board's log grows in its
second or third decade: each nightly update counts every line once, and the
door's profile reads on from where the database counted. The log is a sparse
file: the gigabytes between its lines are a hole, which costs the disk
nothing, and the readers skip it as the middle of an overlong line."""

import os
import struct

import pytest

from board_builder import Transfer, transfer_line
from kvdbm_runs import header, kvdbm, make_board, records

GIB = 1 << 30


def holds_sparse_files(directory):
    """Whether a file with a hole of 64 MiB takes next to no blocks here, so
    that a log of 4 GiB does not fill the disk."""
    probe = directory / "sparse.probe"
    try:
        with open(probe, "wb") as f:
            f.truncate(64 << 20)
        return os.stat(probe).st_blocks * 512 < (1 << 20)
    except OSError:
        return False
    finally:
        probe.unlink(missing_ok=True)


def downloads(n, minute):
    return b"".join(transfer_line(Transfer("D", "BOB", "01-02-26", f"10:{minute + i:02d}", "A.ZIP"))
                    for i in range(n))


def grow(log, size, lines):
    """The log grown by a hole to `size` bytes, then a line end and `lines`."""
    with open(log, "r+b") as f:
        f.truncate(size)
        f.seek(size)
        f.write(b"\r\n" + lines)


def count_of(board, name):
    return {r[0]: r[3] for r in records((board.door_dir / "KORVA.DAT").read_bytes())}[name]


def update(board):
    done = kvdbm(board, "/UPDATE", "/EVENT", "/NOBAK", timeout=600)
    assert done.returncode == 0, done.stderr
    dat = (board.door_dir / "KORVA.DAT").read_bytes()
    assert header(dat)["logOffset"] == board.transfer_log.stat().st_size
    return dat


def test_nights_of_a_log_past_4_gib(tmp_path, sessions, korva):
    board = make_board(tmp_path, config={"databaseType": 3},
                       transfers=[Transfer("U", "ANN", "01-01-26", "09:00", "A.ZIP")])
    if not holds_sparse_files(board.root):
        pytest.skip("the file system here cannot hold a sparse file: a log of 4 GiB would fill it")
    board.add_file("A.ZIP", b"a" * 100)
    (board.door_dir / "INFO").write_bytes(b"Profile of @FILENAME@: @NUMBERDOWN@ downloads|\r\n")
    log = board.transfer_log

    # Past 2 GiB: the position is negative as a signed 32-bit number.
    grow(log, 2 * GIB + 4096, downloads(3, 0))
    dat = update(board)
    assert count_of(board, "A.ZIP") == 3
    assert struct.unpack_from("<i", dat, 122)[0] < 0  # an older reader's view: no place to resume
    assert struct.unpack_from("<i", dat, 140)[0] == 0

    # Past 4 GiB: the low 32 bits alone would name a place near the start.
    grow(log, 4 * GIB + 8192, downloads(2, 10))
    dat = update(board)
    assert count_of(board, "A.ZIP") == 5
    assert struct.unpack_from("<i", dat, 140)[0] == 1
    assert (board.door_dir / "KORVA.DAT").read_bytes()[130:132] == b"KF"

    # One line more: one download more, nothing counted again.
    with open(log, "ab") as f:
        f.write(downloads(1, 20))
    update(board)
    assert count_of(board, "A.ZIP") == 6
    checked = kvdbm(board, "/CHECK")
    assert checked.returncode == 0 and b"no problems found" in checked.stdout

    # The door adds the line no update has counted yet, and reads nothing
    # before the counted end (the hole would be a line longer than its chunk).
    with open(log, "ab") as f:
        f.write(downloads(1, 30))
    s = sessions([korva, board.config_path, "A.ZIP", "/L"], cwd=board.door_dir, env=board.env())
    s.wait_for_console("Profile of A.ZIP: 7")
    assert "file read" not in s.console.text()
    assert os.stat(log).st_blocks * 512 < (1 << 20)
