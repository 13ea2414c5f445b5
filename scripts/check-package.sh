#!/usr/bin/env bash
# Builds the .deb as it is shipped (cmake --preset package; cpack) and holds it
# to Debian's rules with lintian: any error or warning fails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset package >/dev/null
cmake --build --preset package -j "${JOBS:-$(nproc)}" >/dev/null
rm -f build/package/korva_*.deb
(cd build/package && cpack >/dev/null 2>&1)
deb=$(ls build/package/korva_*.deb)
status=0
# lintian leaves its mldbm-elf-* work files in TMPDIR: a directory of its own
# under the build keeps /tmp clean.
work=$(mktemp -d -p build lintian.XXXXXX)
found=$(TMPDIR=$work lintian --fail-on error,warning "$deb" 2>&1) || status=$?
rm -rf "$work"
# lintian's note that it runs as root is the build machine's business.
echo "$found" | grep -v "running with root privileges" || true
[ "$status" -eq 0 ] || exit "$status"
echo "$deb: lintian found no errors or warnings"
