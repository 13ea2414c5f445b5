"""KORVA.DAT survives a killed or starved /UPDATE: it is always either the
old file or the complete new one, and the next run completes."""

import resource
import signal
import subprocess
import sys

import pytest

from kvdbm_runs import ROOT, bytes_read, caller_log_lines, kvdbm, make_board, start_kvdbm

RECORDS = 200_000


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    """A database of RECORDS records and a log of new lines naming many of
    them and many new files."""
    work = tmp_path_factory.mktemp("inputs")
    dat = work / "KORVA.DAT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_database.py", dat, str(RECORDS), "7"],
                   check=True)
    data = dat.read_bytes()
    names = work / "names.txt"
    names.write_text("\n".join(data[at:at + 12].decode("cp437").strip()
                               for at in range(144, len(data), 48 * 7)) + "\n")
    log = work / "DOWNLOAD.TXT"
    subprocess.run([sys.executable, ROOT / "bench" / "gen_log.py", "--lines", "60000", "--files",
                    "20000", "--names-from", names, "--out", log], check=True)
    # More names than the database holds: new records in every class too.
    subprocess.run([sys.executable, ROOT / "bench" / "gen_log.py", "--lines", "20000", "--files",
                    "8000", "--start", "2026-01-01", "--days", "30", "--seed", "5", "--out", log,
                    "--append"], check=True)
    return data, log.read_bytes()


def fresh_board(tmp_path, inputs, name):
    board = make_board(tmp_path / name)
    old, log = inputs
    (board.door_dir / "KORVA.DAT").write_bytes(old)
    board.transfer_log.write_bytes(log)
    return board


def test_killed_runs_leave_old_or_new(tmp_path, inputs):
    old, log = inputs
    board = fresh_board(tmp_path, inputs, "reference")
    kvdbm(board, "/UPDATE", "/EVENT")
    new = (board.door_dir / "KORVA.DAT").read_bytes()
    assert new != old and len(new) > len(old)

    dat = lambda b: b.door_dir / "KORVA.DAT"  # noqa: E731
    tmp = lambda b: b.door_dir / "KORVA.TMP"  # noqa: E731

    def size(path):
        try:
            return path.stat().st_size
        except FileNotFoundError:
            return -1

    # Moments to kill at, as the run itself marks them, polled as fast as we
    # can: the files it makes, and how much it has read (the update reads the
    # log, the rewrite the old database; the backup is a link of it and reads
    # nothing). No moment is a time, which a fast machine would pass by.
    reads = len(old) + len(log)
    moments = [
        ("at start", lambda b, pid: True),
        ("while backing up", lambda b, pid: size(b.door_dir / "KORVA.BAK") > 0),
        ("backup made", lambda b, pid: size(b.door_dir / "KORVA.BAK") == len(old)),
        ("work file created", lambda b, pid: size(tmp(b)) >= 0),
        ("work file half written", lambda b, pid: size(tmp(b)) >= len(new) // 2),
        ("work file complete", lambda b, pid: size(tmp(b)) >= len(new)),
        ("after the rename", lambda b, pid: size(tmp(b)) < 0 and size(dat(b)) == len(new)),
    ] + [(f"{share:.0%} read", lambda b, pid, share=share: bytes_read(pid) >= share * reads)
         for share in (0.1, 0.3, 0.5, 0.7, 0.9)]
    hit = {}
    for i, (what, reached) in enumerate(moments):
        board = fresh_board(tmp_path, inputs, f"kill{i}")
        process = start_kvdbm(board, "/UPDATE", "/EVENT")
        while process.poll() is None and not reached(board, process.pid):
            pass
        hit[what] = process.poll() is None
        process.send_signal(signal.SIGKILL)
        process.wait()
        left = dat(board).read_bytes()
        assert left == old or left == new, what
        # The next run completes from whatever was left.
        kvdbm(board, "/UPDATE", "/EVENT")
        assert dat(board).read_bytes() == new, what
        assert not tmp(board).exists(), what
        assert not (board.door_dir / "KORVA.DBM").exists(), what
    # The moments caught the run still working (the rename may be its last
    # step before it ends).
    assert sum(hit.values()) >= len(hit) - 1, hit


def test_full_disk_leaves_the_database(tmp_path, inputs):
    old, _ = inputs
    for limit in (20_000, len(old) + 4096):
        board = fresh_board(tmp_path, inputs, f"full{limit}")

        def starve(limit=limit):
            # Writes past the limit fail (EFBIG) instead of killing the run.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        kvdbm(board, "/UPDATE", "/EVENT", "/NOBAK", preexec_fn=starve)
        assert (board.door_dir / "KORVA.DAT").read_bytes() == old, limit
        assert not (board.door_dir / "KORVA.TMP").exists(), limit
        assert not (board.door_dir / "KORVA.DBM").exists(), limit
        assert caller_log_lines(board)[-1] == (
            f"Error 61 (disk full): cannot write {board.door_dir}/KORVA.TMP"), limit
