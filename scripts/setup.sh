#!/usr/bin/env bash
# Installs every Debian package Vantrel needs, then configures and builds it.
# Safe to run again: packages already present are not installed twice.
#   scripts/setup.sh [BUILD_DIR]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}

packages=(
  cmake ninja-build g++ pkg-config git
  clang libclang-rt-14-dev            # fuzz targets (libFuzzer) and sanitizers
  binutils-mingw-w64-x86-64           # windres: compiles the resource script
  libsqlite3-dev                      # object store
  libcairo2-dev libpango1.0-dev       # drawing and text
  fonts-liberation                    # the device's default face
  fonts-dejavu-core                   # fallback: Hebrew, Arabic and other scripts
  fonts-noto-cjk                      # fallback: Chinese, Japanese, Korean
  fonts-symbola                       # fallback: emoji and symbols
  libcpp-httplib-dev                  # web front end
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  chromium                            # browser tests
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

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "setup: these Debian packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get update -qq || ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "setup: could not install ${missing[*]}; install them by hand and run this again." >&2
    exit 1
  fi
fi

# Browser tests drive Debian's chromium through playwright-core.
if [ -f "$top/tests/browser/package.json" ]; then
  (cd "$top/tests/browser" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi)
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VANTREL_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
