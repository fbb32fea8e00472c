# shellcheck shell=bash
# Sourced by compare.sh (and inprocess.sh, for show_time): the timing of
# whole processes on bash's clock ($EPOCHREALTIME). `pair` times two
# commands in turn, A B A B ..., so that a change in the machine's load meets
# both alike, and leaves the median, the fastest and the slowest run of each
# in microseconds. The caller sets `runs` and `work` (a scratch folder).

# The slowest commands: a warm-up longer than this counts as a run, and two
# more runs are made instead of `runs`.
slow_us=5000000
# The quick ones, where a neighbour's burst moves a median of a few runs
# most: a pair whose warm-ups both took less than this makes four times
# `runs` runs; one whose warm-ups both took less than a second, twice.
quick_us=200000
second_us=1000000

have() { command -v "$1" >/dev/null 2>&1; }

# One run of the command after the command of the array named PREPARE
# ("" for none, untimed; it restores what the command changes), its output
# discarded: prints its wall time in microseconds; a failure stops the script.
time_once() {
  local prepare_name=$1
  shift
  if [ -n "$prepare_name" ]; then
    local -n prepare_command=$prepare_name
    "${prepare_command[@]}"
  fi
  local start=${EPOCHREALTIME/./}
  if ! "$@" >/dev/null 2>"$work/stderr"; then
    echo "compare.sh: failed: $* : $(head -c 300 "$work/stderr")" >&2
    return 1
  fi
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

# The median, the least and the most of whole numbers: "MEDIAN MIN MAX".
stats() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    print ((NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)), v[1], v[NR] }'
}

# pair A B [PREPARE_A PREPARE_B]: the commands of the arrays named A and B,
# one warm-up each, then `runs` runs of each in turn (two when a warm-up took
# over slow_us: the warm-ups count then; four times `runs` when both took
# under quick_us, twice when under second_us). Sets a_median a_min a_max, the same
# for b, and load: the 1-minute load average when the pair began.
pair() {
  local -n command_a=$1 command_b=$2
  local prepare_a=${3:-} prepare_b=${4:-} count=$runs i warm_a warm_b
  local -a times_a=() times_b=()
  load=$(cut -d' ' -f1 /proc/loadavg)
  warm_a=$(time_once "$prepare_a" "${command_a[@]}")
  warm_b=$(time_once "$prepare_b" "${command_b[@]}")
  if ((warm_a > slow_us || warm_b > slow_us)); then
    count=2 times_a=("$warm_a") times_b=("$warm_b")
  elif ((warm_a < quick_us && warm_b < quick_us)); then
    count=$((runs * 4))
  elif ((warm_a < second_us && warm_b < second_us)); then
    count=$((runs * 2))
  fi
  for ((i = 0; i < count; i++)); do
    times_a+=("$(time_once "$prepare_a" "${command_a[@]}")")
    times_b+=("$(time_once "$prepare_b" "${command_b[@]}")")
  done
  read -r a_median a_min a_max < <(stats "${times_a[@]}")
  read -r b_median b_min b_max < <(stats "${times_b[@]}")
}

# Microseconds as people read them: "2.5 µs", "850 µs", "12.3 ms", "3.10 s".
show_time() {
  awk -v us="$1" 'BEGIN {
    if (us < 1000) printf "%.3g µs", us
    else if (us < 100000) printf "%.1f ms", us / 1000
    else if (us < 1000000) printf "%d ms", us / 1000
    else printf "%.2f s", us / 1000000 }'
}

# A median with the range of its runs, in the median's unit:
# "12.3 ms (11.9–14.0)".
show_spread() {
  awk -v us="$1" -v low="$2" -v high="$3" 'BEGIN {
    unit = us < 1000 ? "µs" : us < 1000000 ? "ms" : "s"
    scale = us < 1000 ? 1 : us < 1000000 ? 1000 : 1000000
    digits = us < 10 ? "%.2f" : us < 1000 ? "%.0f" : us < 100000 ? "%.1f" : us < 1000000 ? "%.0f" : "%.2f"
    printf digits " %s (" digits "–" digits ")", us / scale, unit, low / scale, high / scale }'
}

# How many times longer the first time is than the second: "41×", "0.52×",
# "0.003×".
show_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { r = a / b; printf (r >= 10 ? "%.0f×" : r >= 0.1 ? "%.2f×" : "%.1g×"), r }'
}
