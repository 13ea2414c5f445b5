"""kvdbm /DEAD:N on generated boards and on the sample board: the files of the
conferences and locations /PURGE walks (its skip list too) that nobody fetched
for more than N days, oldest first, as the records and the disk say."""

import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

import board_builder
import harness
from board_builder import Board, Conference, Transfer

TODAY = datetime.date.today()


def ago(days):
    return (TODAY - datetime.timedelta(days=days)).strftime("%m-%d-%y")


def iso_ago(days):
    return (TODAY - datetime.timedelta(days=days)).isoformat()


def run(board, *switches, preexec_fn=None):
    return subprocess.run([board.kvdbm, *switches], cwd=board.door_dir, env=board.env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                          preexec_fn=preexec_fn)


def generated_board(root):
    """Conference 0 lists area A, conference 1 area B and a path index file
    naming a file of area D, conference 2 (skipped) area C."""
    board = Board(root)
    board.areas = ["A", "B", "C", "D"]
    pcb = board.host_path("pcb")
    board.write(
        conferences=[Conference(pcb + "/DLPATH0.LST"), Conference(pcb + "/DLPATH1.LST"),
                     Conference(pcb + "/DLPATH2.LST")],
        path_list=[board.area_path("A")],
        host={108: "2"},
        config={"purgeSkipConferences": "2"},
        transfers=[Transfer("U", "ANN", ago(400), "10:00", "OLD.ZIP"),
                   Transfer("D", "BOB", ago(300), "10:00", "OLD.ZIP"),
                   Transfer("D", "BOB", ago(300), "11:00", "GONE.ZIP"),
                   Transfer("U", "ANN", ago(200), "10:00", "UPONLY.ZIP"),
                   Transfer("D", "BOB", ago(5), "10:00", "new.zip")])
    board.write_path_list([board.area_path("B"), "%" + pcb + "/FILES.IDX"], name="DLPATH1.LST")
    board.write_path_list([board.area_path("C")], name="DLPATH2.LST")
    board.write_path_index("FILES.IDX", [("INDEXED.ZIP", 0)], [board.area_path("D")])
    board.add_file("OLD.ZIP", b"o" * 10, area="A")
    board.add_file("NEW.ZIP", b"n" * 20, area="A")     # the log names it in small letters
    two_years_ago = (TODAY - datetime.timedelta(days=800)).timetuple()[:6]
    board.add_file("NOLOG.TXT", b"x" * 3, area="A", mtime=two_years_ago)
    board.add_file("TODAY.ZIP", b"t" * 5, area="A")    # uploaded a minute ago, not yet counted
    board.add_file("UPONLY.ZIP", b"u" * 40, area="B")
    board.add_file("SKIPPED.ZIP", b"s", area="C")
    board.add_file("INDEXED.ZIP", b"i" * 7, area="D", mtime=two_years_ago)
    board.add_file("NOTINDEX.ZIP", b"z", area="D")      # in D, which only the index names
    (board.files_dir / "A" / "SUBDIR").mkdir()
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    return board


def test_dead_files_of_a_generated_board(tmp_path):
    board = generated_board(tmp_path / "b")
    before = sorted(p.name for p in board.door_dir.iterdir())
    out = run(board, "/DEAD:100")
    assert (out.returncode, out.stderr) == (0, b"")
    a, b, d = (board.area_path(x) for x in "ABD")
    assert out.stdout.decode().splitlines() == [
        f"NOLOG.TXT\t3\tnever\t{a}",
        f"INDEXED.ZIP\t7\tnever\t{d}",
        f"OLD.ZIP\t10\t{iso_ago(300)}\t{a}",
        f"UPONLY.ZIP\t40\t{iso_ago(200)}\t{b}",
        "4 files, 60 bytes"]
    assert sorted(p.name for p in board.door_dir.iterdir()) == before  # no marker, nothing new

    # Every file is older than -1 days; none but the never named is older than 400.
    everything = run(board, "/DEAD:0").stdout.decode().splitlines()
    assert everything[-1] == "5 files, 80 bytes" and f"NEW.ZIP\t20\t{iso_ago(5)}\t{a}" in everything
    assert run(board, "/DEAD:400").stdout.decode().splitlines()[-1] == "2 files, 10 bytes"


