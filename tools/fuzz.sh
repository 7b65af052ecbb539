#!/usr/bin/env bash
# Fuzzes every loader of a file a player or a download can change (fuzz/targets/*.cpp) with
# libFuzzer under ASan and UBSan, built with Debian's clang into build-fuzz/.
#
#   tools/fuzz.sh                 ten minutes per target, all targets side by side
#   tools/fuzz.sh 60              one minute each
#   tools/fuzz.sh 600 prefs wav   only these targets
#
# Each target starts from its committed corpus (fuzz/corpus/NAME) and grows a working corpus in
# build-fuzz/corpus/NAME. A crash, hang (10 s per input) or sanitizer report leaves the input in
# build-fuzz/crashes/NAME/ and makes the exit status 1; copy it into fuzz/corpus/NAME/ so the
# suite's replay test keeps it (and mend the loader). Targets run in parallel, one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
case "$seconds" in ''|*[!0-9]*) echo "fuzz: the first argument is seconds per target (got '$seconds')" >&2; exit 2 ;; esac

bash tools/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >build-fuzz/build.log 2>&1 || { tail -30 build-fuzz/build.log >&2; echo "fuzz: build failed (build-fuzz/build.log)" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  [ -x "build-fuzz/fuzz/fuzz_$t" ] || { echo "fuzz: no target '$t' (see fuzz/targets/)" >&2; exit 2; }
done

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $(nproc) at a time" >&2
run_one() {
  local t=$1 work=build-fuzz/corpus/$1 crashes=build-fuzz/crashes/$1
  mkdir -p "$work" "$crashes"
  # -close_fd_mask=3: the loaders log broken inputs by design; the fuzzer's own report goes to the log.
  if "build-fuzz/fuzz/fuzz_$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 -close_fd_mask=1 \
       >"build-fuzz/fuzz_$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz_$t.log" | grep -o '[0-9]*$') runs, no failure" >&2
  else
    echo "fuzz: $t: FAILED — see build-fuzz/fuzz_$t.log and $crashes/" >&2
    return 1
  fi
}
status=0
pids=()
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
for _ in $(seq "$running"); do wait -n || status=1; done
exit $status
