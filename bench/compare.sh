#!/usr/bin/env bash
# Times whole nuvik processes beside the tools a user would pick instead, on
# the same data in each tool's format, and writes the medians, their spread
# and the ratios to bench/RESULTS.md, followed by the figures of the Google
# Benchmark binaries.
set -euo pipefail
shopt -s inherit_errexit

usage() {
  cat <<'END'
Usage: bench/compare.sh [--quick] [--huge] [--runs N] [--no-build] [--build-dir DIR]
                        [--out FILE] [--no-inprocess] [--large] [--data DIR]
  --quick         100,000 lines at most, 3 runs, no crudini; in-process runs short
  --huge          also 10,000,000 lines (about 460 MB a file) in the growth and
                  memory tables
  --runs N        timed runs of each command after a warm-up (default 5);
                  four times N for a pair whose warm-ups both take under
                  0.2 s, twice N under 1 s; a pair whose warm-up takes over
                  5 s runs twice more
  --no-build      use the Release build as it is
  --build-dir DIR the Release build (default build-rel)
  --out FILE      where the results go (default bench/RESULTS.md)
  --no-inprocess  leave out the Google Benchmark binaries
  --large         with them: listing at 1,000,000 lines and a 1 GiB scan
  --data DIR      where the data is made once and kept between runs
                  (default /tmp/nuvik-compare-data; delete it to get the space back)
END
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-rel
out=$here/RESULTS.md
data=/tmp/nuvik-compare-data
quick=0 huge=0 runs=5 build_it=1 inprocess=1 large=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 runs=3 ;;
    --huge) huge=1 ;;
    --runs) runs=$2 && shift ;;
    --no-build) build_it=0 ;;
    --build-dir) build=$(realpath "$2") && shift ;;
    --out) out=$(realpath "$2") && shift ;;
    --no-inprocess) inprocess=0 ;;
    --large) large=1 ;;
    --data) data=$(realpath "$2") && shift ;;
    -h | --help) usage && exit 0 ;;
    *) usage >&2 && exit 2 ;;
  esac
  shift
done
started=$SECONDS
# How long the script has run: "7 min 12 s".
took() { echo "$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"; }

source "$here/timing.sh"
# Every tool runs in the C locale: byte order and ASCII letter case. (Under
# C.UTF-8, sort -f takes about twice as long; a row below shows it.)
export LC_ALL=C
unset LANGUAGE
[ "$(locale 2>/dev/null | grep -c '="C"$')" -ge 12 ] || {
  echo "compare.sh: the tools would not run in the C locale: $(locale 2>&1 | tr '\n' ' ')" >&2
  exit 1
}

if ((build_it)); then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUVIK_EXPLORER=OFF >/dev/null
  ninja -C "$build" nuvik listing_bench query_bench set_bench queue_bench >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" || {
  echo "compare.sh: $build is not a Release build" >&2
  exit 1
}
nuvik=$build/nuvik

# sqlite3 is a peer when installed, and installed when the machine can
# (Debian's package sqlite3, as root); else its rows are left out.
if ! have sqlite3 && [ "$(id -u)" = 0 ] && have apt-get; then
  echo "compare.sh: installing sqlite3" >&2
  apt-get install -y sqlite3 >/dev/null 2>&1 || true
fi
skipped=()
tools=(sort grep sed sync git sqlite3 crudini)
for tool in "${tools[@]}"; do have "$tool" || skipped+=("$tool (not installed)"); done
if ((quick)) && have crudini; then skipped+=("crudini (--quick)"); fi
use_crudini() { have crudini && ((!quick)); }
use_sqlite() { have sqlite3; }
peak_rss=(/usr/bin/time -f %M)
[ -x /usr/bin/time ] || skipped+=("/usr/bin/time (package time: no memory table)")

