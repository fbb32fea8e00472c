#!/usr/bin/env bash
# bench/explorer_million on a display, as users see the explorer: a virtual
# X server (Xvfb) with a window manager (openbox), short shuffled lines and
# long ones side by side in one run.
#
#   bench/explorer_display.sh [BUILD] [ENTRIES] [RUNS]   (build/release, 1000000, 3)
#
# Needs the packages xvfb, openbox and x11-utils (xdpyinfo).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
entries=${2:-1000000}
runs=${3:-3}
for program in Xvfb openbox; do
  command -v "$program" >/dev/null || { echo "explorer_display.sh: $program is not installed" >&2; exit 1; }
done
display=":$((70 + RANDOM % 20))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
DISPLAY=$display openbox >/dev/null 2>&1 &
manager=$!
# Both end with this script, whatever ends it.
trap 'kill "$manager" "$server" 2>/dev/null || true' EXIT
# The server takes a moment to accept clients.
for _ in $(seq 50); do
  if DISPLAY=$display xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.1
done
for lines in short long; do
  DISPLAY=$display "$build/bench/explorer_million" "$entries" "$runs" "$lines"
done
