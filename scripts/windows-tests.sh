#!/bin/bash
# The Windows build, made here and run under Wine: installs the mingw-w64
# toolchain and Wine where they are missing (Debian's packages), cross-builds
# nuvik.exe (cmake/mingw-w64-x86_64.cmake, in build/windows), checks what a
# Windows user sees of it (paths taken as they are, the program directory,
# the writers' lock file, CR LF) and runs the mixed-writer test
# (scripts/mixed-writers.sh) against the Linux nuvik of build/release.
#
#   scripts/windows-tests.sh
# Environment: JOBS (build jobs, default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
JOBS=${JOBS:-2}

missing=()
command -v x86_64-w64-mingw32-g++-posix > /dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine > /dev/null || missing+=(wine64)
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  apt-get update -q > /dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null
fi

echo "== cross-building nuvik.exe"
cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUVIK_WERROR=ON -DBUILD_TESTING=OFF > /dev/null
cmake --build build/windows -j"$JOBS" --target nuvik
[ -x build/release/nuvik ] || cmake --build build/release -j"$JOBS" --target nuvik

# A Wine prefix is made once (about 20 s) and copied for each run.
export WINEDEBUG=-all
template=$PWD/build/wine-template
if [ ! -e "$template/system.reg" ]; then
  echo "== making the Wine prefix"
  rm -rf "$template"
  WINEPREFIX=$template wineboot -i > /dev/null 2>&1
  WINEPREFIX=$template wineserver -w
fi
work=$(mktemp -d /tmp/windows-tests.XXXXXX)
trap 'WINEPREFIX=$work/prefix wineserver -k 2> /dev/null; rm -rf "$work"' EXIT
cp -a "$template" "$work/prefix"
export WINEPREFIX=$work/prefix
wineserver -p 60
exe=$PWD/build/windows/nuvik.exe
# The first program starts Wine's services, which keep the standard streams
# they were given open: never a pipe that a check reads to its end.
wine "$exe" --version < /dev/null > /dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
failures=0

# check WHAT EXPECTED COMMAND...: the command's standard output must be EXPECTED.
check() {
  local what=$1 expected=$2 got
  shift 2
  got=$("$@" 2>&1 | tr -d '\r') || true
  if [ "$got" = "$expected" ]; then
    echo "ok   $what"
  else
    echo "FAIL $what: expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
}

echo "== nuvik.exe under Wine"
mkdir -p "$drive_c/Data" "$drive_c/Prog"
check "set prints the value as written" "5" wine "$exe" set 'C:\Data\bank' Count 5
check "a path is taken in any letter case" "5" wine "$exe" query 'c:\DATA\Bank' Count
check "the databank is a file of C:, CR LF ended" "Count=5" cat "$drive_c/Data/bank"
check "the writers' lock file lies beside it" "yes" sh -c "[ -f '$drive_c/Data/.bank.lock' ] && echo yes"
check "append-serial takes the next serial" "b 3" sh -c "wine '$exe' append-serial 'C:\\Data\\bank' Slot a &&
  wine '$exe' append-serial 'C:\\Data\\bank' Slot b && echo \$(wine '$exe' query 'C:\\Data\\bank' Slot2) \$(wine '$exe' next-serial 'C:\\Data\\bank' Slot)"
check "a queue entry is taken once" "first" sh -c "wine '$exe' cfp-write 'C:\\Data\\q.pof' first > /dev/null; wine '$exe' cfp-take 'C:\\Data\\q.pof'"
check "an empty queue gives nothing" "" wine "$exe" cfp-take 'C:\Data\q.pof'
check "a name without a drive lies in the program directory" "C:\\Prog\\bank" \
  env NUVIK_PROGRAM_DIR='C:\Prog' wine "$exe" resolve bank
check "the program directory is the executable's folder" "$(printf '%s' "Z:${exe%/*}" | tr / '\\')\\bank" \
  wine "$exe" resolve bank

echo "== one folder, Linux and Windows writers at once"
if ! scripts/mixed-writers.sh build/release/nuvik "$exe" "$template" "$work/mixed"; then
  failures=$((failures + 1))
fi

echo "windows-tests: $failures failure(s), $((SECONDS - started)) s"
((failures == 0))