work=$(mktemp -d /tmp/nuvik-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
# Drive C: is the scratch folder (the writes go there); drive D: is the data
# kept between runs, which nuvik only reads.
export NUVIK_ROOT=$work NUVIK_PROGRAM_DIR='C:\Prog' NUVIK_DRIVE_D=$data
mkdir -p "$work/C/Prog" "$work/C/Data" "$work/C/Temp" "$data"
printf 'Temporary path=C:\\Temp\r\n' >"$work/C/FileLoc"

# The data, made once in $data and kept: for N lines `KeyI = value number I of
# the listing`, a databank (CR LF: bankN), its lines (LF, for sort: linesN),
# an INI file of one section (git config, crudini: iniN) and an SQLite
# database (table bank, key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT:
# sqliteN.db, and sqliteN-wal.db in WAL mode). Each is made under a .part
# name and renamed, so a run that stopped leaves none half made; each is
# dated a minute back, so that nuvik trusts its caches at once, as it does
# for a databank that settled.
format=1
if [ "$(cat "$data/FORMAT" 2>/dev/null)" != "$format" ]; then
  find "$data" -mindepth 1 -delete
  echo "$format" >"$data/FORMAT"
fi
made() {
  touch -d '-1 minute' "$data/.$1.part"
  sync "$data/.$1.part"
  mv "$data/.$1.part" "$data/$1"
}
need() {
  local name=$1 n=${1//[!0-9]/}
  [ -e "$data/$name" ] && return 0
  echo "  making $name" >&2
  case $name in
    bank*)
      awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "Key%d = value number %d of the listing\r\n", i, i }' \
        >"$data/.$name.part" ;;
    lines*) need "bank$n" && tr -d '\r' <"$data/bank$n" >"$data/.$name.part" ;;
    # The same lines in an order of their own, the same every time.
    shuffled*) need "bank$n" && shuf --random-source=<(yes) "$data/bank$n" >"$data/.$name.part" ;;
    ini*) need "lines$n" && { echo '[bank]' && cat "$data/lines$n"; } >"$data/.$name.part" ;;
    sqlite*-wal.db)
      need "sqlite$n.db" && cp "$data/sqlite$n.db" "$data/.$name.part" &&
        sqlite3 "$data/.$name.part" 'PRAGMA journal_mode=WAL;' >/dev/null ;;
    sqlite*.db)
      awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "Key%d|value number %d of the listing\n", i, i }' \
        >"$work/import"
      # (PRAGMA journal_mode answers the mode it set: not for the terminal.)
      sqlite3 "$data/.$name.part" >/dev/null <<END
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;
PRAGMA cache_size=-1000000;
CREATE TABLE bank(key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT);
.separator |
.import $work/import bank
END
      rm "$work/import" ;;
  esac
  made "$name"
}

# The results of what was measured, by "WHAT:N", for the growth table.
declare -A median_of queries_of
table=$work/table.md
# row WORK LINES TOOL: one line of the side-by-side table from the last pair
# (nuvik as A).
row() {
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$(show_spread "$a_median" "$a_min" "$a_max")" "$3" \
    "$(show_spread "$b_median" "$b_min" "$b_max")" "$(show_ratio "$a_median" "$b_median")" "$load" >>"$table"
  echo "  $1, $2 lines: nuvik $(show_time "$a_median"), $3 $(show_time "$b_median") (load $load)" >&2
}

# Each run of a write starts from the original file, copied and synced (so
# that a sync of the measured write does not flush the copy).
restore_nuvik=() restore_other=()
# restoring ARRAY FROM TO: sets ARRAY to the command that restores TO.
restoring() {
  local -n into=$1
  # shellcheck disable=SC2016
  into=(sh -c 'rm -f "$2-wal" "$2-shm" && cp "$1" "$2" && sync "$2"' restore "$2" "$3")
}

sed_durably='sed -i "$1" "$2" && sync "$2" "$(dirname "$2")"'

# The file that the writes change, restored before each run.
edit_db='C:\Data\edit' edit=$work/C/Data/edit ini=$work/edit.ini sqlite_edit=$work/edit.db

