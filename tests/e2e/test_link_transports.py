"""The caller link on every transport, through the link_echo tool: bytes
pass unchanged both ways, control keys are plain bytes, telnet is spoken
and hang-up is seen at once."""

import termios
import time

import harness

# Every byte but the tool's two commands, Ctrl-D and Ctrl-E.
ALL_BYTES = bytes(b for b in range(256) if b not in (4, 5))


def start_echo(sessions, link_echo, transport, **kw):
    port = "1" if transport == "serial" else "0"
    s = sessions([link_echo, port], transport=transport, console=False, **kw)
    s.wait_for("READY 6484")  # a FOSSIL-style open answers 1954h
    return s


def echoed(s, data, timeout=5):
    before = len(s.caller.raw)
    s.send(data)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and len(s.caller.raw) - before < len(data):
        s.pump(0.05)
    return bytes(s.caller.raw[before:])


def test_every_byte_passes_both_ways(sessions, link_echo, transport):
    s = start_echo(sessions, link_echo, transport)
    # Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are bytes, not signals or flow
    # control; CR and LF are not translated either way (telnet reads CR LF
    # as the one Enter it stands for).
    enter = b"\r" if s.telnet else b"\r\n"
    assert echoed(s, b"\x03\x1a\x13\x11\r\n") == b"\x03\x1a\x13\x11" + enter
    assert echoed(s, ALL_BYTES) == ALL_BYTES
    assert s.proc.poll() is None
    if s.telnet:
        assert s.received_raw.count(b"\xff\xff") >= 1  # 0xFF doubled on the wire
    s.send(b"\x04")
    assert s.wait_exit(2) == 0
    assert "closed" in s.log_text()


def test_hang_up_is_carrier_loss(sessions, link_echo, transport):
    s = start_echo(sessions, link_echo, transport)
    s.hang_up()
    started = time.monotonic()
    s.wait_exit(2)
    assert time.monotonic() - started < 1.0
    assert "carrier lost" in s.log_text()


def test_hang_up_while_sending(sessions, link_echo, transport):
    s = start_echo(sessions, link_echo, transport)
    s.send(b"\x05")  # a 200000-byte burst that nobody reads
    time.sleep(0.2)
    s.hang_up()
    started = time.monotonic()
    s.wait_exit(3)
    assert time.monotonic() - started < 1.5
    assert "carrier lost" in s.log_text()


def test_cooked_terminal_is_set_raw_and_put_back(sessions, link_echo):
    s = start_echo(sessions, link_echo, "pty")
    attrs = termios.tcgetattr(s.fd)
    assert not attrs[3] & (termios.ECHO | termios.ICANON | termios.ISIG)
    assert not attrs[1] & termios.OPOST
    s.send(b"\x04")
    s.wait_exit(2)
    attrs = termios.tcgetattr(s.fd)
    assert attrs[3] & termios.ECHO and attrs[3] & termios.ICANON


def test_telnet_options_and_floods(sessions, link_echo):
    s = start_echo(sessions, link_echo, "telnet")
    offered = set(s.telnet.seen)
    assert (harness.WILL, 1) in offered and (harness.WILL, 3) in offered
    # A client that asks for the same unknown options over and over gets
    # one refusal each, and the link keeps working meanwhile.
    before = len(s.received_raw)
    flood = bytes([harness.IAC, harness.DO, 39, harness.IAC, harness.WILL, 34,
                   harness.IAC, harness.SB, 24, 0]) + b"xterm" + bytes([harness.IAC, harness.SE])
    s.send_raw(flood * 3000)
    assert echoed(s, b"after") == b"after"
    replies = bytes(s.received_raw[before:]).replace(b"after", b"")
    assert replies == bytes([harness.IAC, harness.WONT, 39, harness.IAC, harness.DONT, 34])
    # CR LF and CR NUL from the client are one Enter each.
    s.send_raw(b"a\r\nb\r\x00c")
    deadline = time.monotonic() + 10
    while not bytes(s.caller.raw).endswith(b"a\rb\rc"):
        assert time.monotonic() < deadline, bytes(s.caller.raw[-40:])
        s.pump(0.05)


def test_utf8_caller(sessions, link_echo):
    s = start_echo(sessions, link_echo, "socket", utf8=True)
    assert echoed(s, "é╔═╗") == "é╔═╗".encode()
    assert "é╔═╗" in s.caller.text()
