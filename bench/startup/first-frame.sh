#!/usr/bin/env bash
# Start to first frame, whole process, with 10,000 dues stored: the phone
# (exec, start-up, the first refill and paint, the frame published, exit)
# against its floor, bench_floor_first_frame (a C program with the phone's
# store and drawing libraries that walks the same store file and paints the
# first screen's rows), timed in turns in the same run; then beside
# calcurse, remind and hledger listing one month of the same 10,000 entries
# (hledger with a running total). Installs nothing unless asked: a tool that
# is not installed is left out, and --install-calcurse installs Debian's
# calcurse for the comparison first. Also the phone's resident size with
# 65,535 dues.
#   bench/startup/first-frame.sh [--install-calcurse] [BUILD-FOLDER] [RUNS]
set -euo pipefail
install_calcurse=0
if [ "${1:-}" = --install-calcurse ]; then
  install_calcurse=1
  shift
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-20}
vantrel=$build/host/vantrel
seed=$build/bench/startup/bench_seed_dues
floor=$build/bench/startup/bench_floor_first_frame
for program in "$vantrel" "$seed" "$floor"; do
  [ -x "$program" ] || { echo "first-frame: $program is missing; build first" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vantrel-first-frame-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$seed" "$work/phone" 10000 "$work/tools"
"$seed" "$work/phone-empty" 0
"$seed" "$work/phone-full" 65535
printf 'wait\nquit\n' > "$work/first-frame.vscript"

# Wall time of one run in milliseconds, output discarded.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || { echo "first-frame: failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

# The median of `runs` runs, in milliseconds with one decimal.
median_ms() {
  local samples=()
  for ((i = 0; i < runs; i++)); do samples+=("$(time_ms "$@")"); done
  printf '%s\n' "${samples[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'
}

phone=(env -u DBUS_SESSION_BUS_ADDRESS "$vantrel" --headless --device "$work/phone" --clock 2005-06-15T10:30
  --tz UTC --locale en-US --script "$work/first-frame.vscript")
"${phone[@]}" > /dev/null # a first run outside the timing: the files in the page cache
ours=$(median_ms "${phone[@]}")
echo "vantrel (10,000 dues, June 2005): $ours ms"
# The same start with no dues: the difference is what reading the dues and
# the first refill cost.
empty=("${phone[@]}")
empty[6]=$work/phone-empty
"${empty[@]}" > /dev/null
echo "vantrel (no dues): $(median_ms "${empty[@]}") ms"

# The floor, in turns with the phone: farm-bench takes the ratio pair by
# pair (medians and ranges), so the machine's drift between runs cancels.
floor_run=("$floor" "$work/phone/objectstore.db" 2005 6)
[ "$("${floor_run[@]}")" -gt 0 ] || { echo "first-frame: the floor found no dues in June 2005" >&2; exit 1; }
if command -v farm-bench > /dev/null; then
  echo "vantrel / floor, in turns over $runs pairs (min, median, max):"
  farm-bench -n "$runs" --vs "${floor_run[*]}" -- "${phone[@]}" | grep -E '^(A|B) (cpu|wall) s|^A/B (cpu|wall)'
  echo "(goal: A/B at most 1.5)"
else
  floor_ms=$(median_ms "${floor_run[@]}")
  echo "floor (10,000 dues, June 2005): $floor_ms ms"
  awk -v o="$ours" -v f="$floor_ms" 'BEGIN { printf "vantrel / floor: %.2fx (goal: at most 1.5x)\n", o / f }'
fi

fastest=""
report() {
  local name=$1; shift
  if ! command -v "$name" > /dev/null; then
    echo "$name: not installed, left out"
    return
  fi
  "$@" > /dev/null 2>&1 || true
  local ms
  ms=$(median_ms "$@") || { echo "$name: failed, left out"; return; }
  echo "$name (10,000 entries, June 2005): $ms ms"
  if [ "$name" = calcurse ]; then
    awk -v t="$ms" -v o="$ours" 'BEGIN { printf "calcurse / vantrel: %.2fx (goal: at least 3x)\n", t / o }'
  fi
  if [ -z "$fastest" ] || awk -v a="$ms" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$ms; fi
}
if [ "$install_calcurse" = 1 ] && ! command -v calcurse > /dev/null; then
  as_root=()
  [ "$(id -u)" = 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get install -y calcurse > /dev/null || echo "calcurse: could not be installed"
fi
export HOME=$work/home TZ=UTC LANG=C
mkdir -p "$HOME"
# calcurse reads dates in its default input format, mm/dd/yyyy.
report calcurse calcurse -D "$work/tools" -c "$work/tools/apts" -Q --from 06/01/2005 --to 06/30/2005
report remind remind -s1 "$work/tools/dues.rem" 1 Jun 2005
report hledger hledger -f "$work/tools/dues.journal" register expenses -p 2005-06
if [ -n "$fastest" ]; then
  awk -v t="$fastest" -v o="$ours" 'BEGIN { printf "fastest tool / vantrel: %.2fx\n", t / o }'
else
  echo "no tool to compare with is installed (--install-calcurse installs calcurse)"
fi

rss=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' \
  env -u DBUS_SESSION_BUS_ADDRESS "$vantrel" --headless --device "$work/phone-full" --clock 2005-06-15T10:30 \
  --tz UTC --locale en-US --script "$work/first-frame.vscript")
echo "vantrel resident size with 65,535 dues: $rss MB (goal: under 200 MB)"
