#!/usr/bin/env bash
# Time from process start to the first presented frame of the title screen, over several fresh
# starts of the desktop build. Each start takes the clock just before the shell hands itself over
# to the game (exec keeps the process), and the game logs the clock of its first presented frame.
# Prints every run and the median and maximum in milliseconds; with --phases also the median time
# of each step of the start (process start to the main loop, the window and GL context, the game's
# services, the first scene, the first frame's update and drawing, its presentation).
#
#   tools/cold_start.sh [--runs N] [--game PATH] [--keep DIR] [--phases]
#
# Without a display it runs under a virtual X server (xvfb-run). The preferences live in a folder
# of its own (the statement already accepted), so the player's settings are never touched.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
runs=10
game=./build/breadfront
keep=""
phases=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:-}"; shift 2 ;;
    --game) game="${2:-}"; shift 2 ;;
    --keep) keep="${2:-}"; shift 2 ;;
    --phases) phases=1; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "cold_start: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$runs" in ''|*[!0-9]*|0) echo "cold_start: --runs needs a whole number >= 1" >&2; exit 2 ;; esac
[ -x "$game" ] || { echo "cold_start: no game at $game (build it first)" >&2; exit 2; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_DATA_HOME="$out/data"
[ "$phases" = 1 ] && export BREADFRONT_STARTUP_TRACE=1
mkdir -p "$XDG_DATA_HOME/breadfront/breadfront"
echo '{"StatementShowed": 1}' >"$XDG_DATA_HOME/breadfront/breadfront/prefs.json"

cat >"$out/runs.sh" <<'RUNS'
#!/usr/bin/env bash
game="$1"; runs="$2"; out="$3"
for i in $(seq 1 "$runs"); do
  # $EPOCHREALTIME is read by the shell itself; exec then turns this very process into the game.
  bash -c 'echo "$EPOCHREALTIME" >"$1"; shift; exec "$@"' _ "$out/start-$i" \
    "$game" --scene HomeScene --frames 2 >"$out/log-$i.txt" 2>&1
done
RUNS
if [ -n "${DISPLAY:-}" ]; then
  bash "$out/runs.sh" "$game" "$runs" "$out"
else
  command -v xvfb-run >/dev/null || { echo "cold_start: no display and no xvfb-run" >&2; exit 2; }
  xvfb-run -a -s "-screen 0 1280x720x24" bash "$out/runs.sh" "$game" "$runs" "$out"
fi

times=()
for i in $(seq 1 "$runs"); do
  start=$(cat "$out/start-$i" 2>/dev/null)
  first=$(sed -n 's/.*first frame (clock \([0-9.]*\)).*/\1/p' "$out/log-$i.txt" | head -1)
  if [ -z "$start" ] || [ -z "$first" ]; then
    echo "cold_start: run $i drew no frame; its log:" >&2
    cat "$out/log-$i.txt" >&2
    exit 1
  fi
  ms=$(awk -v a="$start" -v b="$first" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  times+=("$ms")
  echo "run $i: $ms ms"
done
[ -n "$keep" ] && mkdir -p "$keep" && cp "$out"/log-*.txt "$keep"/
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "cold start to the first title frame over %d runs: median %.1f ms, max %.1f ms\n", NR, m, v[NR] }'

if [ "$phases" = 1 ]; then
  # Each step's duration is its clock minus the previous step's, per run; the medians are printed.
  for i in $(seq 1 "$runs"); do
    start=$(cat "$out/start-$i")
    sed -n 's/.*startup \([a-z]*\) (clock \([0-9.]*\)).*/\1 \2/p; s/.*first frame (clock \([0-9.]*\)).*/presented \1/p' \
      "$out/log-$i.txt" | awk -v prev="$start" '{ printf "%s %.3f\n", $1, ($2 - prev) * 1000; prev = $2 }'
  done | awk '
    { if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } v[$1, ++c[$1]] = $2 }
    END {
      names["run"] = "process start to the main loop"; names["window"] = "window and GL context"
      names["services"] = "the game services"; names["scene"] = "the first scene built"
      names["drawn"] = "the first frame updated and drawn"; names["presented"] = "the first frame presented"
      for (k = 1; k <= n; k++) {
        s = order[k]; m = c[s]
        for (i = 1; i <= m; i++) a[i] = v[s, i]
        for (i = 2; i <= m; i++) { x = a[i]; j = i - 1; while (j > 0 && a[j] > x) { a[j + 1] = a[j]; j-- } a[j + 1] = x }
        med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
        printf "  %-36s median %6.1f ms\n", (s in names ? names[s] : s), med
      }
    }'
fi
