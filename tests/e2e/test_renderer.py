"""The local screen as the sysop's terminal shows it: the renderer's bytes,
replayed through a terminal emulator, must give the cells of video memory.
(This pyte keeps no blink attribute; the unit tests check blink's SGR.)"""

import os
import random
import subprocess

import pyte
import pytest

BUILD = os.environ.get("KORVA_BUILD", "build/debug")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, BUILD, "screen_replay")

# The glyphs of CP437 bytes 0-31 and 127 in video memory.
LOW_GLYPHS = (" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def glyph(ch):
    if ch < 32:
        return LOW_GLYPHS[ch]
    if ch == 127:
        return "⌂"
    return bytes([ch]).decode("cp437")


def replay(tmp_path, script, *options):
    cells_file = tmp_path / "cells.txt"
    result = subprocess.run([TOOL, str(cells_file), *options], input=script.encode(),
                            stdout=subprocess.PIPE, check=True)
    lines = cells_file.read_text().split("\n")
    row, col, visible = (int(x) for x in lines[0].split())
    cells = [tuple(int(x) for x in line.split()) for line in lines[1:2001]]
    screen = pyte.Screen(80, 25)
    pyte.ByteStream(screen).feed(result.stdout)
    return screen, cells, (row, col, visible == 1)


def random_script(seed, steps):
    rng = random.Random(seed)
    lines = []
    for _ in range(steps):
        op = rng.choice("WWWWWWSCKBI" + ("A" if rng.random() < 0.05 else ""))
        if op == "W":
            text = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 120)))
            lines.append(f"W {rng.randint(1, 25)} {rng.randint(1, 80)} {rng.randrange(256)} {text.hex()}")
        elif op == "K":
            lines.append(f"K {rng.randint(1, 25)} {rng.randint(1, 80)} {rng.choice([-1, 0, 1])}")
        elif op == "B":
            lines.append(f"B {rng.randint(1, 40)} {rng.randint(40, 80)}")
        else:
            lines.append(op)
    return "\n".join(lines) + "\n"


@pytest.mark.skipif(not os.path.exists(TOOL), reason="screen_replay is not built")
@pytest.mark.parametrize("seed", [1, 2, 3])
def test_colour_screen_matches_video_memory(tmp_path, seed):
    screen, cells, (row, col, visible) = replay(tmp_path, random_script(seed, 300))
    for index, (ch, attr) in enumerate(cells):
        r, c = divmod(index, 80)
        shown = screen.buffer[r][c]
        where = f"row {r + 1} col {c + 1}"
        assert shown.data == glyph(ch), where
        assert shown.fg == PC_COLOURS[attr & 7], where
        assert shown.bold == bool(attr & 8), where
        assert shown.bg == PC_COLOURS[(attr >> 4) & 7], where
    assert (screen.cursor.y + 1, screen.cursor.x + 1) == (row, col)
    assert screen.cursor.hidden == (not visible)


@pytest.mark.skipif(not os.path.exists(TOOL), reason="screen_replay is not built")
def test_monochrome_screen_uses_reverse_and_bold(tmp_path):
    script = "W 1 1 112 " + b"STATUS".hex() + "\nW 2 1 15 " + b"BRIGHT".hex() + "\n"
    screen, cells, _ = replay(tmp_path, script, "--mono")
    assert screen.display[0].startswith("STATUS")
    assert screen.buffer[0][0].reverse and not screen.buffer[0][0].bold
    assert screen.buffer[1][0].bold and not screen.buffer[1][0].reverse
    assert screen.buffer[0][0].fg == "default"
