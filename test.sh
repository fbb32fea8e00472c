#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format check =="
scripts/format-check.sh

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== normal build =="
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_WERROR=ON

# Stale answers of a long-running reader on Linux 6.1, whose coarse file times
# this machine's kernel may not have: in a User-mode Linux guest. 77 means the
# guest could not be run or measured, which says nothing about nuvik; stale
# answers fail the run, after the sanitizer build has had its say too.
stale_status=0
if command -v linux.uml >/dev/null; then
  echo "== stale reads on Linux 6.1 (User-mode Linux) =="
  scripts/stale-reads-uml.sh build/release/nuvik || stale_status=$?
  if [ $stale_status = 77 ]; then
    echo "stale reads on Linux 6.1: not measured (harness failure above); going on"
    stale_status=0
  fi
else
  echo "stale reads on Linux 6.1: not measured (no linux.uml)"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DNUVIK_SANITIZE=ON -DNUVIK_WERROR=ON

# The Windows build, cross-built here and run under Wine, with Linux and
# Windows writers on one folder (it installs mingw-w64 and Wine when missing).
echo "== Windows build under Wine =="
windows_status=0
JOBS=$jobs scripts/windows-tests.sh || windows_status=$?

if [ $stale_status != 0 ]; then
  echo "FAILED: stale reads on Linux 6.1 (scripts/stale-reads-uml.sh, above)"
  exit $stale_status
fi
if [ $windows_status != 0 ]; then
  echo "FAILED: the Windows build under Wine (scripts/windows-tests.sh, above)"
  exit $windows_status
fi
