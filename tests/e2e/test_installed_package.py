"""A new sysop's first hour with the installed package: the .deb's files as
dpkg puts them (unpacked with dpkg-deb under a directory of their own), a
board laid out the Linux way, the programs run from a shell with no KORVA_*
settings (env -i), from a cron-like start (a new session, no terminal,
standard input /dev/null) and as the board's user rather than root, on files
as Linux editors leave them.

The package is the one scripts/check-package.sh builds (build/package, or
KORVA_DEB)."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

import harness
from board_builder import Board, Transfer

NOBODY = 65534


def package_file():
    named = os.environ.get("KORVA_DEB")
    if named:
        if not Path(named).is_file():
            pytest.fail(f"KORVA_DEB={named} is no file")
        return Path(named)
    built = sorted((harness.ROOT / "build" / "package").glob("korva_*.deb"))
    if not built:
        pytest.skip("no .deb built (scripts/check-package.sh builds it)")
    return built[-1]


@pytest.fixture(scope="module")
def package():
    """The package's files, unpacked as dpkg installs them: DIR/usr/bin/korva..."""
    root = Path(tempfile.mkdtemp(prefix="kvpkg", dir="/tmp"))
    try:
        root.chmod(0o755)
        subprocess.run(["dpkg-deb", "-x", str(package_file()), str(root)], check=True)
        yield root
    finally:
        shutil.rmtree(root, ignore_errors=True)


def bin_of(package):
    return package / "usr" / "bin"


def env_i(package):
    """`env -i PATH=...`: the package's programs on the path, nothing else."""
    return {"PATH": f"{bin_of(package)}:/usr/bin:/bin"}


def cron_env(package):
    return {**env_i(package), "SHELL": "/bin/sh", "HOME": "/", "LOGNAME": "bbs"}


def as_boards_user():
    """Runs the program as the board's user (nobody here) when the tests run
    as root; as the tests' own user otherwise."""
    if os.geteuid() != 0:
        return None

    def drop():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    return drop


def run(args, env, cwd, user=True, stdin=subprocess.DEVNULL, timeout=60):
    """As cron starts a job: a new session, no terminal."""
    return subprocess.run([str(a) for a in args], env=env, cwd=cwd, stdin=stdin,
                          capture_output=True, timeout=timeout, start_new_session=True,
                          preexec_fn=as_boards_user() if user else None)


def own(paths, uid=NOBODY):
    if os.geteuid() != 0:
        return
    for path in paths:
        for p in [Path(path), *Path(path).rglob("*")]:
            os.chown(p, uid, uid)


@pytest.fixture
def place():
    """A board's root with a short path, which the board's user may enter."""
    root = Path(tempfile.mkdtemp(prefix="kv", dir="/tmp"))
    root.chmod(0o755)
    yield root
    shutil.rmtree(root, ignore_errors=True)


def linux_board(root):
    """The host's files of a board laid out the Linux way, its download area
    with one archive, and a door's directory with nothing in it yet."""
    board = Board(root)
    board.add_file("GAMES.ZIP", b"g" * 3000)
    board.write(transfers=[Transfer("U", "MARY SMITH", "11-20-25", "21:40", "GAMES.ZIP"),
                           Transfer("D", "JOHN DOE", "12-01-25", "18:02", "GAMES.ZIP")],
                display_files=False)
    (board.door_dir / "KORVA.CNF").unlink()
    return board