def test_dead_files_of_the_sample_board(tmp_path):
    root = tmp_path / "sample"
    subprocess.run([sys.executable, str(harness.ROOT / "sample" / "make_board.py"), str(root)],
                   check=True, capture_output=True)
    board = Board(root)
    assert run(board, "/UPDATE", "/EVENT").returncode == 0
    out = run(board, "/DEAD:0")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.decode().splitlines()
    on_disk = {p.name: p.stat().st_size for p in board.files_dir.rglob("*") if p.is_file()}
    listed = {line.split("\t")[0]: int(line.split("\t")[1]) for line in lines[:-1]}
    assert listed == on_disk
    assert lines[-1] == f"{len(on_disk)} files, {sum(on_disk.values())} bytes"
    # The dates are the records' last downloads, else their uploads.
    files = {f["name"]: f for f in json.loads(run(board, "/EXPORT:JSON").stdout)["files"]}
    for line in lines[:-1]:
        name, _, shown, _ = line.split("\t")
        record = files.get(name)
        assert shown == ((record["lastDownload"] or record["uploaded"]) if record else "never")
    dates = [line.split("\t")[2] for line in lines[:-1]]
    assert dates == sorted(dates, key=lambda d: (d != "never", d))


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to become another user")
def test_a_location_that_cannot_be_read_is_named_and_fails_the_run():
    root = Path(tempfile.mkdtemp(dir="/tmp"))  # a place another user may enter
    try:
        os.chmod(root, 0o755)
        board = generated_board(root / "b")
        for path in [root, *root.rglob("*")]:
            os.chmod(path, 0o755 if path.is_dir() else 0o644)
        os.chmod(board.files_dir / "B", 0o000)
        nobody = lambda: (os.setgid(65534), os.setuid(65534))  # noqa: E731
        out = run(board, "/DEAD:100", preexec_fn=nobody)
        assert out.returncode == 1
        assert out.stderr.decode() == (
            f"kvdbm: Error 75 (permission denied): cannot read {board.area_path('B')}\n")
        assert "UPONLY.ZIP" not in out.stdout.decode()
        assert out.stdout.decode().splitlines()[-1] == "3 files, 20 bytes"
    finally:
        os.chmod(root / "b" / "files" / "B", 0o755)
        board_builder.remove_aliases(root)
        shutil.rmtree(root)


def guide_recipe():
    """The guide's recipe that moves the files of /DEAD:730 to an archive."""
    guide = (harness.ROOT / "docs" / "sysop-guide.md").read_text()
    start = guide.index("    kvdbm /DEAD:730 |")
    lines = []
    for line in guide[start:].splitlines():
        if not line.startswith("    "):
            break
        lines.append(line[4:])
    return "\n".join(lines)


def test_the_guides_archive_recipe_leaves_todays_uploads(tmp_path):
    """A file put into an area a minute ago, which no log line names yet, is
    no dead file: the guide's `mv` recipe, run as it stands from the board's
    directory, moves only what nobody fetched for two years."""
    board = generated_board(tmp_path / "b")
    archive = tmp_path / "archive"
    archive.mkdir()
    recipe = guide_recipe().replace("/srv/archive/", f"{archive}/")
    assert "mv --" in recipe
    env = board.env(PATH=f"{harness.build_dir()}:{os.environ['PATH']}")
    done = subprocess.run(["/bin/bash", "-c", recipe], cwd=board.door_dir, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    assert (done.returncode, done.stderr) == (0, b"")
    assert sorted(p.name for p in archive.iterdir()) == ["INDEXED.ZIP", "NOLOG.TXT"]
    assert (board.files_dir / "A" / "TODAY.ZIP").exists()
    assert (board.files_dir / "A" / "OLD.ZIP").exists()  # fetched 300 days ago
