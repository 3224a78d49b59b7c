#!/usr/bin/env bash
# Installs every Debian package Vantrel needs, then configures and builds it.
# Safe to run again: packages already present are not installed twice.
#   scripts/setup.sh [BUILD_DIR]
# With VANTREL_SETUP_LOG=FILE each step prints one line and its output goes
# to FILE (scripts/phone shows the file when a step fails); with
# VANTREL_SETUP_TARGET=NAME only that target is built.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
log=${VANTREL_SETUP_LOG:-}

# step "what it does" command...: quiet with a log, else as it comes.
step() {
  local what=$1
  shift
  if [ -z "$log" ]; then
    "$@"
    return
  fi
  printf 'setup: %s... ' "$what"
  if "$@" >>"$log" 2>&1 </dev/null; then
    echo done
  else
    echo failed
    return 1
  fi
}

# The build, with its progress on one line when the output is a terminal.
build_step() {
  local target=()
  [ -z "${VANTREL_SETUP_TARGET:-}" ] || target=(--target "$VANTREL_SETUP_TARGET")
  if [ -z "$log" ]; then
    cmake --build "$build" -j"$(nproc)" "${target[@]}"
    return
  fi
  if [ ! -t 1 ]; then
    step "building" cmake --build "$build" -j"$(nproc)" "${target[@]}"
    return
  fi
  local line status
  printf 'setup: building... '
  set +e
  cmake --build "$build" -j"$(nproc)" "${target[@]}" </dev/null 2>&1 | tee -a "$log" | while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] && printf '\rsetup: building... %s of %s ' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  done
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" = 0 ]; then printf '\rsetup: building... done          \n'; else printf '\rsetup: building... failed        \n'; fi
  return "$status"
}

packages=(
  cmake ninja-build g++ pkg-config git
  clang libclang-rt-14-dev            # fuzz targets (libFuzzer) and sanitizers
  clang-format                        # the code-style check (scripts/check-format)
  binutils-mingw-w64-x86-64           # windres: compiles the resource script
  libsqlite3-dev                      # object store
  libcairo2-dev libpango1.0-dev       # drawing and text
  fonts-liberation                    # the device's default face (Liberation Sans Narrow)
  fonts-dejavu-core                   # fallback: Hebrew, Arabic and other scripts
  fonts-noto-cjk                      # fallback: Chinese, Japanese, Korean
  fonts-symbola                       # fallback: emoji and symbols
  libmicrohttpd-dev                   # web front end: an HTTP server that bounds what it reads
  libgnutls28-dev                     # the page's socket: SHA-1 handshake, HMAC proofs of the token
  libpng-dev zlib1g-dev               # the page's frames as fast PNG
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  chromium                            # browser tests
  dbus-daemon                         # a private session bus for the desktop notification tests
  python3-icalendar                   # the calendar tests read the feed with a real iCalendar parser
)

# Node.js may come from elsewhere than Debian; only install Debian's when the
# commands are missing altogether.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

install_missing() {
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "setup: these Debian packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get update -qq || ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "setup: could not install ${missing[*]}; install them by hand and run this again." >&2
    return 1
  fi
}
if ((${#missing[@]})); then
  step "installing ${#missing[@]} Debian packages" install_missing
fi

# Browser tests drive Debian's chromium through playwright-core.
browser_packages() (
  cd "$top/tests/browser" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi
)
if [ -f "$top/tests/browser/package.json" ] && [ -z "${VANTREL_SETUP_TARGET:-}" ]; then
  step "browser test packages" browser_packages
fi

# shellcheck disable=SC2086 # VANTREL_CMAKE_ARGS is a list of arguments
step "configuring" cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VANTREL_CMAKE_ARGS:-}
build_step
