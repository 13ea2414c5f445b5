"""What the benchmarks share.

Cores: every benchmark takes --cores (a list such as 12,13 or 12-13; by
default the cores this process may use, its affinity mask) and runs the
program and its baseline on those same cores. A row that says "1 core" runs
both on the first of them.

Timing: a command is timed as a whole process, wall clock against wall
clock, with its processor time (user + system) from wait4's resource usage.
Its peak resident memory is the process's own too, taken by /usr/bin/time in
one more run: the peak that wait4 reports for a child of this script starts
from this script's own size (fork carries it into the child, and exec keeps
the larger). A figure is the best of a few runs, with the range of all of
them beside it.

The machine: the load average is printed beside each table, and a warning
when the machine was busy: when others used the given cores while the runs
were timed (from /proc/stat, less the runs' own processor time), or when the
load average says the rest of the machine was loaded.

Also the board whose KORVA.DAT and DOWNLOAD.TXT each kvdbm run starts from.
"""
import datetime
import os
import resource
import shutil
import struct
import subprocess
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


# Cores ---------------------------------------------------------------------

def parse_cores(text):
    """'12,13', '12-13' or '0,4-6' as a sorted list of processor numbers."""
    cores = set()
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            low, high = part.split("-")
            cores.update(range(int(low), int(high) + 1))
        elif part:
            cores.add(int(part))
    usable = os.sched_getaffinity(0)
    if not cores or not cores <= usable:
        raise ValueError(f"cores {text}: this run may use {sorted(usable)}")
    return sorted(cores)


class Cores:
    """The processors a benchmark runs its commands on."""

    def __init__(self, cores):
        self.list = list(cores)

    @classmethod
    def usable(cls):
        return cls(sorted(os.sched_getaffinity(0)))

    def __len__(self):
        return len(self.list)

    def text(self):
        return ",".join(str(c) for c in self.list)

    def describe(self):
        n = len(self.list)
        return f"{n} core{'s' if n != 1 else ''} ({self.text()})"

    def one(self):
        """The first of them, for a row that runs on one core."""
        return Cores(self.list[:1])

    def rest(self):
        """The others, for a helper that must not take the program's core
        (the same core when there is only one)."""
        return Cores(self.list[1:] or self.list)

    def taskset(self):
        """The command prefix that pins a command started elsewhere."""
        return ["taskset", "-c", self.text()]

    def pin(self):
        os.sched_setaffinity(0, self.list)


def add_cores_switch(parser):
    parser.add_argument("--cores", type=parse_cores, default=sorted(os.sched_getaffinity(0)),
                        help="processors for the program and its baseline, e.g. 12,13 "
                             "(default: those this run may use)")


# The machine ---------------------------------------------------------------

def core_ticks(cores):
    """Busy and total clock ticks of each of `cores` so far (/proc/stat)."""
    busy = total = 0
    wanted = {f"cpu{c}" for c in cores}
    with open("/proc/stat") as f:
        for line in f:
            fields = line.split()
            if fields and fields[0] in wanted:
                values = [int(v) for v in fields[1:9]]
                idle = values[3] + values[4]  # idle, iowait
                busy += sum(values) - idle
                total += sum(values)
    return busy, total


def own_cpu():
    """Processor seconds this script has used so far."""
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


class Machine:
    """What else the machine did while the given cores were timed."""

    TICK = os.sysconf("SC_CLK_TCK")

    def __init__(self, cores):
        self.cores = cores
        self.timed_wall = 0.0     # seconds the runs took, summed
        self.timed_cpu = 0.0      # processor seconds the runs used
        self.busy_seconds = 0.0   # processor seconds the cores were busy meanwhile
        self.start_load = os.getloadavg()
        self.highest_load = self.start_load[0]

    def before(self):
        self._ticks = core_ticks(self.cores.list)
        self._own = own_cpu()

    def after(self, wall, cpu):
        """A run of `wall` seconds that used `cpu` processor seconds; what
        this script used meanwhile (a caller it plays) is the run's too."""
        busy, _ = core_ticks(self.cores.list)
        cpu += own_cpu() - self._own
        self.busy_seconds += (busy - self._ticks[0]) / self.TICK
        self.timed_wall += wall
        self.timed_cpu += cpu
        self.highest_load = max(self.highest_load, os.getloadavg()[0])

    def others_share(self):
        """The share of the given cores others used while runs were timed
        (clock ticks are 10 ms: a rough figure over short runs)."""
        if self.timed_wall <= 0:
            return 0.0
        others = max(0.0, self.busy_seconds - self.timed_cpu)
        return others / (self.timed_wall * len(self.cores))

    def note(self):
        """The load beside a table, and a warning when the machine was busy."""
        now = os.getloadavg()
        processors = os.cpu_count()
        lines = [f"load average {self.start_load[0]:.2f} at the start, {now[0]:.2f} / "
                 f"{now[1]:.2f} / {now[2]:.2f} at the end (1 / 5 / 15 min), highest "
                 f"{self.highest_load:.2f}; {processors} processors; runs on "
                 f"{self.cores.describe()}, others used {100 * self.others_share():.0f}% "
                 "of them meanwhile"]
        free = processors - len(self.cores)
        if self.others_share() > 0.05:
            lines.append("WARNING: the machine was busy: other processes ran on the given cores "
                         "while the runs were timed; the figures are not those of an idle machine")
        elif self.highest_load > max(1.0, 0.5 * free):
            lines.append("WARNING: the machine was busy (load average above half of the other "
                         "processors): memory and caches were shared; the figures are not those "
                         "of an idle machine")
        return "\n".join(lines)


