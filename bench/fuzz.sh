#!/usr/bin/env bash
# Runs every fuzz target (or those named) for SECONDS each (default 60), all
# at once, and prints per target the executions and the findings. Each run
# starts from the committed seeds (fuzz/corpus/<target>), the inputs of past
# findings (fuzz/regressions/<target>) and what earlier runs on this machine
# added (build/fuzz/corpus/<target>). A finding (crash, hang over 10 s,
# sanitizer report, leak) is written to build/fuzz/findings/ and makes the
# script fail.
#
# With FUZZ_RUNS set, each target instead runs that many inputs from a fixed
# seed and only the committed corpus, so the same commit always runs the
# same inputs (the form the test suite uses: a finding there is a regression,
# not luck).
#
# usage: bench/fuzz.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$FUZZ_RUNS" -seed=1)
else
  limit=(-max_total_time="$seconds")
fi

cmake --preset fuzz >/dev/null || exit 1
if ! build=$(cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" 2>&1); then
  echo "$build" | grep -E "error|FAILED" | head -20
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

out=build/fuzz
mkdir -p "$out/findings" "$out/logs"
for t in "${targets[@]}"; do
  grown="$out/corpus/$t"
  [ -n "${FUZZ_RUNS:-}" ] && grown="$out/corpus-fixed/$t" && rm -rf "$grown"
  mkdir -p "$grown"
  dirs=("$grown" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  rm -f "$out/findings/$t"-*
  "$out/$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=32768 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t-" "${dirs[@]}" >"$out/logs/$t.log" 2>&1 &
done
wait

failed=0
printf '%-28s %12s %10s %9s\n' target executions "exec/s" findings
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  findings=$(find "$out/findings" -name "$t-*" | wc -l)
  printf '%-28s %12s %10s %9s\n' "$t" "${runs:-?}" "${rate:-?}" "$findings"
  if [ "$findings" -ne 0 ] || [ -z "$runs" ]; then
    failed=1
    grep -m1 -E 'ERROR|runtime error|Timeout|leak' "$log" | sed 's/^/    /'
    find "$out/findings" -name "$t-*" | sed 's/^/    input: /'
  fi
done
exit $failed
