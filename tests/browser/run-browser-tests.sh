#!/usr/bin/env bash
# Runs the page's tests in headless Chromium with Node's test runner; skips
# (status 77) when node, the npm packages or chromium are not installed.
set -u
cd "$(dirname "$0")"
skip() { echo "browser tests skipped: $1"; exit 77; }
command -v node >/dev/null || skip "node is not installed"
[ -d node_modules/playwright-core ] || skip "node_modules is missing (scripts/setup.sh runs npm ci here)"
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || skip "chromium is not installed"
[ -n "${VANTREL_BIN:-}" ] && [ -x "$VANTREL_BIN" ] || { echo "VANTREL_BIN does not name the vantrel executable"; exit 1; }
exec node --test *.test.js