# Timing --------------------------------------------------------------------

class Run:
    """One timed run: wall and processor seconds, peak resident MB."""

    def __init__(self, wall, cpu, peak_mb):
        self.wall, self.cpu, self.peak_mb = wall, cpu, peak_mb


PEAK_MARK = "korva-bench-peak-kb"


def run(cmd, cores, cwd=None, env=None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        machine=None, peak=False):
    """Runs `cmd` on `cores` to its end: its wall and processor seconds (from
    wait4). With `peak`, under /usr/bin/time for the peak memory (the wall
    time then includes that of /usr/bin/time); else the peak is None."""
    cmd = [str(c) for c in cmd]
    if peak:
        cmd = ["/usr/bin/time", "-f", PEAK_MARK + " %M", *cmd]
    if machine:
        machine.before()
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, preexec_fn=cores.pin)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    error = proc.stderr.read()
    proc.stderr.close()
    if proc.returncode != 0:
        raise RuntimeError(f"{cmd} failed with {proc.returncode}: {error.decode()[-300:]}")
    cpu = usage.ru_utime + usage.ru_stime
    if machine:
        machine.after(wall, cpu)
    peak_mb = None
    if peak:
        lines = [line for line in error.decode().splitlines() if line.startswith(PEAK_MARK)]
        peak_mb = int(lines[-1].split()[1]) / 1024
    return Run(wall, cpu, peak_mb)


class Series:
    """The runs of one figure; the peak memory of a run of its own, or of
    the runs when they took it."""

    def __init__(self, runs, peak_mb=None):
        self.runs = runs
        self._peak = peak_mb

    @property
    def best(self):
        return min(self.runs, key=lambda r: r.wall)

    @property
    def wall(self):
        return self.best.wall

    @property
    def cpu(self):
        return min(r.cpu for r in self.runs)

    @property
    def peak_mb(self):
        if self._peak is not None:
            return self._peak
        peaks = [r.peak_mb for r in self.runs if r.peak_mb is not None]
        return max(peaks) if peaks else None

    def spread(self):
        walls = [r.wall for r in self.runs]
        return f"{min(walls):.3f}-{max(walls):.3f}"


def repeat(times, prepare, once):
    """`once()` (a Run) `times` times, each after `prepare()`."""
    runs = []
    for _ in range(times):
        prepare()
        runs.append(once())
    return Series(runs)


def best(times, prepare, cmd, cores, machine=None, **kw):
    """The runs of `cmd` on `cores`, each after `prepare()`, and one more
    for the peak memory."""
    series = repeat(times, prepare, lambda: run(cmd, cores, machine=machine, **kw))
    prepare()
    series._peak = run(cmd, cores, peak=True, **kw).peak_mb
    return series


def nothing():
    pass


def warm(*paths):
    """Reads files into the page cache."""
    for p in paths:
        with open(p, "rb") as f:
            while f.read(1 << 24):
                pass


# Tables --------------------------------------------------------------------

class Table:
    """Rows of a figure against its baseline, with the goal beside it."""

    def __init__(self, title, machine):
        self.title, self.machine, self.rows = title, machine, []

    def add(self, what, measured, baseline_name, baseline, goal, note=""):
        ratio = measured.wall / baseline.wall
        cpu = measured.cpu / baseline.cpu if baseline.cpu > 0 else float("inf")
        verdict = "met" if ratio <= goal * 1.0005 else f"MISSED by {ratio / goal:.2f}x"
        line = (f"{what:58s} {ratio:6.2f} (goal {goal:<4}) {verdict:16s} | {measured.wall:7.3f} s"
                f" [{measured.spread()}] vs {baseline_name} {baseline.wall:7.3f} s"
                f" [{baseline.spread()}] | cpu ratio {cpu:5.2f} | {measured.peak_mb or 0:6.1f} MB"
                + (f" | {note}" if note else ""))
        self.rows.append(line)
        print(line, flush=True)
        return ratio

    def text(self):
        return "\n".join([self.title, *self.rows, self.machine.note()])


# Boards --------------------------------------------------------------------

def forget_short_root(board):
    """Removes the short name in /tmp a board_builder Board made for its
    root (host files must name paths of at most a few characters): the link
    alone. The link stands in /tmp itself, so its directory is no board's to
    remove."""
    from board_builder import remove_aliases  # tools/ is on the path of every benchmark
    if board.host_root != str(board.root):
        remove_aliases(board.root)


class ManagerBoard:
    """The door directory of a board (tools/board_builder.py) that kvdbm runs
    in, headless."""

    def __init__(self, board):
        self.board = board
        self.door = board.door_dir
        self.dat = board.door_dir / "KORVA.DAT"
        self.env = board.env(KORVA_CONSOLE="none")

    def kvdbm(self, *switches):
        return [self.board.kvdbm, *switches]

    def use_log(self, path):
        """DOWNLOAD.TXT is `path`."""
        self.board.transfer_log.unlink(missing_ok=True)
        self.board.transfer_log.symlink_to(path)

    def clean(self):
        for name in ("KORVA.DAT", "KORVA.BAK", "KORVA.TMP", "KORVABAK.TMP"):
            (self.door / name).unlink(missing_ok=True)

    def stored(self, source, backup=False):
        """A prepare step: KORVA.DAT a fresh copy of `source`; with `backup`,
        KORVA.BAK another (the last run's backup, which a run with the
        backup replaces, as every day's run after the first does)."""
        def put():
            self.clean()
            shutil.copy(source, self.dat)
            if backup:
                shutil.copy(source, self.door / "KORVA.BAK")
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