# write WORK NUVIK_ARGS SED_SCRIPT GIT_ARGS CRUDINI_ARGS SQL CHECK_SQL: one
# write by each tool at n lines; the argument lists are words separated by
# "|". The sed script must leave the databank byte for byte as nuvik does,
# and CHECK_SQL must print 1 after the SQL: all do one work.
write() {
  local name=$1 sql=$6 check=$7 mode
  local -a nuvik_args git_args crudini_args other
  IFS='|' read -r -a nuvik_args <<<"$2"
  IFS='|' read -r -a git_args <<<"$4"
  IFS='|' read -r -a crudini_args <<<"$5"
  cp "$data/bank$n" "$edit" && "$nuvik" "${nuvik_args[@]}" >/dev/null && mv "$edit" "$work/by-nuvik"
  cp "$data/bank$n" "$edit" && sed -i "$3" "$edit"
  cmp -s "$edit" "$work/by-nuvik" || {
    echo "compare.sh: $name: nuvik and sed -i leave different files" >&2
    exit 1
  }
  local -a ours=("$nuvik" "${nuvik_args[@]}")
  restoring restore_nuvik "$data/bank$n" "$edit"
  restoring restore_other "$data/bank$n" "$edit"
  other=(sed -i "$3" "$edit")
  pair ours other restore_nuvik restore_other && row "$name" "$n" "sed -i"
  other=(sh -c "$sed_durably" sed "$3" "$edit")
  pair ours other restore_nuvik restore_other && row "$name" "$n" "sed -i, then sync"
  if [[ $name == remove* ]]; then
    # The least that a rewrite costs: the whole file copied, then synced with its folder.
    other=(sh -c 'cp "$1" "$2" && sync "$2" "$(dirname "$2")"' cp "$data/bank$n" "$edit.copy")
    pair ours other restore_nuvik restore_other && row "$name" "$n" "cp, then sync"
  fi
  restoring restore_other "$work/ini$n" "$ini"
  cp "$data/ini$n" "$work/ini$n"
  other=(git config --file "$ini" "${git_args[@]}")
  pair ours other restore_nuvik restore_other && row "$name" "$n" "git config"
  if use_crudini && ((n == 100000)); then
    other=(crudini "${crudini_args[@]}")
    pair ours other restore_nuvik restore_other && row "$name" "$n" "crudini"
  fi
  if use_sqlite; then
    for mode in "" -wal; do
      need "sqlite$n$mode.db"
      cp "$data/sqlite$n$mode.db" "$sqlite_edit" && sqlite3 "$sqlite_edit" "$sql" >/dev/null
      [ "$(sqlite3 "$sqlite_edit" "$check")" = 1 ] || {
        echo "compare.sh: $name: sqlite3 did not make the change ($sql)" >&2
        exit 1
      }
      restoring restore_other "$data/sqlite$n$mode.db" "$sqlite_edit"
      other=(sqlite3 "$sqlite_edit" "PRAGMA synchronous=FULL; $sql")
      pair ours other restore_nuvik restore_other
      row "$name" "$n" "sqlite3$(if [ -n "$mode" ]; then echo ', WAL'; fi)"
    done
  fi
  rm -f "$work/ini$n"
}

# The spread queries at n lines: q of the keys, a stride over the whole
# databank (the i-th is key 1 + i·7919 mod n, all different), as nuvik shell
# lines (spreadN-Q.nuvik) and as SELECTs for one sqlite3 (spreadN-Q.sql). With
# a third number P, only every (q/P)-th of them: a sample of P spread as the
# whole is (the first keys of the stride rise in order).
spread_scripts() {
  local n=$1 q=$2 p=${3:-$2}
  awk -v n="$n" -v q="$q" -v p="$p" 'BEGIN {
    for (i = 0; i < q; i += q / p) printf "query D:\\bank%d Key%d\n", n, 1 + (int(i) * 7919) % n }' \
    >"$work/spread$n-$p.nuvik"
  awk '{ printf "SELECT value FROM bank WHERE key = '\''%s'\'';\n", $3 }' "$work/spread$n-$p.nuvik" \
    >"$work/spread$n-$p.sql"
}

