"""kvconf: KORVA.CNF to text and back, on the built tool."""

import subprocess
import tempfile
from pathlib import Path

import pytest

import board_builder
import harness


@pytest.fixture
def kvconf():
    path = harness.program("kvconf")
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return str(path)


def run(*args, **kw):
    return subprocess.run([str(a) for a in args], capture_output=True, **kw)


def show(kvconf, path):
    result = run(kvconf, "show", path)
    assert result.returncode == 0, result.stderr
    return result.stdout


def values(text):
    return dict(line.split(" = ", 1) for line in text.decode("cp437").splitlines()
                if line and not line.startswith("#"))


def test_written_fields_read_back_with_comments(kvconf, tmp_path):
    text = tmp_path / "korva.txt"
    text.write_text("# my board\ndatabaseType = 3\nconfigFormat = 20\n"
                    "transferLogPath = C:\\PCB\\MAIN\\DOWNLOAD.TXT\n"
                    "hiddenUploaderConferences = 1,5-9,12\n")
    cnf = tmp_path / "KORVA.CNF"
    assert run(kvconf, "write", text, cnf).returncode == 0
    data = cnf.read_bytes()
    assert len(data) == 1125
    assert data[21] == 3 and data[0:2] == b"\x14\x00"
    assert data[34:75].rstrip() == b"C:\\PCB\\MAIN\\DOWNLOAD.TXT"
    shown = show(kvconf, cnf)
    assert values(shown)["transferLogPath"] == "C:\\PCB\\MAIN\\DOWNLOAD.TXT"
    assert b"\n# prompt of the command loop" in shown
    # Every field is named, so the shown text is a complete settings file.
    assert len(values(shown)) == 24


def test_round_trip_keeps_every_byte_of_an_existing_file(kvconf, tmp_path):
    cnf = tmp_path / "KORVA.CNF"
    # Any bytes in the reserved positions; the fields hold values the
    # programs take.
    noise = bytearray((i * 37 + 11) % 256 for i in range(1400))
    noise[0:2], noise[8], noise[9], noise[20], noise[21] = b"\x16\x00", 1, 2, 0, 3
    original = bytes(noise)
    cnf.write_bytes(original)
    text = tmp_path / "shown.txt"
    text.write_bytes(show(kvconf, cnf))
    assert run(kvconf, "write", text, cnf).returncode == 0
    assert cnf.read_bytes() == original
    # A changed field changes only its own bytes.
    text.write_bytes(text.read_bytes().replace(b"\ndatabaseType = ", b"\ndatabaseType = 2\n#"))
    assert run(kvconf, "write", text, cnf).returncode == 0
    changed = cnf.read_bytes()
    assert changed[21] == 2
    assert changed[:21] + changed[22:] == original[:21] + original[22:]


@pytest.mark.parametrize("line, message", [
    ("databaseType = 300", "line 2: databaseType must be a number 1 to 3 (1 transfer log only, "
                           "2 transfer database only, 3 database plus the newer log), not 300"),
    ("extensionOverride = TOOLONG", "line 2: extensionOverride holds at most 3 characters"),
    ("databasetype = 3", "line 2: unknown field \"databasetype\""),
])
def test_bad_text_is_refused_and_the_file_left_alone(kvconf, tmp_path, line, message):
    cnf = tmp_path / "KORVA.CNF"
    cnf.write_bytes(b"\x14\x00" + bytes(1123))
    text = tmp_path / "bad.txt"
    text.write_text(f"configFormat = 21\n{line}\n")
    result = run(kvconf, "write", text, cnf)
    assert result.returncode == 1
    assert message in result.stderr.decode()
    assert cnf.read_bytes() == b"\x14\x00" + bytes(1123)


def test_board_builder_writes_its_configuration_through_kvconf(kvconf, tmp_path):
    board = board_builder.Board(tmp_path / "board")
    board.write(config={"databaseType": 1, "commandPrompt": "Command (100%)?"})
    shown = values(show(kvconf, board.config_path))
    assert shown["databaseType"] == "1"
    assert shown["commandPrompt"] == "Command (100%25)?"
    assert shown["transferLogPath"] == board.host_path("pcb", "DOWNLOAD.TXT")
    assert len(shown["transferLogPath"]) <= 41


