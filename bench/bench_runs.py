"""What the benchmarks of kvdbm share: timing a command with its peak memory,
the best of a few runs, and a board whose KORVA.DAT and DOWNLOAD.TXT each
run starts from."""
import datetime
import os
import shutil
import struct
import subprocess
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def timed(cmd, cwd=None, env=None):
    """Wall seconds and peak resident MB of one run (the peak by
    /usr/bin/time; 0 for a shell command line)."""
    shell = isinstance(cmd, str)
    rss = Path("/tmp/kvbench.%d.rss" % os.getpid())
    wrapped = cmd if shell else ["/usr/bin/time", "-f", "%M", "-o", str(rss), *cmd]
    start = time.perf_counter()
    done = subprocess.run(wrapped, cwd=cwd, env=env, shell=shell, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{cmd} failed with {done.returncode}: {done.stderr.decode()[-300:]}")
    peak = 0.0 if shell else int(rss.read_text().split()[-1]) / 1024
    return elapsed, peak


def best(repeat, prepare, cmd, **kw):
    """The fastest of `repeat` runs, each after `prepare()`, with the peak
    memory of that run."""
    runs = []
    for _ in range(repeat):
        prepare()
        runs.append(timed(cmd, **kw))
    return min(runs)


class ManagerBoard:
    """The door directory of a board (tools/board_builder.py) that kvdbm runs
    in, headless."""

    def __init__(self, board):
        self.board = board
        self.door = board.door_dir
        self.dat = board.door_dir / "KORVA.DAT"
        self.env = board.env(KORVA_CONSOLE="none")

    def kvdbm(self, *switches, prefix=()):
        return [*prefix, self.board.kvdbm, *switches]

    def use_log(self, path):
        """DOWNLOAD.TXT is `path`."""
        self.board.transfer_log.unlink(missing_ok=True)
        self.board.transfer_log.symlink_to(path)

    def clean(self):
        for name in ("KORVA.DAT", "KORVA.BAK", "KORVA.TMP"):
            (self.door / name).unlink(missing_ok=True)

    def stored(self, source):
        """A prepare step: KORVA.DAT a fresh copy of `source`."""
        def put():
            self.clean()
            shutil.copy(source, self.dat)
            os.sync()  # the copy's writes are not the measured run's
        return put


def incremental_inputs(database, names, log, stored, new_lines):
    """From `database` (bench/gen_database.py) and its `names`: `log`, with
    lines counted before (2023) and `new_lines` new ones (2024; nine in ten
    name stored files), and `stored`, the database having counted the first
    part (its header's dates and logOffset, written as an older version
    writes them: no fingerprint, so a run goes on by the date test)."""
    gen = ["/usr/bin/python3", str(HERE / "gen_log.py")]
    subprocess.run([*gen, "--lines", "20000", "--files", "5000", "--start", "2023-01-01",
                    "--days", "300", "--names-from", names, "--out", log], check=True)
    counted = Path(log).stat().st_size
    subprocess.run([*gen, "--lines", str(new_lines * 9 // 10), "--files", str(new_lines // 4),
                    "--start", "2024-01-01", "--days", "30", "--names-from", names, "--seed", "3",
                    "--out", log, "--append"], check=True)
    subprocess.run([*gen, "--lines", str(new_lines // 10), "--files", str(new_lines // 40),
                    "--start", "2024-02-01", "--days", "10", "--seed", "4", "--out", log,
                    "--append"], check=True)
    data = bytearray(Path(database).read_bytes())
    last_day = (datetime.date(2023, 12, 31) - datetime.date(1979, 12, 31)).days
    struct.pack_into("<hhii", data, 118, 5115, last_day, counted, 0)
    data[130:144] = bytes(14)
    Path(stored).write_bytes(bytes(data))
