"""Runs the built kvdbm on a board made by the board builder, headless, and
reads KORVA.DAT back."""

import os
import struct
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "bench"))

from board_builder import Board  # noqa: E402


def make_board(tmp_path, **write):
    board = Board(tmp_path / "board")
    board.write(**write)
    return board


def kvdbm(board, *switches, preexec_fn=None, timeout=60):
    """Runs kvdbm in the door's directory with no console; returns the
    completed process."""
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir,
                          env=board.env(KORVA_CONSOLE="none"), capture_output=True,
                          timeout=timeout, preexec_fn=preexec_fn)


def start_kvdbm(board, *switches):
    return subprocess.Popen([board.kvdbm, *switches], cwd=board.door_dir,
                            env=board.env(KORVA_CONSOLE="none"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def records(data):
    """(name, uploader, uploadDate, downloadCount, lastDownloadDate) of each
    record, texts trimmed."""
    out = []
    for at in range(144, len(data) - 47, 48):
        name, uploader, up, count, last = struct.unpack_from("<12s25shih", data, at)
        out.append((name.decode("cp437").strip(), uploader.decode("cp437").strip("\0 "),
                    up, count, last))
    return out


def header(data):
    fields = struct.unpack_from("<h28i4xhhii", data, 0)
    return {"formatVersion": fields[0], "classEnd": list(fields[1:29]),
            "firstTransferDate": fields[29], "lastTransferDate": fields[30],
            "logOffset": fields[31], "lastTransferTime": fields[32]}


def caller_log_lines(board):
    path = board.caller_log
    text = path.read_bytes().decode("cp437") if path.exists() else ""
    return [line.strip() for line in text.split("\r\n") if line.strip() and "*****" not in line]
