#!/usr/bin/env bash
# The executable itself: headless frames, the option list, and refusal of bad options.
set -u
bin="$1"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

out=$("$bin" --headless --frames 30 2>&1); rc=$?
check "headless 30 frames exits 0 (rc=$rc): $out" '[ $rc -eq 0 ]'

# shellcheck disable=SC2034  # read by the check below through eval
help=$("$bin" --help); rc=$?
check "--help exits 0" '[ $rc -eq 0 ]'
for opt in --help --headless --frames --scene --screenshot --shot-dir --touch --seed --fixed-step; do
  check "--help lists $opt" 'grep -q -- "$opt" <<<"$help"'
done

"$bin" --headless --frames 0 >/dev/null 2>&1; rc=$?
check "--frames 0 is refused (rc=$rc)" '[ $rc -eq 2 ]'
"$bin" --bogus >/dev/null 2>&1; rc=$?
check "unknown option is refused (rc=$rc)" '[ $rc -eq 2 ]'
"$bin" --headless --frames 3 --scene NoSuchScene >/dev/null 2>&1; rc=$?
check "unknown scene is refused (rc=$rc)" '[ $rc -eq 2 ]'
"$bin" --headless --frames 3 --scene Placeholder >/dev/null 2>&1; rc=$?
check "--scene Placeholder runs (rc=$rc)" '[ $rc -eq 0 ]'
for bad in "" x 12x 2147483648 -2147483649; do
  "$bin" --headless --frames 3 --seed "$bad" >/dev/null 2>&1; rc=$?
  check "--seed '$bad' is refused (rc=$rc)" '[ $rc -eq 2 ]'
done
"$bin" --headless --frames 3 --seed -2147483648 >/dev/null 2>&1; rc=$?
check "--seed at the bottom of the range runs (rc=$rc)" '[ $rc -eq 0 ]'
exit $fail
