#!/usr/bin/env bash
# The whole test suite: the sources' layout, unit tests, end-to-end
# scenarios, and the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the package through lintian, then the fuzz
# targets briefly. The debug and sanitizer builds treat every compiler
# warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# Every C++ source as clang-format lays it out (.clang-format).
find common door fuzz manager platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake --preset debug -DKORVA_WERROR=ON >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

KORVA_BUILD=build/debug /usr/bin/python3 -m pytest -q tests/e2e

cmake --preset sanitize -DKORVA_WERROR=ON >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The .deb as shipped, held to Debian's rules.
scripts/check-package.sh

# Every fuzz target over a fixed set of inputs: its seeds, past findings and
# 20000 more from a fixed seed.
FUZZ_RUNS=20000 bench/fuzz.sh
