#!/usr/bin/env bash
# The idle phone's share of a core, whole process, with no reminder and with
# COUNT reminders registered (all still to come): the phone is started
# headless as a user's phone runs (presenter, home screen, clock), left to
# settle, then the time its threads spent on a CPU read from /proc over SECONDS. The
# phone with no reminder is the floor it is compared with in the same run.
#   bench/idle/idle-cpu.sh [BUILD-FOLDER] [COUNT] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
count=${2:-8000}
seconds=${3:-10}
vantrel=$build/host/vantrel
seed=$build/bench/idle/bench_seed_reminders
for program in "$vantrel" "$seed"; do
  [ -x "$program" ] || { echo "idle-cpu: $program is missing; build first" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vantrel-idle-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
"$seed" "$work/none" 0
"$seed" "$work/many" "$count"

# Time on a CPU of every thread of a process, in nanoseconds (the
# scheduler's own count, finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }

# The idle phone's CPU over `seconds`, in percent of one core.
idle_percent() {
  "$vantrel" --headless --device "$1" > "$work/out" 2>&1 &
  pid=$!
  sleep 3
  kill -0 "$pid" || { cat "$work/out" >&2; exit 1; }
  local before after
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v t=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / 1e9 / s }'
}

none=$(idle_percent "$work/none")
many=$(idle_percent "$work/many")
echo "idle phone, ${seconds} s: no reminder ${none} % of a core; ${count} reminders ${many} % of a core"
