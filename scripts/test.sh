#!/usr/bin/env bash
# The whole test suite: the sources' layout, unit tests, the package through
# lintian, end-to-end scenarios (the installed package's among them), and the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the fuzz targets briefly. The debug and sanitizer builds treat every
# compiler warning as an error. The suite runs under scripts/tmp-check.sh:
# it fails when any of it leaves something in /tmp.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KORVA_TMP_CHECKED:-}" = 1 ] || exec scripts/tmp-check.sh "$0" "$@"
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}

# Every C++ source as clang-format lays it out (.clang-format).
find common door fuzz manager platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake --preset debug -DKORVA_WERROR=ON >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# The .deb as shipped, held to Debian's rules; the end-to-end scenarios run
# its programs as dpkg installs them.
scripts/check-package.sh
KORVA_DEB=$(ls build/package/korva_*.deb)
export KORVA_DEB

KORVA_BUILD=build/debug /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e

cmake --preset sanitize -DKORVA_WERROR=ON >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# Every fuzz target over a fixed set of inputs: its seeds, past findings and
# 20000 more from a fixed seed.
FUZZ_RUNS=20000 bench/fuzz.sh
