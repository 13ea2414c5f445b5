#!/usr/bin/env bash
# Builds KORVA, lays out the sample board, builds its transfer database and
# top list with kvdbm, and starts the door on it in this terminal as a local
# session: the sysop at the board's console is the caller, and the profile
# shows everything a caller sees (size, cost, the members of an archive).
# The board lives in a directory of its own under /tmp while the demo runs
# and goes with it.
#
# KORVA_BUILD=DIR takes the programs from DIR instead of building the release
# preset (the tests run the demo so).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ -z "${KORVA_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target korva kvdbm kvconf >/dev/null
  build=$PWD/build/release
else
  build=$(cd "$KORVA_BUILD" && pwd)
fi
# A short path: the host files name the board's directories in fields of a
# few dozen bytes.
board=$(mktemp -d /tmp/kv.XXXXXX)
trap 'rm -rf "$board"' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
door=$(KORVA_BUILD=$build /usr/bin/python3 sample/make_board.py --local "$board")
(cd "$door" && "$build/kvdbm" /UPDATE /EVENT && "$build/kvdbm" /TOP /EVENT) </dev/null >/dev/null
echo "KORVA on the sample board in $board."
echo "Type S and Enter, then KORVA22.ZIP and Enter, for a profile; T and Enter for"
echo "the top list, H and Enter for help, Enter alone to leave."
sleep 3
"$build/korva" "$door/KORVA.CNF" "$board/node/"
