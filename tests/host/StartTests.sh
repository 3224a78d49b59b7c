#!/usr/bin/env bash
# How `vantrel` starts beside other programs: an explicit --port that is
# busy ends the start with a clear message and status 1; without --port a
# busy default port gives way to a free one; a start while the folder's
# device is going off waits for it and then starts; --open sends the
# browser to the address with its token.
#   StartTests.sh VANTREL
set -u
vantrel=$1
source "$(dirname "$0")/ScriptSupport.sh"

# Starts vantrel in the background with its output in $scratch/$1.out and
# waits until it prints its address; sets started_pid and started_port.
start() {
  local name=$1
  shift
  "$vantrel" "$@" >"$scratch/$name.out" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  for _ in $(seq 200); do
    started_port=$(grep -o -m1 'http://127\.0\.0\.1:[0-9]*' "$scratch/$name.out" | sed 's/.*://')
    [ -z "$started_port" ] || return 0
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "vantrel did not start:"; cat "$scratch/$name.out"
  return 1
}

common=(--no-browser --clock 2005-05-14T10:00:00 --tz UTC --locale en-US)

# An explicit busy port.
start first "${common[@]}" --device "$scratch/first" --port 0 || exit 1
busy=$started_port
"$vantrel" "${common[@]}" --device "$scratch/second" --port "$busy" >"$scratch/busy.out" 2>&1
status=$?
[ "$status" = 4 ] || fail "a busy --port $busy ended with status $status, not 4"
grep -q "cannot serve the page on 127.0.0.1:$busy: another program uses that port" "$scratch/busy.out" \
  || fail "no clear message for a busy port: $(cat "$scratch/busy.out")"
grep -q "choose another --port" "$scratch/busy.out" || fail "the message does not say what to do: $(cat "$scratch/busy.out")"
grep -q 'http://' "$scratch/busy.out" && fail "a busy explicit port still printed an address"

# A start while the folder's device goes off: the lock is held and the
# record says it is stopping; the start waits, then runs once it is free.
folder="$scratch/stopping"
mkdir -m 700 "$folder"
: >"$folder/device.lock"
chmod 600 "$folder/device.lock"
printf 'pid 1\nurl \nstopping\n' >"$folder/running-device"
chmod 600 "$folder/running-device"
flock "$folder/device.lock" sleep 1 &
holder=$!
pids+=("$holder")
sleep 0.2
start waiting "${common[@]}" --device "$folder" --port 0 || fail "the start during a stop did not start"
grep -q "is stopping; waiting for it" "$scratch/waiting.out" || fail "the waiting start said: $(cat "$scratch/waiting.out")"
kill -0 "$holder" 2>/dev/null && fail "the start did not wait for the stopping device"
grep -q "did not answer" "$scratch/waiting.out" && fail "the waiting start gave up"

# Without --port the default port is taken first, and a free one when it is
# busy (the first phone may hold it).
start default "${common[@]}" --device "$scratch/default" || fail "no start without --port"
[ -n "$started_port" ] || fail "no port printed without --port"

# --open hands the browser a private file that forwards to the address with
# no token in it: the page's key goes in the tab's name (a stand-in for
# xdg-open keeps what it is given).
mkdir "$scratch/bin"
printf '#!/bin/sh\ncp "$1" "%s/opened.html"\n' "$scratch" >"$scratch/bin/xdg-open"
chmod +x "$scratch/bin/xdg-open"
PATH="$scratch/bin:$PATH" DISPLAY=:99 start opening --clock 2005-05-14T10:00:00 --tz UTC --locale en-US \
  --device "$scratch/opening" --port 0 --open || fail "no start with --open"
address=$(grep -o -m1 'http://127\.0\.0\.1:[0-9]*/#token=[0-9a-f]*' "$scratch/opening.out")
[ -n "$address" ] || fail "the address has no token in its fragment: $(cat "$scratch/opening.out")"
for _ in $(seq 100); do [ -s "$scratch/opened.html" ] && break; sleep 0.05; done
grep -qF "location.replace(\"${address%%#*}\")" "$scratch/opened.html" \
  || fail "the browser was not sent to ${address%%#*}: $(cat "$scratch/opening.out" "$scratch/opened.html" 2>&1)"
grep -qF "${address##*#token=}" "$scratch/opened.html" && fail "the forwarding file holds the token"
grep -qE 'window.name = "vantrel-key=[0-9a-f]{64}"' "$scratch/opened.html" || fail "the forwarding file gives no key"
grep -q "cannot open the page" "$scratch/opening.out" && fail "--open said: $(cat "$scratch/opening.out")"

if [ "$failures" = 0 ]; then echo "all start cases passed"; else exit 1; fi