def test_a_new_board_by_the_guide(package, place):
    """kvconf init, the sample display files, kvdbm -C from cron, the door
    from a shell, all as the board's user with nothing set but PATH; DRIVES.MAP
    and a settings text as an editor saved them."""
    board = linux_board(place)
    door, node = board.door_dir, board.node_dir
    own([place])

    made = run(["kvconf", "init", door], env_i(package), "/")
    assert made.returncode == 0, made.stderr
    assert made.stdout.decode().startswith(f"Wrote {door}/KORVA.CNF")
    shown = run(["kvconf", "show", door / "KORVA.CNF"], env_i(package), "/").stdout.decode()
    assert f"transferLogPath = {board.pcb_dir}/DOWNLOAD.TXT" in shown
    assert f"hostConfigPath = {node}/PCBOARD.DAT" in shown
    for f in (package / "usr" / "share" / "korva" / "sample" / "display").iterdir():
        shutil.copy(f, door / f.name)
    own([door])

    # The manager's log path by a DOS drive: a drive map and a settings text
    # as a Linux editor leaves them (byte order mark, CR LF, no last line end).
    (door / "DRIVES.MAP").write_bytes(
        b"\xef\xbb\xbf# the host\r\nH: " + str(board.pcb_dir).encode() + b"\r\nH /wrong")
    (door / "manager.txt").write_bytes(b"\xef\xbb\xbfmanagerLogPath = H:\\DOWNLOAD.TXT\r\n"
                                       b"topMinimumDownloads = 1")
    (door / "TOPTMP").write_bytes("\ufeffTop downloads – @FILENAME01@ @DL01@".encode())
    own([door])
    written = run(["kvconf", "write", door / "manager.txt", door / "KORVA.CNF"], env_i(package),
                  door)
    assert written.returncode == 0, written.stderr

    # Cron, from anywhere: the board is named, kvdbm is found on the path.
    for command in ("/UPDATE", "/TOP"):
        done = run(["kvdbm", "-C", door, command, "/EVENT"], cron_env(package), "/")
        assert done.returncode == 0, (command, done.stderr)
        assert done.stderr.decode() == (
            'kvdbm: DRIVES.MAP line 3 maps no drive ("C: /srv/bbs/c" expected): H /wrong\n')
    assert (door / "KORVA.DAT").stat().st_size > 144
    assert (door / "TOPDL").read_bytes().startswith(b"Top downloads ")  # no byte order mark
    # KORVA_PROGRAM_DIR names the board for kvdbm as for the door.
    checked = run(["kvdbm", "/CHECK"], {**cron_env(package), "KORVA_PROGRAM_DIR": str(door)}, "/")
    assert checked.stdout.decode().startswith("KORVA.DAT: 1 records, no problems found"), checked
    if os.geteuid() == 0:
        assert (door / "KORVA.DAT").stat().st_uid == NOBODY

    # From a shell in the door's directory, as the guide has it: korva from
    # the path, its bare configuration name found in the current directory.
    prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"] \
        if os.geteuid() == 0 else []
    s = harness.start([*prefix, "korva", "KORVA.CNF", f"{node}/"], transport="pty",
                      env=env_i(package), cwd=door, console=False)
    try:
        s.wait_for("Command?")
        s.keys("S\r")
        s.wait_for("(Enter)=none?")
        s.keys("games\r")
        s.wait_for("Press (Enter) to continue?")
        text = s.caller.text()
        assert "MARY SMITH" in text and "3000" in text, text
        s.keys("\r")
        s.wait_for("Command?")
        s.keys("\r")
        assert s.wait_exit(5) == 0
    finally:
        s.close()


