"""Fixtures for the end-to-end scenarios: the built programs, a session
starter that always cleans up, and a board made by the board builder."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

# The helpers of the scenarios, imported by name from every test file: this
# folder's (harness, kvdbm_runs, manager_board) and tools/board_builder.
HERE = Path(__file__).resolve().parent
for folder in (HERE, HERE.parents[1] / "tools"):
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))

import board_builder  # noqa: E402
import harness  # noqa: E402


def _need(name):
    path = harness.program(name)
    if not path.exists():
        pytest.fail(f"{path} is not built (set KORVA_BUILD or build the debug preset)")
    return path


@pytest.fixture
def korva():
    return _need("korva")


@pytest.fixture
def link_echo():
    return _need("link_echo")


@pytest.fixture
def sessions(tmp_path):
    """start(args, transport=..., ...) -> harness.Session; every session is
    ended when the test ends, and its standard error goes to a log file."""
    started = []

    def start(args, **kw):
        kw.setdefault("log", str(tmp_path / f"run{len(started)}.log"))
        session = harness.start(args, **kw)
        started.append(session)
        return session

    yield start
    for session in started:
        session.close()


@pytest.fixture(params=harness.TRANSPORTS)
def transport(request):
    return request.param


def pytest_configure(config):
    # The scenarios' directories go under the build, not /tmp, each run its
    # own (two runs of one tree may overlap); a run that passes takes its
    # own away.
    if not config.option.basetemp:
        runs = harness.build_dir() / "e2e-tmp"
        runs.mkdir(parents=True, exist_ok=True)
        config.option.basetemp = str(runs / str(os.getpid()))
        config.korva_own_basetemp = True
    config.addinivalue_line(
        "markers", "damaged_database: the test breaks KORVA.DAT on purpose (its databases are "
        "not held to the format's rules afterwards)")


def pytest_sessionfinish(session, exitstatus):
    # The short links in /tmp that name the run's boards go with it.
    if session.config.option.basetemp:
        board_builder.remove_aliases(session.config.option.basetemp)
    if getattr(session.config, "korva_own_basetemp", False) and exitstatus == 0:
        shutil.rmtree(session.config.option.basetemp, ignore_errors=True)


@pytest.fixture(autouse=True)
def databases_left_are_sound(request, tmp_path):
    """Every KORVA.DAT a test leaves in its directory (what the update, the
    purge and the door's boards produced) must pass kvdbm /CHECK, unless the
    test broke it on purpose."""
    yield
    if request.node.get_closest_marker("damaged_database"):
        return
    kvdbm = harness.program("kvdbm")
    for database in sorted(tmp_path.rglob("KORVA.DAT")):
        if not database.is_file() or database.stat().st_size == 0:
            continue
        check = subprocess.run([str(kvdbm), "/CHECK"], cwd=database.parent, capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=120)
        if check.returncode != 0:
            pytest.fail(f"{database} is not sound:\n{check.stdout.decode(errors='replace')}"
                        f"{check.stderr.decode(errors='replace')}")
