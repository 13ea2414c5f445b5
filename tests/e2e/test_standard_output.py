"""What the programs print outside a session (--help, --version, kvconf's
text) to a standard output that cannot take it, a full disk as /dev/full
stands for: the run fails with status 1 and a line, never reports success
over a text that did not arrive."""

import subprocess

import pytest

import harness
from board_builder import Board


@pytest.fixture(scope="module")
def config_file(tmp_path_factory):
    board = Board(tmp_path_factory.mktemp("b") / "b")
    board.write()
    return board.config_path


@pytest.mark.parametrize("program, words, line", [
    ("korva", ["--help"], "korva: the text could not be written to standard output"),
    ("korva", ["--version"], "korva: the text could not be written to standard output"),
    ("kvdbm", ["--help"], "kvdbm: the text could not be written to standard output"),
    ("kvdbm", ["--version"], "kvdbm: the text could not be written to standard output"),
    ("kvconf", ["--help"], "kvconf: cannot write to standard output"),
    ("kvconf", ["--version"], "kvconf: cannot write to standard output"),
    ("kvconf", ["show", None], "kvconf: cannot write to standard output"),
])
def test_a_full_standard_output_fails_the_run(tmp_path, config_file, program, words, line):
    args = [str(harness.program(program))] + [w or str(config_file) for w in words]
    with open("/dev/full", "wb") as full:
        done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=full,
                              stderr=subprocess.PIPE, cwd=tmp_path, timeout=10)
    assert done.returncode == 1
    assert done.stderr.decode().splitlines() == [line]