def test_the_installed_programs_never_take_their_own_directory(package, place):
    """Started from the path in a directory without a board, the programs look
    in the current directory and say so, with the setting that names another:
    never in /usr/bin. Linux habits (-h, /?) are named as unknown."""
    board = linux_board(place)
    elsewhere = place / "home"
    elsewhere.mkdir()
    own([place])
    missing = run(["korva", "KORVA.CNF", f"{board.node_dir}/"], env_i(package), elsewhere)
    assert missing.returncode == 2
    line = missing.stderr.decode().splitlines()[0]
    assert line == (f"korva: {elsewhere}/KORVA.CNF not found: the program directory is "
                    f"{elsewhere}, the current directory; KORVA_PROGRAM_DIR names another, or "
                    "give CONFIG-FILE with its directory")
    assert str(bin_of(package)) not in missing.stderr.decode()

    no_board = run(["kvdbm", "/TOP", "/EVENT"], cron_env(package), elsewhere)
    assert no_board.returncode == 1
    assert no_board.stderr.decode() == (
        f"kvdbm: Error 53 (file not found): cannot open {elsewhere}/KORVA.CNF; kvdbm works in "
        f"{elsewhere}, the current directory: -C DIR or KORVA_PROGRAM_DIR names another\n")

    for program, word, line in [
            ("korva", "-h", "korva: unknown option -h: korva --help shows the command line"),
            ("kvdbm", "-h", "kvdbm: unknown switch -h: kvdbm --help lists the commands and switches"),
            ("kvdbm", "/?", "kvdbm: unknown switch /?: kvdbm --help lists the commands and switches"),
            ("kvdbm", "/UPDAT", "kvdbm: unknown switch /UPDAT: kvdbm --help lists the commands "
                                "and switches")]:
        done = run([program, word], env_i(package), elsewhere)
        assert (done.returncode, done.stderr.decode()) == (2, line + "\n"), (program, word)
    for program in ("korva", "kvdbm"):
        helped = run([program, "--help"], env_i(package), elsewhere).stdout.decode()
        assert f"{elsewhere}, the current directory" in helped.replace("\n", " "), program


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to be another user")
def test_a_user_who_may_not_write_the_board_is_told_why(package, place):
    """The board is root's; the door's user may read it but not write it.
    kvdbm names the file that really failed, with the reason in words, and
    stops before it changes anything."""
    board = linux_board(place)
    door = board.door_dir
    assert run(["kvconf", "init", door], env_i(package), "/", user=False).returncode == 0
    assert run(["kvdbm", "-C", door, "/UPDATE", "/EVENT"], cron_env(package), "/",
               user=False).returncode == 0
    before = (door / "KORVA.DAT").read_bytes()
    for command in ("/UPDATE", "/TOP"):
        done = run(["kvdbm", command, "/EVENT"], cron_env(package), door)
        assert done.returncode == 1, command
        assert done.stderr.decode() == (
            f"kvdbm: Error 75 (permission denied): cannot create {door}/KORVA.DBM\n"), command
    assert (door / "KORVA.DAT").read_bytes() == before
    assert not (door / "KORVA.DBM").exists() and not (door / "KORVA.BAK").exists()
    (door / "KORVA.CNF").chmod(0o600)
    unreadable = run(["kvconf", "show", door / "KORVA.CNF"], env_i(package), "/")
    assert unreadable.stderr.decode() == (
        f"kvconf: cannot read {door}/KORVA.CNF (Permission denied)\n")


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to give files to another user")
def test_files_rewritten_by_root_keep_their_owner_and_mode(package, place):
    """The sysop runs kvdbm and kvconf with sudo on a board whose files belong
    to its user, group-writable: KORVA.DAT, KORVA.BAK, TOPDL and KORVA.CNF
    stay the user's, with their mode."""
    board = linux_board(place)
    door = board.door_dir
    (door / "TOPTMP").write_bytes(b"@FILENAME01@ @DL01@\r\n")
    assert run(["kvconf", "init", door], env_i(package), "/", user=False).returncode == 0
    for command in ("/UPDATE", "/UPDATE", "/TOP"):  # the second makes KORVA.BAK
        done = run(["kvdbm", "-C", door, command, "/EVENT"], cron_env(package), "/", user=False)
        assert done.returncode == 0, done.stderr
    names = ("KORVA.DAT", "KORVA.BAK", "TOPDL", "KORVA.CNF")
    for name in names:
        os.chown(door / name, NOBODY, NOBODY)
        os.chmod(door / name, 0o664)
    board.append_transfers([Transfer("D", "ANN", "12-02-25", "10:00", "GAMES.ZIP")])
    for command in ("/UPDATE", "/TOP"):
        done = run(["kvdbm", "-C", door, command, "/EVENT"], cron_env(package), "/", user=False)
        assert done.returncode == 0, done.stderr
    (door / "more.txt").write_text("privilegedSecurity = 110\n")
    assert run(["kvconf", "write", door / "more.txt", door / "KORVA.CNF"], env_i(package), "/",
               user=False).returncode == 0
    for name in names:
        st = (door / name).stat()
        assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (NOBODY, NOBODY, 0o664), name


def guide_block(guide, heading):
    """The indented block that follows the line `heading` in the guide."""
    lines = guide[guide.index(heading + "\n\n") + len(heading) + 2:].splitlines()
    block = []
    for line in lines:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block).strip("\n") + "\n"


def test_the_guides_units_are_the_shipped_ones(package):
    """The guide shows the service and the timer as the package ships them,
    and the package has the sysusers.d entry for the user they run as."""
    guide = (harness.ROOT / "docs" / "sysop-guide.md").read_text()
    examples = package / "usr" / "share" / "doc" / "korva" / "examples"
    for name, heading in (("korva-update@.service",
                           "The service, as the package ships it (`korva-update@.service`):"),
                          ("korva-update@.timer", "and the timer (`korva-update@.timer`):")):
        shipped = (examples / name).read_text()
        assert shipped == (harness.ROOT / "packaging" / "systemd" / name).read_text()
        assert guide_block(guide, heading) == shipped, name
    service = (examples / "korva-update@.service").read_text().splitlines()
    for line in ("AssertPathIsDirectory=%f", "User=bbs", "NoNewPrivileges=yes",
                 "ProtectSystem=strict", "ReadWritePaths=%f"):
        assert line in service
    sysusers = (examples / "korva-sysusers.conf").read_text()
    assert any(line.split()[:2] == ["u", "bbs"] for line in sysusers.splitlines()
               if line and not line.startswith("#"))
    copyright_file = (package / "usr" / "share" / "doc" / "korva" / "copyright").read_text()
    assert "License: Expat" in copyright_file and "Permission is hereby granted" in copyright_file
