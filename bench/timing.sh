# shellcheck shell=bash
# Sourced by compare.sh: the timing of whole processes. `measure` prints the
# median wall time of a command in microseconds. hyperfine does the runs
# when it and jq are installed, else a loop on bash's clock ($EPOCHREALTIME).
# The caller sets `runs`, `work` (a scratch folder) and `prepare`: a command
# run untimed before every run (restoring what the command changes), or none.

prepare=()

# The slowest commands: a warm-up longer than this counts as a run, and two
# more runs are made instead of `runs`.
slow_us=5000000

have() { command -v "$1" >/dev/null 2>&1; }

use_hyperfine() { have hyperfine && have jq; }

timer_name() {
  if use_hyperfine; then
    echo "hyperfine $(hyperfine --version | cut -d' ' -f2)"
  else
    echo "a loop on bash's clock"
  fi
}

# One run of the command (after `prepare`), its output discarded: prints its
# wall time in microseconds; a failure stops the script.
time_once() {
  if [ ${#prepare[@]} -gt 0 ]; then "${prepare[@]}"; fi
  local start=${EPOCHREALTIME/./}
  if ! "$@" >/dev/null 2>"$work/stderr"; then
    echo "compare.sh: failed: $* : $(head -c 300 "$work/stderr")" >&2
    return 1
  fi
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

# COUNT runs of the command: their wall times in microseconds, one a line.
runs_of() {
  local count=$1
  shift
  if use_hyperfine; then
    local options=(-N --style none --runs "$count" --export-json "$work/hyperfine.json")
    if [ ${#prepare[@]} -gt 0 ]; then options+=(--prepare "$(printf '%q ' "${prepare[@]}")"); fi
    hyperfine "${options[@]}" "$(printf '%q ' "$@")" >/dev/null 2>"$work/stderr" || {
      echo "compare.sh: failed: $* : $(head -c 300 "$work/stderr")" >&2
      return 1
    }
    jq -r '.results[0].times[] * 1000000 | floor' "$work/hyperfine.json"
  else
    local i
    for ((i = 0; i < count; i++)); do time_once "$@"; done
  fi
}

median() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# The median wall time of the command in microseconds, after one warm-up run.
measure() {
  local warm times
  warm=$(time_once "$@")
  if ((warm > slow_us)); then
    times=$(runs_of 2 "$@")
    median "$warm" $times
  else
    times=$(runs_of "$runs" "$@")
    median $times
  fi
}

# Microseconds as people read them: "2.5 µs", "850 µs", "12.3 ms", "3.10 s".
show_time() {
  awk -v us="$1" 'BEGIN {
    if (us < 1000) printf "%.3g µs", us
    else if (us < 100000) printf "%.1f ms", us / 1000
    else if (us < 1000000) printf "%d ms", us / 1000
    else printf "%.2f s", us / 1000000 }'
}

# How many times longer the first time is than the second: "41×", "0.52×",
# "0.003×".
show_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { r = a / b; printf (r >= 10 ? "%.0f×" : r >= 0.1 ? "%.2f×" : "%.1g×"), r }'
}
