"""The example systemd service and timer the package ships are units systemd
accepts, for a board directory given as the instance, and they run the
commands the guide promises, one after the other."""

import shutil
import subprocess

import harness
import pytest

UNITS = harness.ROOT / "packaging" / "systemd"


@pytest.mark.skipif(shutil.which("systemd-analyze") is None, reason="systemd-analyze is missing")
def test_units_verify_for_a_board_directory(tmp_path):
    board = tmp_path / "srv" / "bbs"
    board.mkdir(parents=True)
    instance = subprocess.run(["systemd-escape", "--path", str(board)], check=True,
                              capture_output=True, text=True).stdout.strip()
    for unit in UNITS.iterdir():
        text = unit.read_text().replace("/usr/bin/kvdbm", str(harness.program("kvdbm")))
        (tmp_path / unit.name).write_text(text.replace("User=bbs", "User=root"))
    names = [str(tmp_path / f"korva-update@{instance}.{kind}") for kind in ("service", "timer")]
    check = subprocess.run(["systemd-analyze", "verify", "--man=no", *names],
                           capture_output=True, text=True)
    assert (check.returncode, check.stderr) == (0, "")

    service = (UNITS / "korva-update@.service").read_text().splitlines()
    assert [line for line in service if line.startswith("ExecStart=")] == [
        "ExecStart=/usr/bin/kvdbm /UPDATE /EVENT", "ExecStart=/usr/bin/kvdbm /TOP /EVENT"]
    assert "Type=oneshot" in service and "WorkingDirectory=%f" in service
