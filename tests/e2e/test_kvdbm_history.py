"""kvdbm /UPDATE over many nights of a real board's log: the first minute of a
new log, nodes whose clocks differ, a host clock set far ahead, a log whose
head the sysop trimmed, Linux line ends and counts at the top of their field.
Dates are taken from the machine's date, as the update judges them."""

import datetime
import signal
import struct
import subprocess
import time

from kvdbm_runs import bytes_read, caller_log_lines, header, kvdbm, make_board, records

TODAY = datetime.date.today()


def day(offset):
    """MM-DD-YY of a day `offset` days from today."""
    return (TODAY + datetime.timedelta(days=offset)).strftime("%m-%d-%y")


def line(kind, when, time, name, user="BOB"):
    return f"({kind}),{user},{when},{time},{name},Z,0,2400"


def write_log(board, lines, end="\r\n"):
    board.transfer_log.write_bytes("".join(l + end for l in lines).encode("cp437"))


def append_log(board, lines, end="\r\n"):
    with open(board.transfer_log, "ab") as f:
        f.write("".join(l + end for l in lines).encode("cp437"))


def counts(board):
    return {r[0]: r[3] for r in records((board.door_dir / "KORVA.DAT").read_bytes())}


def update(board):
    done = kvdbm(board, "/UPDATE", "/EVENT", "/NOBAK")
    assert done.returncode == 0, done.stderr
    return done


def test_nights_of_a_log_whose_nodes_disagree_on_the_time(tmp_path):
    for database_type in (2, 3):
        board = make_board(tmp_path / str(database_type), config={"databaseType": database_type})
        # A new database counts the log's first minute.
        write_log(board, [line("U", day(-3), "00:00", "A.ZIP"), line("D", day(-3), "00:00", "A.ZIP"),
                          line("D", day(-3), "10:05", "A.ZIP"), line("D", day(-3), "10:02", "A.ZIP")])
        update(board)
        assert counts(board) == {"A.ZIP": 3}
        # Node 2's clock is behind: its lines come after newer ones of node 1.
        append_log(board, [line("D", day(-3), "10:03", "A.ZIP"), line("D", day(-2), "09:00", "A.ZIP"),
                           line("D", day(-3), "23:58", "A.ZIP")])
        update(board)
        assert counts(board) == {"A.ZIP": 6}
        update(board)  # nothing new: nothing counted again
        assert counts(board) == {"A.ZIP": 6}
        append_log(board, [line("D", day(-2), "09:00", "A.ZIP")])  # the newest minute again
        update(board)
        assert counts(board) == {"A.ZIP": 7}
        h = header((board.door_dir / "KORVA.DAT").read_bytes())
        assert h["logOffset"] == board.transfer_log.stat().st_size


def test_a_line_dated_far_ahead_counts_nowhere_and_is_named(tmp_path):
    board = make_board(tmp_path)
    write_log(board, [line("D", day(-1), "10:00", "A.ZIP"), line("D", "01-01-60", "10:01", "A.ZIP"),
                      line("D", day(3), "10:02", "B.ZIP"), line("D", day(1), "10:03", "A.ZIP")])
    update(board)
    assert counts(board) == {"A.ZIP": 2}
    logged = caller_log_lines(board)
    assert f"Not counted, dated ahead: 01-01-60 A.ZIP" in logged
    assert f"Not counted, dated ahead: {day(3)} B.ZIP" in logged
    # The next night's lines still count.
    append_log(board, [line("D", day(1), "11:00", "A.ZIP")])
    update(board)
    assert counts(board) == {"A.ZIP": 3}


