#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, after a build of the program
# target alone, installs exactly the files the README lists: the program
# without its debugging data, its man page, the desktop entry and the icons
# at the hicolor sizes, the front-end module; the installed program answers
# --version and --help without a device and serves its page through the
# installed module; the man page names every command and option the
# program's help lists.
#   InstallTests.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The icons go, and a build of the program alone (what scripts/phone runs)
# must make them again.
[ -n "$(find "$build" -path '*/hicolor/*/apps/vantrel.png' -print -delete)" ] || fail "the build made no icons"
cmake --build "$build" --target vantrel >/dev/null || { echo "FAIL: building the program target failed"; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install failed"; exit 1; }

# The README's list: the lines of the text block after "under the prefix".
expected=$(awk '/under the prefix/ {seen = 1} seen && /^```/ {if (open) exit; open = 1; next} open' "$source/README.md" | sort)
[ "$(wc -l <<<"$expected")" -ge 4 ] || fail "the README lists no installed files: $expected"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files:
$installed
the README lists:
$expected"

vantrel="$prefix/bin/vantrel"
home=$(mktemp -d)
version=$(HOME="$home" XDG_DATA_HOME= "$vantrel" --version) || fail "--version failed"
[[ $version =~ ^vantrel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said '$version'"
help=$(HOME="$home" "$vantrel" --help) || fail "--help failed"
[ -z "$(ls -A "$home")" ] || fail "--version or --help made files: $(ls -A "$home")"

# The page, served by the installed program from the installed module.
"$vantrel" --device "$home/phone" --port 0 --no-browser --clock 2005-05-14T10:00 --tz UTC --locale en-US \
  >"$home/run.out" 2>&1 &
pid=$!
port=""
for _ in $(seq 200); do
  port=$(grep -o -m1 'http://127\.0\.0\.1:[0-9]*' "$home/run.out" | sed 's/.*://')
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  fail "the installed program served no page: $(cat "$home/run.out")"
else
  grep -q "$prefix/lib/vantrel/vantrel-frontend.so" "/proc/$pid/maps" \
    || fail "the installed program did not load the installed module"
  curl -sf "http://127.0.0.1:$port/" | grep -qi "<html" || fail "the installed program's page did not answer"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$home"

man="$prefix/share/man/man1/vantrel.1"
grep -q "^\.TH VANTREL 1" "$man" || fail "the man page has no title line"
grep -q "@PROJECT_VERSION@" "$man" && fail "the man page's version was not filled in"
# Every command, and every option of every command's help.
commands=$(sed -n '/^commands:/,/^$/p' <<<"$help" | awk 'NF && !/commands:/ {print $1}')
[ -n "$commands" ] || fail "no commands found in --help"
for command in $commands; do
  grep -q "^\.B.*$command" "$man" || fail "the man page does not cover the command $command"
  for option in $("$vantrel" "$command" --help | grep -o '^  --[a-z-]*' | tr -d ' '); do
    escaped=${option//-/\\\\-}
    grep -q -- "$escaped" "$man" || fail "the man page does not cover $command's option $option"
  done
done
command -v man >/dev/null && { MANWIDTH=80 man -l "$man" >/dev/null 2>&1 || fail "man cannot format the page"; }

entry="$prefix/share/applications/vantrel.desktop"
for line in "Type=Application" "Exec=vantrel --open" "Icon=vantrel" "Terminal=false"; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
command -v desktop-file-validate >/dev/null && { desktop-file-validate "$entry" || fail "the desktop entry is not valid"; }

for icon in "$prefix"/share/icons/hicolor/*/apps/vantrel.png; do
  want=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$want: the icon is not a PNG"
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$size" = "$want" ] || fail "the icon in $want is $size"
done

# The installed program and module carry no debugging data; the built ones
# keep it.
if command -v readelf >/dev/null; then
  for file in bin/vantrel lib/vantrel/vantrel-frontend.so; do
    readelf -S "$prefix/$file" | grep -q '\.debug_info' && fail "the installed $file keeps its debugging data"
    readelf -S "$prefix/$file" | grep -q '\.symtab' && fail "the installed $file keeps its symbol table"
  done
fi

if [ "$failures" = 0 ]; then echo "all install cases passed"; else exit 1; fi