# spread N: 10,000 spread queries at N lines (all N keys when fewer), in one
# nuvik shell and in one sqlite3 process, in turn; fewer when nuvik would
# take more than spread_budget seconds a run. Samples of 10 and of 100 of the
# queries tell the cost of one more query and what a run pays once (the
# process, the first scan and the key index that the second query builds).
# Sets spread_queries and the medians a_* (nuvik) and b_* (sqlite3) of the
# whole runs.
spread_budget=8
if ((quick)); then spread_budget=2; fi
spread() {
  local n=$1 q t10 t100 each once
  q=$((n < 10000 ? n : 10000))
  need "bank$n" && need "sqlite$n.db"
  if ((q > 100)); then
    spread_scripts "$n" "$q" 10
    spread_scripts "$n" "$q" 100
    t10=$(time_once "" "$nuvik" shell "$work/spread$n-10.nuvik")
    t100=$(time_once "" "$nuvik" shell "$work/spread$n-100.nuvik")
    each=$(((t100 - t10) / 90))
    each=$((each < 1 ? 1 : each))
    once=$((t10 - 10 * each))
    once=$((once < 0 ? 0 : once))
    if ((once + q * each > spread_budget * 1000000)); then
      q=$(((spread_budget * 1000000 - once) / each))
      q=$((q < 10 ? 10 : q > 100 ? q / 100 * 100 : q))
    fi
  fi
  spread_queries=$q
  spread_scripts "$n" "$q"
  local -a ours=("$nuvik" shell "$work/spread$n-$q.nuvik")
  local -a theirs=(sh -c 'sqlite3 "$1" <"$2"' sqlite3 "$data/sqlite$n.db" "$work/spread$n-$q.sql")
  local keep_runs=$runs
  runs=3
  if ((quick)); then runs=1; fi
  pair ours theirs
  runs=$keep_runs
  median_of[spread:$n]=$((a_median / q)) median_of[spread-sqlite:$n]=$((b_median / q)) queries_of[$n]=$q
}

side_sizes=(100000 1000000)
growth_sizes=(1000 10000 100000 1000000)
memory_size=1000000
if ((quick)); then side_sizes=(100000) growth_sizes=(1000 10000 100000) memory_size=100000; fi
if ((huge)); then growth_sizes+=(10000000); fi
largest_side=${side_sizes[-1]}

# What starting a process costs here (bash's fork, the exec, the exit): it is
# in both sides of every row.
start_runs=()
for ((i = 0; i < 11; i++)); do start_runs+=("$(time_once "" /bin/true)"); done
read -r start_median start_min start_max < <(stats "${start_runs[@]}")