def test_help_version_and_failures_the_linux_way(kvconf, tmp_path):
    for word, expected in [("--help", "usage: kvconf show KORVA.CNF"),
                           ("--version", "kvconf (KORVA) 2.2")]:
        result = run(kvconf, word)
        assert result.returncode == 0
        assert result.stdout.decode().startswith(expected)
    assert run(kvconf).returncode == 2
    result = run(kvconf, "show", tmp_path / "NONE.CNF")
    assert result.returncode == 1
    assert result.stderr.decode().splitlines() == [
        f"kvconf: cannot read {tmp_path / 'NONE.CNF'} (No such file or directory)"]


def test_a_new_file_from_a_few_lines_is_one_both_programs_take(kvconf, tmp_path, sessions):
    """The paths and nothing else, in a text an editor saved: the new
    KORVA.CNF has the current format and a usual board's settings; kvdbm
    builds the database from it and the door starts on it."""
    board = board_builder.Board(tmp_path / "b")
    board.add_file("A.ZIP", b"a" * 10)
    board.write(transfers=[board_builder.Transfer("U", "ANN", "11-20-25", "21:40", "A.ZIP")])
    cnf = board.door_dir / "KORVA.CNF"
    cnf.unlink()
    text = tmp_path / "min.txt"
    text.write_bytes(b"\xef\xbb\xbftransferLogPath = " + board.host_path("pcb", "DOWNLOAD.TXT").encode()
                     + b"\r\nmanagerLogPath = " + board.host_path("pcb", "DOWNLOAD.TXT").encode()
                     + b"\r\nhostConfigPath = " + board.host_path("node", "PCBOARD.DAT").encode())
    assert run(kvconf, "write", text, cnf).returncode == 0
    shown = values(show(kvconf, cnf))
    assert (shown["configFormat"], shown["databaseType"]) == ("20", "3")
    update = run(board.kvdbm, "/UPDATE", "/EVENT", cwd=board.door_dir, env=board.env(),
                 stdin=subprocess.DEVNULL)
    assert update.returncode == 0, update.stderr
    s = sessions([board.korva, str(cnf), "/L"], env=board.env(), console=False)
    s.wait_for("Command?")
    s.keys("\r")
    assert s.wait_exit(5) == 0


def test_what_is_no_korva_cnf_is_said_to_be_none(kvconf, tmp_path):
    text = tmp_path / "korva.txt"
    text.write_text("# my board\ndatabaseType = 3\n")
    short = tmp_path / "SHORT.CNF"
    short.write_bytes(b"\x14\x00" + bytes(98))
    for path, reason in ((text, "is a text file, not a KORVA.CNF: kvconf write turns such a "
                                "text into one"),
                         (short, "is 100 bytes, not a KORVA.CNF (1125 bytes or more)")):
        result = run(kvconf, "show", path)
        assert (result.returncode, result.stdout) == (1, b"")
        assert result.stderr.decode() == f"kvconf: {path} {reason}\n"


def test_init_names_a_path_too_long_for_its_field_and_the_way_around(kvconf, tmp_path):
    """A board whose host directory has a long path: init says which field
    cannot hold it, its limit, and how to name the file by a shorter path;
    through a symbolic link it writes the file."""
    door = tmp_path / "door"
    door.mkdir()
    host = tmp_path / ("a-rather-long-name-of-the-host-directory-" + "x" * 20)
    host.mkdir()
    (host / "DOWNLOAD.TXT").write_bytes(b"")
    (host / "PCBOARD.DAT").write_bytes(b"")
    refused = run(kvconf, "init", door, "--log", host / "DOWNLOAD.TXT",
                  "--pcboard-dat", host / "PCBOARD.DAT")
    assert refused.returncode == 1
    assert refused.stderr.decode() == (
        f"kvconf: transferLogPath holds at most 41 characters, this one has "
        f"{len(str(host / 'DOWNLOAD.TXT'))}: name the file by a shorter path, such as a symbolic "
        "link to its directory (ln -s /long/path/to/pcb /srv/pcb)\n")
    assert not (door / "KORVA.CNF").exists()
    with tempfile.TemporaryDirectory(prefix="kv", dir="/tmp") as short:
        link = Path(short) / "pcb"
        link.symlink_to(host)
        made = run(kvconf, "init", door, "--log", link / "DOWNLOAD.TXT",
                   "--pcboard-dat", link / "PCBOARD.DAT")
        assert made.returncode == 0, made.stderr
        assert values(show(kvconf, door / "KORVA.CNF"))["transferLogPath"] == str(link / "DOWNLOAD.TXT")
