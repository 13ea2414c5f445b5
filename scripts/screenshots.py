#!/usr/bin/python3
"""Renders the README's pictures: a remote colour caller's profile of a file
of the sample board, and the sysop's screen with the status lines, each read
through the terminal emulator of the end-to-end tests and drawn to PNG.

    scripts/screenshots.py [OUTPUT-DIRECTORY]     (default docs/images)

Needs a built door ($KORVA_BUILD, default build/debug), python3-pyte and
python3-pil."""

import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tools"))

import harness  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
CELL_W, CELL_H = 10, 20
# The PC's sixteen colours, as a VGA text screen shows them.
NORMAL = {"black": (0, 0, 0), "blue": (0, 0, 170), "green": (0, 170, 0),
          "cyan": (0, 170, 170), "red": (170, 0, 0), "magenta": (170, 0, 170),
          "brown": (170, 85, 0), "white": (170, 170, 170), "default": (170, 170, 170)}
BRIGHT = {"black": (85, 85, 85), "blue": (85, 85, 255), "green": (85, 255, 85),
          "cyan": (85, 255, 255), "red": (255, 85, 85), "magenta": (255, 85, 255),
          "brown": (255, 255, 85), "white": (255, 255, 255), "default": (255, 255, 255)}


def colour(name, bright, default):
    if name == "default":
        name = default
    if len(name) == 6 and all(c in "0123456789abcdef" for c in name):
        return tuple(int(name[i:i + 2], 16) for i in (0, 2, 4))
    return (BRIGHT if bright else NORMAL).get(name, NORMAL["white"])


def draw(terminal, path):
    screen = terminal.screen
    image = Image.new("RGB", (screen.columns * CELL_W, screen.lines * CELL_H))
    pen = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 16)
    for row in range(screen.lines):
        for col in range(screen.columns):
            cell = screen.buffer[row][col]
            fg = colour(cell.fg, cell.bold, "white")
            bg = colour(cell.bg, False, "black")
            if cell.reverse:
                fg, bg = bg, fg
            box = (col * CELL_W, row * CELL_H, (col + 1) * CELL_W, (row + 1) * CELL_H)
            pen.rectangle(box, fill=bg)
            if cell.data.strip():
                pen.text((box[0], box[1] + 1), cell.data, font=font, fill=fg)
    image.save(path)


def main(argv):
    out = Path(argv[1] if len(argv) > 1 else ROOT / "docs" / "images")
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        board_dir = Path(tmp) / "b"
        door = subprocess.run([sys.executable, str(ROOT / "sample" / "make_board.py"), str(board_dir)],
                              check=True, capture_output=True, text=True).stdout.strip()
        for command in ("/UPDATE", "/TOP"):
            subprocess.run([str(harness.program("kvdbm")), command, "/EVENT"], cwd=door,
                           check=True, stdin=subprocess.DEVNULL, capture_output=True)
        from board_builder import Board
        board = Board(board_dir)
        session = harness.start([harness.program("korva"), *board.door_args()],
                                transport="socket",
                                env=harness.door_env(board, LC_ALL="C", LANG="C"))
        try:
            session.wait_for("Command?")
            session.keys("S\r")
            session.wait_for("Filename")
            session.keys("KORVA22.ZIP\r")
            session.wait_for("Archive members")
            session.pump(0.5)
            draw(session.caller, out / "profile.png")
            draw(session.console, out / "sysop-console.png")
        finally:
            session.close()
    print(out / "profile.png")
    print(out / "sysop-console.png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