echo "whole processes side by side" >&2
for n in "${side_sizes[@]}"; do
  echo "$n lines" >&2
  need "bank$n" && need "lines$n" && need "ini$n"
  db="D:\\bank$n" last="Key$n"
  ours=("$nuvik" list "$db")
  theirs=(sort -f "$data/lines$n")
  pair ours theirs && row "list, log off" "$n" "sort -f"
  median_of[list:$n]=$a_median median_of[sort:$n]=$b_median
  if ((n == 100000)); then
    ours=("$nuvik" --log list "$db")
    pair ours theirs && row "list, log on (--log)" "$n" "sort -f"
  fi
  if ((n == largest_side)); then
    ours=("$nuvik" list "$db")
    theirs=(env LC_ALL=C.UTF-8 sort -f "$data/lines$n")
    pair ours theirs && row "list, log off" "$n" "sort -f, LC_ALL=C.UTF-8"
    need "shuffled$n"
    ours=("$nuvik" list "D:\\shuffled$n")
    theirs=("$nuvik" list "$db")
    pair ours theirs && row "list, lines shuffled" "$n" "nuvik list, lines in order"
  fi

  ours=("$nuvik" query "$db" "$last")
  theirs=(grep -m1 -i "^$last =" "$data/bank$n")
  pair ours theirs && row "query, last key" "$n" "grep -m1 -i"
  median_of[query:$n]=$a_median median_of[grep:$n]=$b_median
  theirs=(cat "$data/bank$n")
  pair ours theirs && row "query, last key" "$n" "cat FILE"
  theirs=(git config --file "$data/ini$n" "bank.$last")
  pair ours theirs && row "query, last key" "$n" "git config"
  if use_crudini && ((n == 100000)); then
    theirs=(crudini --get "$data/ini$n" bank "$last")
    pair ours theirs && row "query, last key" "$n" "crudini --get"
  fi
  if use_sqlite; then
    need "sqlite$n.db"
    theirs=(sqlite3 "$data/sqlite$n.db" "SELECT value FROM bank WHERE key = '$last'")
    pair ours theirs && row "query, last key" "$n" "sqlite3"
    median_of[sqlite:$n]=$b_median
  fi

  same_length="value number $n of the listinh"
  write "set in place, last key" "set|$edit_db|$last|$same_length" "s/^$last = .*/$last =$same_length \\r/I" \
    "bank.$last|$same_length" "--set|$ini|bank|$last|$same_length" \
    "UPDATE bank SET value = '$same_length' WHERE key = '$last';" \
    "SELECT count(*) FROM bank WHERE key = '$last' AND value = '$same_length';"
  write "set, append a key" "set|$edit_db|NewKey|appended" '$ s/$/\nNewKey=appended\r/' \
    "bank.NewKey|appended" "--set|$ini|bank|NewKey|appended" \
    "INSERT INTO bank VALUES ('NewKey', 'appended');" \
    "SELECT count(*) FROM bank WHERE key = 'NewKey' AND value = 'appended';"
  write "remove, last key" "remove|$edit_db|$last" "/^$last = /Id" \
    "--unset|bank.$last" "--del|$ini|bank|$last" \
    "DELETE FROM bank WHERE key = '$last';" \
    "SELECT count(*) = 0 FROM bank WHERE key = '$last';"
done

spread_table=$work/spread.md
if use_sqlite; then
  echo "spread queries in one process" >&2
  for n in "${side_sizes[@]}"; do
    spread "$n"
    q=$spread_queries
    printf '| %s | %s | %s | %s | %s | %s |\n' "$n" "$q" \
      "$(show_spread $((a_median / q)) $((a_min / q)) $((a_max / q)))" \
      "$(show_spread $((b_median / q)) $((b_min / q)) $((b_max / q)))" \
      "$(show_ratio "$a_median" "$b_median")" "$load" >>"$spread_table"
    echo "  $n lines, $spread_queries queries: nuvik shell $(show_time $((a_median / spread_queries))) a query," \
      "sqlite3 $(show_time $((b_median / spread_queries)))" >&2
  done
fi

