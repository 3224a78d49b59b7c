#!/usr/bin/env bash
# The web server's and the desktop's libraries come with the front-end
# module, which only a run that serves the page loads: the executable names
# none of them, a headless phone maps none of them, a phone with its page
# maps the module beside the executable, and an executable without its
# module says so when asked for the page while its headless runs go on.
#   FrontEndTests.sh VANTREL
set -u
vantrel=$1
source "$(dirname "$0")/ScriptSupport.sh"
front_end_libraries='libmicrohttpd|libgnutls|vantrel-frontend'

common=(--no-browser --clock 2005-05-14T10:00:00 --tz UTC --locale en-US)

# Starts vantrel in the background until it prints `ready` (a pattern);
# sets started_pid.
start_until() {
  local name=$1 ready=$2
  shift 2
  "$vantrel" "$@" >"$scratch/$name.out" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  for _ in $(seq 200); do
    grep -q "$ready" "$scratch/$name.out" && return 0
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "vantrel $* did not start: $(cat "$scratch/$name.out")"
  return 1
}

needed=$(readelf -d "$vantrel" | grep NEEDED)
grep -Eq "$front_end_libraries" <<<"$needed" && fail "the executable itself needs a front-end library:
$needed"

if start_until headless "press Ctrl-C" "${common[@]}" --headless --device "$scratch/headless"; then
  grep -Eq "$front_end_libraries" "/proc/$started_pid/maps" \
    && fail "a headless phone mapped: $(grep -Eo "[^/]*($front_end_libraries)[^ ]*" "/proc/$started_pid/maps" | sort -u)"
  kill "$started_pid"
fi

if start_until page 'http://127\.0\.0\.1:' "${common[@]}" --device "$scratch/page" --port 0; then
  grep -q "$(dirname "$(readlink -f "$vantrel")")/vantrel-frontend.so" "/proc/$started_pid/maps" \
    || fail "the phone with its page did not load the module beside the executable"
  grep -q libmicrohttpd "/proc/$started_pid/maps" || fail "the phone with its page has no web server library"
  kill "$started_pid"
fi

# The executable alone: the page cannot be served, and the message says
# what failed and what still works.
mkdir "$scratch/alone"
cp "$vantrel" "$scratch/alone/vantrel"
# Bounded: an executable that serves the page anyway would run until stopped.
timeout 20 "$scratch/alone/vantrel" "${common[@]}" --device "$scratch/alone-page" --port 0 >"$scratch/alone.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "a page run without the module ended with $status, not 1"
grep -q "the page cannot be served (.*vantrel-frontend.so.*); --headless runs the phone without it" \
  "$scratch/alone.out" || fail "no clear message without the module: $(cat "$scratch/alone.out")"
grep -q 'http://' "$scratch/alone.out" && fail "a run without the module printed an address"
printf 'wait\nquit\n' >"$scratch/quit.vscript"
"$scratch/alone/vantrel" "${common[@]}" --headless --device "$scratch/alone-script" \
  --script "$scratch/quit.vscript" >"$scratch/alone-script.out" 2>&1 \
  || fail "a script run without the module failed: $(cat "$scratch/alone-script.out")"

if [ "$failures" = 0 ]; then echo "all front-end loading cases passed"; else exit 1; fi
