#!/usr/bin/env bash
# Start to first frame, whole process, with 10,000 dues stored: the phone
# (exec, start-up, the first refill and paint, the frame published, exit)
# beside calcurse, remind and hledger listing one month of the same 10,000
# entries (hledger with a running total), in the same run. Installs
# nothing: a tool that is not installed is left out. Also the phone's
# resident size with 65,535 dues.
#   bench/startup/first-frame.sh [BUILD-FOLDER] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-20}
vantrel=$build/host/vantrel
seed=$build/bench/startup/bench_seed_dues
for program in "$vantrel" "$seed"; do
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
  if [ -z "$fastest" ] || awk -v a="$ms" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$ms; fi
}
export HOME=$work/home TZ=UTC LANG=C
mkdir -p "$HOME"
# calcurse reads dates in its default input format, mm/dd/yyyy.
report calcurse calcurse -D "$work/tools" -c "$work/tools/apts" -Q --from 06/01/2005 --to 06/30/2005
report remind remind -s1 "$work/tools/dues.rem" 1 Jun 2005
report hledger hledger -f "$work/tools/dues.journal" register expenses -p 2005-06
if [ -n "$fastest" ]; then
  awk -v t="$fastest" -v o="$ours" 'BEGIN { printf "fastest tool / vantrel: %.2fx (goal: at least 5x)\n", t / o }'
else
  echo "no tool to compare with is installed"
fi

rss=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' \
  env -u DBUS_SESSION_BUS_ADDRESS "$vantrel" --headless --device "$work/phone-full" --clock 2005-06-15T10:30 \
  --tz UTC --locale en-US --script "$work/first-frame.vscript")
echo "vantrel resident size with 65,535 dues: $rss MB (goal: under 200 MB)"
