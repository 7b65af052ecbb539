#!/usr/bin/env bash
# Every shell script of the tools and the script tests passes shellcheck at warning level: the faults
# it finds (a variable never set, output captured where progress is printed, a failing cd) are the
# kind that only show on another machine. Arguments: breadfront, build directory (both unused).
# Exit 77 (skip) without shellcheck (tools/setup.sh installs it).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v shellcheck >/dev/null; then
  echo "shellcheck: skipped: shellcheck is not installed (tools/setup.sh installs it)"
  exit 77
fi
mapfile -t scripts < <(cd "$root" && find tools tests/scripts -name '*.sh' -type f | sort; echo .ci/run)
if [ ${#scripts[@]} -lt 5 ]; then
  echo "shellcheck: FAILED found only ${#scripts[@]} scripts under $root"
  exit 1
fi
# This shellcheck must report at the level used below, or a clean result would mean nothing.
if printf '#!/bin/bash\nunused=1\n' | shellcheck -S warning - >/dev/null 2>&1; then
  echo "shellcheck: FAILED shellcheck -S warning reports nothing for an unused variable"
  exit 1
fi
# -x follows the sourced helpers (their variables are set by the sourcing script and the reverse).
if ! (cd "$root" && shellcheck -x -P SCRIPTDIR -S warning "${scripts[@]}"); then
  echo "shellcheck: FAILED (above) in ${#scripts[@]} scripts"
  exit 1
fi
echo "shellcheck: ${#scripts[@]} scripts clean"
