#!/usr/bin/env bash
# The long forms of the crash-consistency and concurrent-node tests:
# /UPDATE, /PURGE and /NEWDATE killed at many seeded random moments on a
# database of 200,000 records and starved at every write they make; then
# twenty door sessions per moment against the manager for SECONDS (default
# 600). Each prints its kills, runs and sessions; any loss fails it.
#
# usage: bench/soak.sh [SECONDS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
export KORVA_SOAK=long
export KORVA_SOAK_SECONDS=${1:-600}
export KORVA_SOAK_SEED=${2:-2026}
export KORVA_BUILD=${KORVA_BUILD:-build/debug}

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" >/dev/null
/usr/bin/python3 -m pytest -q -s tests/e2e/test_kvdbm_faults.py tests/e2e/test_node_soak.py
