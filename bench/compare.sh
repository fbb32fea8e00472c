#!/usr/bin/env bash
# Times whole nuvik processes beside the tools a user would pick instead, on
# the same data in each tool's format, and writes the medians and ratios to
# bench/RESULTS.md, followed by the figures of the Google Benchmark binaries.
set -euo pipefail
shopt -s inherit_errexit

usage() {
  cat <<'END'
Usage: bench/compare.sh [--quick] [--runs N] [--no-build] [--build-dir DIR]
                        [--out FILE] [--no-inprocess] [--large]
  --quick         100,000 lines only, 3 runs, no crudini; in-process runs short
  --runs N        timed runs of each command after a warm-up (default 5); a
                  command whose warm-up takes over 5 s runs twice more
  --no-build      use the Release build as it is
  --build-dir DIR the Release build (default build-rel)
  --out FILE      where the results go (default bench/RESULTS.md)
  --no-inprocess  leave out the Google Benchmark binaries
  --large         with them: listing at 1,000,000 lines and a 1 GiB scan
END
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-rel
out=$here/RESULTS.md
quick=0 runs=5 build_it=1 inprocess=1 large=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 runs=3 ;;
    --runs) runs=$2 && shift ;;
    --no-build) build_it=0 ;;
    --build-dir) build=$(realpath "$2") && shift ;;
    --out) out=$(realpath "$2") && shift ;;
    --no-inprocess) inprocess=0 ;;
    --large) large=1 ;;
    -h | --help) usage && exit 0 ;;
    *) usage >&2 && exit 2 ;;
  esac
  shift
done

source "$here/timing.sh"
export LC_ALL=C

if ((build_it)); then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUVIK_EXPLORER=OFF >/dev/null
  ninja -C "$build" nuvik listing_bench query_bench set_bench queue_bench >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" || {
  echo "compare.sh: $build is not a Release build" >&2
  exit 1
}
nuvik=$build/nuvik

skipped=()
tools=(sort grep sed sync git crudini)
for tool in "${tools[@]}"; do have "$tool" || skipped+=("$tool (not installed)"); done
if ((quick)) && have crudini; then skipped+=("crudini (--quick)"); fi
use_crudini() { have crudini && ((!quick)); }
use_hyperfine || skipped+=("hyperfine (needs hyperfine and jq; timed by a loop on bash's clock)")

work=$(mktemp -d /tmp/nuvik-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
export NUVIK_ROOT=$work NUVIK_PROGRAM_DIR='C:\Prog'
mkdir -p "$work/C/Prog" "$work/C/Data" "$work/C/Temp"
printf 'Temporary path=C:\\Temp\r\n' >"$work/C/FileLoc"

# The same N entries in each tool's format: a databank (CR LF), its lines
# (LF) for sort, and an INI file (git config, crudini), in the scratch folder.
make_data() {
  local n=$1
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "Key%d = value number %d of the listing\r\n", i, i }' \
    >"$work/C/Data/bank$n"
  tr -d '\r' <"$work/C/Data/bank$n" >"$work/lines$n"
  { echo '[bank]' && cat "$work/lines$n"; } >"$work/ini$n"
  sync "$work/C/Data/bank$n" "$work/lines$n" "$work/ini$n"
}

table=$work/table.md
# row WORK LINES NUVIK_US TOOL TOOL_US
row() {
  printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$(show_time "$3")" "$4" "$(show_time "$5")" \
    "$(show_ratio "$3" "$5")" >>"$table"
  echo "  $1, $2 lines: nuvik $(show_time "$3"), $4 $(show_time "$5")" >&2
}

# Each run of a write starts from the original file, copied and synced (so
# that a sync of the measured write does not flush the copy).
restoring() { prepare=(sh -c 'cp "$1" "$2" && sync "$2"' restore "$1" "$2"); }

sed_durably='sed -i "$1" "$2" && sync "$2" "$(dirname "$2")"'

# The file that the writes change, restored before each run.
edit_db='C:\Data\edit' edit=$work/C/Data/edit ini=$work/edit.ini

# write WORK NUVIK_ARGS SED_SCRIPT GIT_ARGS CRUDINI_ARGS: one write by each
# tool at n lines; the argument lists are words separated by "|". The sed
# script must leave the databank byte for byte as nuvik does: both do one work.
write() {
  local name=$1 ours
  local -a nuvik_args git_args crudini_args
  IFS='|' read -r -a nuvik_args <<<"$2"
  IFS='|' read -r -a git_args <<<"$4"
  IFS='|' read -r -a crudini_args <<<"$5"
  cp "$work/C/Data/bank$n" "$edit" && "$nuvik" "${nuvik_args[@]}" >/dev/null && mv "$edit" "$work/by-nuvik"
  cp "$work/C/Data/bank$n" "$edit" && sed -i "$3" "$edit"
  cmp -s "$edit" "$work/by-nuvik" || {
    echo "compare.sh: $name: nuvik and sed -i leave different files" >&2
    exit 1
  }
  restoring "$work/C/Data/bank$n" "$edit"
  ours=$(measure "$nuvik" "${nuvik_args[@]}")
  row "$name" "$n" "$ours" "sed -i" "$(measure sed -i "$3" "$edit")"
  row "$name" "$n" "$ours" "sed -i, then sync" "$(measure sh -c "$sed_durably" sed "$3" "$edit")"
  restoring "$work/ini$n" "$ini"
  row "$name" "$n" "$ours" "git config" "$(measure git config --file "$ini" "${git_args[@]}")"
  if use_crudini && ((n == 100000)); then
    row "$name" "$n" "$ours" "crudini" "$(measure crudini "${crudini_args[@]}")"
  fi
  prepare=()
}

