#!/usr/bin/env bash
# Start errors name the real cause: a state folder on a full file system and
# on a read-only one (a small tmpfs in a private mount namespace of our own,
# so nothing outside this test is mounted or filled), both as a new folder
# and as one a phone has used before, for a scripted and a page start.
#   StartErrorTests.sh VANTREL
set -u
vantrel=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! unshare -rm true 2>/dev/null; then
  echo "no private mount namespace here (unshare -rm): the full and read-only folders are not tested"
  exit 0
fi
printf 'wait\n' >"$scratch/wait.vscript"
mkdir "$scratch/mnt"

# Runs inside the namespace: the tmpfs is ours alone.
unshare -rm bash -s -- "$vantrel" "$scratch" <<'EOF_INSIDE'
set -u
vantrel=$1
scratch=$2
mnt="$scratch/mnt"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME CAUSE ARGS...: the start fails with status 1 and names CAUSE,
# never the "No such file or directory" of a clean-up.
expect() {
  local name=$1 cause=$2
  shift 2
  out=$(timeout 20 "$vantrel" "$@" 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "$name: status $status, not 1: $out"
  grep -qF "$cause" <<<"$out" || fail "$name: the message does not name \"$cause\": $out"
  grep -q "No such file or directory" <<<"$out" && fail "$name: a clean-up's error is reported: $out"
}
scripted=(--headless --script "$scratch/wait.vscript" --tz UTC --locale en-US)
page=(--no-browser --port 0 --tz UTC --locale en-US)

mount -t tmpfs -o size=256k tmpfs "$mnt" || { echo "cannot mount a tmpfs: skipped"; exit 0; }
# A phone that ran once, for the "used before" cases.
"$vantrel" --device "$mnt/used" "${scripted[@]}" >/dev/null 2>&1 || fail "a first start on the tmpfs failed"
mkdir -m 700 "$mnt/fresh"

dd if=/dev/zero of="$mnt/filler" bs=4k >/dev/null 2>&1
expect "a new folder on a full disk" "No space left on device" --device "$mnt/fresh" "${scripted[@]}"
expect "a used folder on a full disk" "No space left on device" --device "$mnt/used" "${scripted[@]}"
expect "a page start on a full disk" "No space left on device" --device "$mnt/used" "${page[@]}"
rm -f "$mnt/filler"

mount -o remount,ro "$mnt"
expect "a new folder on a read-only disk" "Read-only file system" --device "$mnt/fresh" "${scripted[@]}"
expect "a folder to be made on a read-only disk" "Read-only file system" --device "$mnt/fresh/inner" "${scripted[@]}"
expect "a used folder on a read-only disk" "Read-only file system" --device "$mnt/used" "${scripted[@]}"
expect "a page start on a read-only disk" "Read-only file system" --device "$mnt/used" "${page[@]}"

if [ "$failures" = 0 ]; then echo "all start error cases passed"; else exit 1; fi
EOF_INSIDE
