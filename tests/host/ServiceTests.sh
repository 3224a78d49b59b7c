#!/usr/bin/env bash
# `vantrel service install | status | remove` with a temporary XDG config
# folder and a stand-in for systemctl that records what it is asked (the
# real one is never called, so nothing is ever enabled): the unit's text,
# its check by `systemd-analyze verify` where that is installed, enabling
# when the user manager answers and the advice when it does not, the status
# with the running phone's address, and the removal.
#   ServiceTests.sh VANTREL
set -u
vantrel=$1
scratch=$(mktemp -d)
phone_pid=""
cleanup() {
  [ -z "$phone_pid" ] || kill "$phone_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$scratch/bin"
# The stand-in: records its arguments; answers only when told to.
cat >"$scratch/bin/systemctl" <<'EOF_FAKE'
#!/bin/sh
echo "$*" >>"$FAKE_SYSTEMCTL_LOG"
[ "${FAKE_SYSTEMCTL_ANSWERS:-0}" = 1 ]
EOF_FAKE
chmod +x "$scratch/bin/systemctl"
export PATH="$scratch/bin:$PATH"
export FAKE_SYSTEMCTL_LOG="$scratch/systemctl.log"
unit="$XDG_CONFIG_HOME/systemd/user/vantrel.service"
state="$scratch/state with 100% \$pace"

# No user manager: the unit is written and the way to enable it is told.
out=$("$vantrel" service install --device "$state" --port 8799 --tz UTC --locale de-DE)
status=$?
[ "$status" = 0 ] || fail "install without a user manager ended with $status"
[ -f "$unit" ] || fail "no unit at $unit"
grep -q "systemctl --user enable --now vantrel.service" <<<"$out" || fail "install does not say how to enable: $out"
grep -q "^enable" "$FAKE_SYSTEMCTL_LOG" && fail "install enabled the unit without a user manager"
text=$(cat "$unit")
expected_exec="ExecStart=$(readlink -f "$vantrel") run --service --no-browser --device \"$scratch/state with 100%% \$\$pace\" --port 8799 --tz UTC --locale de-DE"
grep -qxF "$expected_exec" "$unit" || fail "ExecStart is not as expected:
$(grep ExecStart "$unit")
expected:
$expected_exec"
# The sandbox, with the state folder the one place it may write (its %
# doubled, its $ kept: no variables are expanded there), and no endless
# restarts of a start that cannot work (exit 4: the port is taken).
for line in "Restart=on-failure" "WantedBy=default.target" "Documentation=man:vantrel(1)" \
  "RestartPreventExitStatus=2 4" "StartLimitBurst=5" "NoNewPrivileges=yes" "ProtectSystem=strict" \
  "ProtectHome=read-only" "ReadWritePaths=\"$scratch/state with 100%% \$pace\"" \
  "RestrictAddressFamilies=AF_UNIX AF_INET" "UMask=0077"; do
  grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
# The folder and program live in the shared /tmp here, which a private one
# would hide.
grep -q "^PrivateTmp" "$unit" && fail "PrivateTmp hides the state folder in /tmp"
[ -d "$state" ] && [ "$(stat -c %a "$state")" = 700 ] || fail "install did not make the state folder 0700"
mode=$(stat -c %a "$unit")
[ "$mode" = 644 ] || fail "the unit's mode is $mode"

if command -v systemd-analyze >/dev/null; then
  mkdir -m 700 "$scratch/runtime"
  if ! verify=$(XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze --user verify --man=no "$unit" 2>&1); then
    fail "systemd-analyze verify refused the unit: $verify"
  fi
  # The exposure systemd reckons for the unit: "OK" or better (below 5).
  if exposure=$(XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze security --offline=true --user "$unit" 2>&1 | grep -o "Overall exposure level for .*"); then
    level=$(grep -o "[0-9][0-9.]*" <<<"$exposure" | head -1)
    awk -v l="$level" 'BEGIN { exit !(l < 5) }' || fail "systemd reckons the unit exposed: $exposure"
  else
    echo "systemd-analyze security cannot judge a unit file here: skipped"
  fi
else
  echo "systemd-analyze is not installed: the unit's check by systemd is skipped"
fi

# A user manager that answers: the unit is enabled and started.
: >"$FAKE_SYSTEMCTL_LOG"
FAKE_SYSTEMCTL_ANSWERS=1 "$vantrel" service install --device "$state" >/dev/null || fail "install with a user manager failed"
grep -qx -- "--user --quiet daemon-reload" "$FAKE_SYSTEMCTL_LOG" || fail "no daemon-reload: $(cat "$FAKE_SYSTEMCTL_LOG")"
grep -qx -- "--user --quiet enable --now vantrel.service" "$FAKE_SYSTEMCTL_LOG" || fail "not enabled: $(cat "$FAKE_SYSTEMCTL_LOG")"
grep -q -- "--port 8765" "$unit" || fail "without --port the unit does not name the default port"

# Status: not running, then running with its address.
out=$("$vantrel" service status --device "$state")
grep -q "the phone is not running" <<<"$out" || fail "status of a stopped phone: $out"
"$vantrel" --device "$state" --no-browser --port 0 >"$scratch/phone.out" 2>&1 &
phone_pid=$!
for _ in $(seq 200); do grep -q "http://" "$scratch/phone.out" && break; sleep 0.05; done
url=$(grep -o -m1 'http://127[^ ]*' "$scratch/phone.out")
out=$("$vantrel" service status --device "$state")
grep -qF "the phone is at $url" <<<"$out" || fail "status does not give the running phone's address: $out"
kill "$phone_pid"; wait "$phone_pid" 2>/dev/null; phone_pid=""

# As the unit runs it: nothing secret in the output, which goes to the
# journal; the way to the address instead.
"$vantrel" --service --device "$state" --no-browser --port 0 >"$scratch/service.out" 2>&1 &
phone_pid=$!
for _ in $(seq 200); do grep -q "service status" "$scratch/service.out" && break; sleep 0.05; done
token=$(cat "$state/page-token")
[ -n "$token" ] || fail "the service's phone kept no page token"
grep -q "vantrel service status" "$scratch/service.out" || fail "the service does not say how to get the address: $(cat "$scratch/service.out")"
grep -qF -- "$token" "$scratch/service.out" && fail "the service wrote its token to its output"
grep -q "#token=" "$scratch/service.out" && fail "the service wrote an address with a token"
"$vantrel" --service --device "$state" --no-browser >"$scratch/second.out" 2>&1
grep -qF -- "$token" "$scratch/second.out" && fail "a second start under the service wrote the token"
kill "$phone_pid"; wait "$phone_pid" 2>/dev/null; phone_pid=""

# Remove: disabled, gone; a second remove says there is nothing to remove.
: >"$FAKE_SYSTEMCTL_LOG"
FAKE_SYSTEMCTL_ANSWERS=1 "$vantrel" service remove >/dev/null || fail "remove failed"
[ -e "$unit" ] && fail "the unit is still there after remove"
grep -qx -- "--user --quiet disable --now vantrel.service" "$FAKE_SYSTEMCTL_LOG" || fail "not disabled: $(cat "$FAKE_SYSTEMCTL_LOG")"
out=$("$vantrel" service remove) || fail "a second remove failed"
grep -q "no unit is installed" <<<"$out" || fail "a second remove said: $out"

"$vantrel" service frob >/dev/null 2>&1
[ "$?" = 2 ] || fail "an unknown service action is not a usage error"

if [ "$failures" = 0 ]; then echo "all service cases passed"; else exit 1; fi