echo "growth" >&2
growth_table=$work/growth.md
# ns a line: "12.3 ns (4.5 ms)", the time itself after it; "–" when not measured.
per_line() {
  local us=${median_of[$1:$2]:-}
  if [ -z "$us" ]; then echo "–" && return; fi
  echo "$(awk -v us="$us" -v n="$2" 'BEGIN { ns = us * 1000 / n; printf (ns >= 10 ? "%.0f" : "%.2g"), ns }') ns ($(show_time "$us"))"
}
for n in "${growth_sizes[@]}"; do
  echo "$n lines" >&2
  need "bank$n" && need "lines$n"
  db="D:\\bank$n" last="Key$n"
  if [ -z "${median_of[list:$n]:-}" ]; then
    ours=("$nuvik" list "$db") theirs=(sort -f "$data/lines$n")
    pair ours theirs
    median_of[list:$n]=$a_median median_of[sort:$n]=$b_median
  fi
  if [ -z "${median_of[query:$n]:-}" ]; then
    ours=("$nuvik" query "$db" "$last") theirs=(grep -m1 -i "^$last =" "$data/bank$n")
    pair ours theirs
    median_of[query:$n]=$a_median median_of[grep:$n]=$b_median
    if use_sqlite; then
      need "sqlite$n.db"
      theirs=(sqlite3 "$data/sqlite$n.db" "SELECT value FROM bank WHERE key = '$last'")
      pair ours theirs
      median_of[sqlite:$n]=$b_median
    fi
  fi
  if use_sqlite && [ -z "${median_of[spread:$n]:-}" ]; then spread "$n"; fi
  echo "  list $(show_time "${median_of[list:$n]}"), sort -f $(show_time "${median_of[sort:$n]}")," \
    "query $(show_time "${median_of[query:$n]}"), grep $(show_time "${median_of[grep:$n]}")," \
    "${queries_of[$n]:-no} spread queries" >&2
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$n" "$(per_line list "$n")" "$(per_line sort "$n")" \
    "$(per_line query "$n")" "$(per_line grep "$n")" "$(per_line sqlite "$n")" "$(per_line spread "$n")" \
    "$(per_line spread-sqlite "$n")" "${queries_of[$n]:-–}" >>"$growth_table"
done

memory_table=$work/memory.md
if [ -x /usr/bin/time ]; then
  echo "memory" >&2
  memory_sizes=("$memory_size")
  if ((huge)); then memory_sizes+=(10000000); fi
  # The most resident memory of the command, in KiB: the most of three runs,
  # or the first alone when it took over slow_us.
  peak() {
    local i most=0 kib start
    for i in 1 2 3; do
      start=${EPOCHREALTIME/./}
      kib=$("${peak_rss[@]}" "$@" 2>&1 >/dev/null | tail -1)
      ((kib > most)) && most=$kib
      ((${EPOCHREALTIME/./} - start > slow_us)) && break
    done
    echo "$most"
  }
  for n in "${memory_sizes[@]}"; do
    need "bank$n" && need "lines$n"
    ours=$(peak "$nuvik" list "D:\\bank$n")
    theirs=$(peak sort -f "$data/lines$n")
    size=$(stat -c %s "$data/bank$n")
    awk -v n="$n" -v size="$size" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
      printf "| %s | %.1f MiB | %.1f MiB (%.2f× the file) | %.1f MiB (%.2f× the file) | %.2f× |\n", n,
        size / 1048576, ours / 1024, ours * 1024 / size, theirs / 1024, theirs * 1024 / size, ours / theirs }' \
      >>"$memory_table"
  done
fi

