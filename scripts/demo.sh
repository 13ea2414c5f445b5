#!/usr/bin/env bash
# Builds KORVA, lays out the sample board, builds its transfer database and
# top list with kvdbm, and starts the door on it in local utility mode in this
# terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korva kvdbm kvconf >/dev/null
build=$PWD/build/release
board=$PWD/build/sample-board
rm -rf "$board"
door=$(KORVA_BUILD=$build /usr/bin/python3 sample/make_board.py "$board")
(cd "$door" && "$build/kvdbm" /UPDATE /EVENT && "$build/kvdbm" /TOP /EVENT) </dev/null >/dev/null
echo "KORVA on the sample board: type S and KORVA22.ZIP for a profile, T for the top list, H for help, Enter to leave."
sleep 3
KORVA_PROGRAM_DIR=$door exec "$build/korva" "$door/KORVA.CNF" /L