sizes=(100000 1000000)
if ((quick)); then sizes=(100000); fi
for n in "${sizes[@]}"; do
  echo "$n lines" >&2
  make_data "$n"
  db="C:\\Data\\bank$n" last="Key$n"

  ours=$(measure "$nuvik" list "$db")
  theirs=$(measure sort -f "$work/lines$n")
  row "list, log off" "$n" "$ours" "sort -f" "$theirs"
  if ((n == 100000)); then
    row "list, log on (--log)" "$n" "$(measure "$nuvik" --log list "$db")" "sort -f" "$theirs"
  fi

  ours=$(measure "$nuvik" query "$db" "$last")
  row "query, last key" "$n" "$ours" "grep -m1 -i" "$(measure grep -m1 -i "^$last =" "$work/C/Data/bank$n")"
  row "query, last key" "$n" "$ours" "git config" "$(measure git config --file "$work/ini$n" "bank.$last")"
  if use_crudini && ((n == 100000)); then
    row "query, last key" "$n" "$ours" "crudini --get" "$(measure crudini --get "$work/ini$n" bank "$last")"
  fi

  same_length="value number $n of the listinh"
  write "set in place, last key" "set|$edit_db|$last|$same_length" "s/^$last = .*/$last =$same_length \\r/I" \
    "bank.$last|$same_length" "--set|$ini|bank|$last|$same_length"
  write "set, append a key" "set|$edit_db|NewKey|appended" '$ s/$/\nNewKey=appended\r/' \
    "bank.NewKey|appended" "--set|$ini|bank|NewKey|appended"
  write "remove, last key" "remove|$edit_db|$last" "/^$last = /Id" \
    "--unset|bank.$last" "--del|$ini|bank|$last"
done

{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/compare.sh$(if ((quick)); then echo ' --quick'; fi)\` on $(date '+%Y-%m-%d %H:%M %Z')."
  echo "Machine: $(nproc) cores, $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"
  echo "$(free -g | awk '/^Mem:/ { print $2 }') GiB of memory; commit $(git -C "$repo" rev-parse --short HEAD)$(
    git -C "$repo" diff --quiet HEAD -- . ':!bench/RESULTS.md' || echo ' with changes')"
  echo "($(git -C "$repo" rev-parse --abbrev-ref HEAD)), Release build. The machine is shared with other"
  echo "developers' builds and tests, so figures are noisy: compare ratios of one run, not single times."
  echo
  echo "## Whole processes side by side"
  echo
  echo "Median wall time of $runs runs after a warm-up, by $(timer_name) (a command whose warm-up took"
  echo "over 5 s: median of 3, the warm-up counted); output to /dev/null; LC_ALL=C. The data: N lines"
  echo "\`KeyI = value number I of the listing\`, a databank with CR LF for nuvik, grep and sed, the same"
  echo "lines with LF for sort, an INI file of one section for git config and crudini. Writes start from"
  echo "the original file each run (copied and synced, untimed). nuvik syncs every write; \`sed -i\` and"
  echo "\`git config\` do not, \`sed -i, then sync\` syncs the file and its folder. Ratio: nuvik's time"
  echo "over the other tool's."
  echo "crudini, when used, runs at 100,000 lines only (about 5 s a command there)."
  if [ ${#skipped[@]} -gt 0 ]; then
    echo
    echo "Skipped: $(printf '%s; ' "${skipped[@]}" | sed 's/; $//')."
  fi
  echo
  echo "| work | lines | nuvik | compared with | its time | ratio |"
  echo "|---|---|---|---|---|---|"
  cat "$table"
  if ((inprocess)); then
    echo
    echo "## In process (Google Benchmark)"
    echo
    minimum=()
    if ((quick)); then minimum=(--benchmark_min_time=0.05); fi
    NUVIK_BENCH_LARGE=$large "$here/inprocess.sh" "$build" "${minimum[@]}"
  fi
  # The sections written by hand (the explorer's comes from a run of
  # bench/explorer_million, which needs the explorer built; the batch's
  # compares two rows of set_bench): kept as the last file has them.
  explorer_section=$(awk '/^## /{ keep = ($0 == "## The explorer at a million entries" ||
                                          $0 == "## A batch of a hundred changes against one rewrite") } keep' "$out" 2>/dev/null)
  if [ -n "$explorer_section" ]; then
    echo
    echo "$explorer_section"
  fi
} >"$out.new"
mv "$out.new" "$out"
echo "compare.sh: wrote $out" >&2
