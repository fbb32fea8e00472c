#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/configure.sh
ensure_packages

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format check =="
scripts/format-check.sh

# The tests write only below their own folders: a home of their own (Qt
# keeps its settings in ~/.config, file dialogs their history), and the
# user's home is checked for anything new under .config and .local.
run_tests() {
  local dir=$1
  local home="$PWD/$dir/test-home"
  rm -rf "$home"
  mkdir -p "$home"
  local marker
  marker=$(mktemp)
  (cd "$dir" && HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    ctest --output-on-failure -j "$jobs")
  local written
  written=$(find "$HOME/.config" "$HOME/.local" -newer "$marker" -type f 2>/dev/null | head -n 5)
  rm -f "$marker"
  if [ -n "$written" ]; then
    echo "FAILED: the tests wrote into the user's home:"
    echo "$written"
    return 1
  fi
}

echo "== normal build =="
configure_release build/release
cmake --build build/release -j "$jobs"
run_tests build/release
# ./run.sh configures build/release as this does: after either, the other
# builds nothing again.
NUVIK_CONFIGURE_ONLY=1 ./run.sh
if ! ninja -C build/release -n installables | grep -q "no work to do"; then
  echo "FAILED: ./run.sh configures build/release otherwise than ./test.sh: the two would rebuild"
  exit 1
fi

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
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUVIK_SANITIZE=ON -DNUVIK_WERROR=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize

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
