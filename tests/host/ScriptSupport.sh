# What the host's shell tests share, sourced after `set -u`: a scratch
# folder and the background processes a test starts (add their ids to
# `pids`), both gone at exit, and fail(), which counts failures.
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