def test_a_log_whose_head_was_trimmed(tmp_path):
    board = make_board(tmp_path)
    old = [line("D", day(-5), "10:%02d" % n, "OLD.ZIP") for n in range(30)]
    kept = [line("D", day(-4 + n // 15), "10:%02d" % n, "KEPT.ZIP") for n in range(30)]
    write_log(board, old + kept)
    update(board)
    length = board.transfer_log.stat().st_size
    # The sysop keeps the newer half; the host writes on past the old length.
    write_log(board, kept + [line("D", day(-2), "11:%02d" % n, "NEW.ZIP") for n in range(40)])
    assert board.transfer_log.stat().st_size > length
    update(board)
    assert counts(board) == {"KEPT.ZIP": 30, "NEW.ZIP": 40, "OLD.ZIP": 30}


def test_a_log_with_linux_line_ends_reads_as_its_dos_twin(tmp_path):
    lines = [line("U", day(-2), "10:00", "A.ZIP", user="SMITH, JOHN"),
             line("D", day(-2), "10:01", "A.ZIP"), line("D", day(-2), "10:02", "B.ZIP")]
    boards = []
    for end in ("\r\n", "\n"):
        board = make_board(tmp_path / ("crlf" if end == "\r\n" else "lf"))
        write_log(board, lines, end)
        update(board)
        boards.append(board)
    crlf, lf = ((b.door_dir / "KORVA.DAT").read_bytes() for b in boards)
    assert records(lf) == records(crlf)
    assert [(r[0], r[1], r[3]) for r in records(lf)] == [("A.ZIP", "SMITH,JOHN", 1), ("B.ZIP", "", 1)]
    append_log(boards[1], [line("D", day(-1), "09:00", "B.ZIP")], "\n")
    update(boards[1])
    assert counts(boards[1]) == {"A.ZIP": 1, "B.ZIP": 2}


def test_a_count_at_the_top_of_its_field_stays_there(tmp_path):
    board = make_board(tmp_path)
    first = (TODAY - datetime.date(1979, 12, 31)).days - 10
    head = bytearray(144)
    struct.pack_into("<h", head, 0, 210)
    struct.pack_into("<28i", head, 2, 0, *([1] * 27))
    struct.pack_into("<hhii", head, 118, first, first, 0, 0)
    record = b"A.ZIP".ljust(12) + b"\0" * 25 + struct.pack("<hih", 0, 2**31 - 2, first) + b"\0" * 3
    (board.door_dir / "KORVA.DAT").write_bytes(bytes(head) + record)
    write_log(board, [line("D", day(-1), "10:0%d" % n, "A.ZIP") for n in range(3)])
    update(board)
    assert counts(board) == {"A.ZIP": 2**31 - 1}


def test_cron_run_without_a_terminal(tmp_path):
    """As cron starts it: no terminal, stdin /dev/null, no KORVA settings."""
    board = make_board(tmp_path)
    write_log(board, [line("D", day(-1), "00:00", "A.ZIP")], "\n")
    env = {k: v for k, v in board.env().items() if not k.startswith("KORVA_") or k == "KORVA_PROGRAM_DIR"}
    done = subprocess.run([board.kvdbm, "/UPDATE", "/EVENT"], cwd=board.door_dir, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                          start_new_session=True)
    assert done.returncode == 0, done.stderr
    assert counts(board) == {"A.ZIP": 1}


def test_a_stop_signal_while_workers_read_ends_the_run_cleanly(tmp_path):
    """SIGTERM (a shutdown) while the log is read in stretches by several
    workers: the run ends through its own exit, with the old KORVA.DAT."""
    board = make_board(tmp_path)
    write_log(board, [line("D", day(-3), "10:00", "A.ZIP")])
    update(board)
    before = (board.door_dir / "KORVA.DAT").read_bytes()
    block = "".join(line("D", day(-2), "%02d:%02d" % (n // 60 % 24, n % 60), "F%05d.ZIP" % n) + "\r\n"
                    for n in range(20000))
    with open(board.transfer_log, "ab") as f:
        for _ in range(200):  # some 4 million lines: longer than the signal takes
            f.write(block.encode())
    proc = subprocess.Popen(["taskset", "-c", "0,1", board.kvdbm, "/UPDATE", "/EVENT", "/NOBAK"],
                            cwd=board.door_dir, env=board.env(KORVA_CONSOLE="none"),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    # The signal comes once the workers read the log, as the run's reads
    # show, whatever the machine's speed.
    share = board.transfer_log.stat().st_size // 10
    deadline = time.monotonic() + 60
    while bytes_read(proc.pid) < share and proc.poll() is None:
        assert time.monotonic() < deadline, "the update never read its log"
    assert proc.poll() is None
    proc.send_signal(signal.SIGTERM)
    assert proc.wait(timeout=60) == 128 + signal.SIGTERM
    assert (board.door_dir / "KORVA.DAT").read_bytes() == before
    assert not (board.door_dir / "KORVA.DBM").exists()
    assert not (board.door_dir / "KORVA.TMP").exists()