# A cached hit through the shell beside the store's own (query_bench's
# QueryHit at 1,000 lines, log off), in turn.
echo "the shell's cached hit" >&2
hits=100000
if ((quick)); then hits=20000; fi
need bank1000
for ((i = 0; i < hits; i++)); do echo 'query D:\bank1000 Key2'; done >"$work/hits.nuvik"
shell_hits=() store_hits=()
for i in 1 2 3; do
  shell_hits+=("$(awk -v us="$(time_once "" "$nuvik" shell "$work/hits.nuvik")" -v n="$hits" 'BEGIN { printf "%.2f", us / n }')")
  store_hits+=("$("$build/bench/query_bench" --benchmark_filter='^QueryHit/lines:1000/log:0' \
    --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null | awk -F, '/^"QueryHit/ { printf "%.2f", $3 }')")
done
hit_load=$(cut -d' ' -f1 /proc/loadavg)
read -r shell_hit shell_hit_min shell_hit_max < <(stats "${shell_hits[@]}")
read -r store_hit store_hit_min store_hit_max < <(stats "${store_hits[@]}")

inprocess_section=$work/inprocess.md
if ((inprocess)); then
  minimum=()
  if ((quick)); then minimum=(--benchmark_min_time=0.05); fi
  NUVIK_BENCH_LARGE=$large "$here/inprocess.sh" "$build" "${minimum[@]}" >"$inprocess_section"
fi

{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/compare.sh$(if ((quick)); then echo ' --quick'; fi)$(if ((huge)); then echo ' --huge'; fi)\`" \
    "on $(date '+%Y-%m-%d %H:%M %Z'), a run of $(took)."
  echo "Machine: $(nproc) cores, $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"
  echo "$(free -g | awk '/^Mem:/ { print $2 }') GiB of memory; commit $(git -C "$repo" rev-parse --short HEAD)$(
    git -C "$repo" diff --quiet HEAD -- . ':!bench/RESULTS.md' || echo ' with changes')"
  echo "($(git -C "$repo" rev-parse --abbrev-ref HEAD)), Release build. The machine is shared with other"
  echo "developers' builds and tests, so figures are noisy: each row gives the 1-minute load average"
  echo "when it was measured; compare the two sides of a row, not rows of different runs."
  echo
  echo "## Whole processes side by side"
  echo
  echo "Each row times nuvik and the other tool in turn (nuvik, the other, nuvik, ...: one warm-up"
  echo "each, then $runs runs each, $((runs * 4)) where both warm-ups took under 0.2 s, $((runs * 2)) under 1 s; a pair whose warm-up took"
  echo "over 5 s: 2 more runs, the warm-up counted) on bash's clock, output to /dev/null: the median, and in brackets the fastest and"
  echo "the slowest run. Every tool runs with LC_ALL=C (checked: \`locale\` says C for every"
  echo "category), so \`sort -f\` and \`grep -i\` compare bytes and fold ASCII letters only; the row"
  echo "\`sort -f, LC_ALL=C.UTF-8\` shows what a UTF-8 locale costs sort. The data: N lines"
  echo "\`KeyI = value number I of the listing\`, a databank with CR LF for nuvik, grep and sed, the same"
  echo "lines with LF for sort, an INI file of one section for git config and crudini, an SQLite"
  echo "table (\`key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT\`) for sqlite3. Writes start from"
  echo "the original file each run (copied and synced, untimed). nuvik syncs every write; \`sed -i\`"
  echo "and \`git config\` do not, \`sed -i, then sync\` syncs the file and its folder; sqlite3 writes"
  echo "with \`PRAGMA synchronous=FULL\`, in its default journal mode (DELETE) and in WAL mode;"
  echo "\`cp, then sync\` (beside remove) copies the whole file and syncs it and its folder, the"
  echo "least that a rewrite costs; \`cat FILE\` (beside query) reads the whole databank, the least"
  echo "that a scan costs. \`list, lines shuffled\` lists the same lines in a shuffled order beside"
  echo "the listing of the lines in order. Ratio: nuvik's median over the other tool's."
  echo "Starting a process that does nothing (\`/bin/true\`, 11 runs on the same clock before the"
  echo "rows) took $(show_spread "$start_median" "$start_min" "$start_max"): that much is in both sides of every row, so"
  echo "the ratios of short commands lie nearer 1 than the ratios of their work alone."
  echo "crudini, when used, runs at 100,000 lines only (about 5 s a command there)."
  if [ ${#skipped[@]} -gt 0 ]; then
    echo
    echo "Skipped: $(printf '%s; ' "${skipped[@]}" | sed 's/; $//')."
  fi
  echo
  echo "| work | lines | nuvik | compared with | its time | ratio | load |"
  echo "|---|---|---|---|---|---|---|"
  cat "$table"
  if [ -s "$spread_table" ]; then
    echo
    echo "## Spread queries in one process"
    echo
    echo "Queries of keys spread over the whole databank (key 1 + i·7919 mod N: every one"
    echo "different, in no order), 10,000 of them, or fewer where one nuvik run would take over"
    echo "$spread_budget s (the count used is given): one \`nuvik shell\` reading \`query\` lines beside one"
    echo "\`sqlite3\` reading as many \`SELECT\`s from a file, each started once, in turn. Time a query:"
    echo "a whole run over the count; the median and the range of $(if ((quick)); then echo 'one run (--quick)'; else echo '3 runs (a warm-up longer than 5 s counted as one)'; fi)."
    echo
    echo "| lines | queries | nuvik shell, a query | sqlite3, a query | ratio | load |"
    echo "|---|---|---|---|---|---|"
    cat "$spread_table"
  fi
  echo
  echo "## Growth: the cost a line"
  echo
  echo "Median time divided by the number of lines, in nanoseconds a line, with the time itself in"
  echo "brackets: what stays level grows with the file, what falls does not. Listing beside"
  echo "\`sort -f\`; one query of the last key (a whole process) beside \`grep -m1 -i\` and sqlite3;"
  echo "the spread queries of the table above (a query's time over the lines; at fewer than 10,000"
  echo "lines, every key once). Measured as the tables above (the same runs where the sizes meet)."
  echo
  echo "| lines | nuvik list | sort -f | nuvik query, last key | grep -m1 -i | sqlite3, last key | nuvik shell, spread | sqlite3, spread | spread queries |"
  echo "|---|---|---|---|---|---|---|---|---|"
  cat "$growth_table"
  if [ -s "$memory_table" ]; then
    echo
    echo "## Memory"
    echo
    echo "The most resident memory (\`/usr/bin/time -f %M\`, the most of 3 runs, or 1 run when it took"
    echo "over 5 s) of \`nuvik list\`"
    echo "beside \`LC_ALL=C sort -f\` of the same lines."
    echo
    echo "| lines | databank | nuvik list | sort -f | ratio |"
    echo "|---|---|---|---|---|"
    cat "$memory_table"
  fi
  echo
  echo "## The shell's cached hit"
  echo
  echo "$hits lines \`query D:\\bank1000 Key2\` (one key, a databank of 1,000 lines that settled) through"
  echo "one \`nuvik shell\`, the whole run over the lines, beside query_bench's"
  echo "\`QueryHit/lines:1000/log:0\` (the store's cached hit in process, wall time), three of each in"
  echo "turn: the median and the range. Load $hit_load at the end."
  echo
  echo "| nuvik shell, a line | QueryHit in process | ratio |"
  echo "|---|---|---|"
  echo "| $(show_spread "$shell_hit" "$shell_hit_min" "$shell_hit_max") |" \
    "$(show_spread "$store_hit" "$store_hit_min" "$store_hit_max") |" "$(show_ratio "$shell_hit" "$store_hit") |"
  if ((inprocess)); then
    echo
    echo "## In process (Google Benchmark)"
    echo
    echo "\`ScanLargeBestCase\` seeks keys that begin with a letter no line begins with, so every line"
    echo "is passed over at its first byte; \`ScanLargeSharedPrefix\` seeks absent keys that begin as"
    echo "every line does (\`Key\`), the case met in practice. \`QueryMissEnd\` seeks the last keys."
    echo
    cat "$inprocess_section"
  fi
  # The sections written by hand (the explorer's comes from a run of
  # bench/explorer_million, which needs the explorer built; the batch's
  # compares two rows of set_bench): kept as the last file has them.
  explorer_section=$(awk '/^## /{ keep = ($0 == "## The explorer at a million entries" ||
                                          $0 == "## The explorer at a million entries, on a display" ||
                                          $0 == "## A batch of a hundred changes against one rewrite") } keep' "$out" 2>/dev/null || true)
  if [ -n "$explorer_section" ]; then
    echo
    echo "$explorer_section"
  fi
} >"$out.new"
mv "$out.new" "$out"
echo "compare.sh: wrote $out after $(took)" >&2
