#!/usr/bin/env bash
# Runs the Google Benchmark binaries of a build and prints their figures as
# Markdown tables: the wall time of one operation and, where a benchmark
# counts them, bytes per second or the time per listed line. Options after
# the build folder go to every binary (such as --benchmark_min_time=0.05).
# Usage: bench/inprocess.sh BUILD_DIR [BENCHMARK_OPTION...]
set -euo pipefail

source "$(dirname "$0")/timing.sh"
build=$1
shift
csv=$(mktemp /tmp/nuvik-inprocess-XXXXXX.csv)
trap 'rm -f "$csv"' EXIT

for binary in listing_bench query_bench set_bench queue_bench; do
  echo "running $binary" >&2
  "$build/bench/$binary" --benchmark_out="$csv" --benchmark_out_format=csv "$@" >/dev/null
  echo "### $binary"
  echo
  echo "| benchmark | time | rate |"
  echo "|---|---|---|"
  awk -F, '
    /^name,/ { header = 1; next }
    header {
      name = $1; gsub(/"/, "", name); sub(/\/real_time$/, "", name)
      scale = $5 == "ns" ? 0.001 : $5 == "us" ? 1 : $5 == "ms" ? 1000 : 1000000
      rate = ""
      if ($6 != "") rate = sprintf("%.2f GB/s", $6 / 1e9)
      else if ($7 != "") rate = sprintf("%.1f µs a line", 1e6 / $7)
      printf "%s|%.3f|%s\n", name, $3 * scale, rate
    }' "$csv" |
    while IFS='|' read -r name us rate; do echo "| $name | $(show_time "$us") | $rate |"; done
  echo
done
